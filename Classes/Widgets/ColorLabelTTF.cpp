/*
 * Splits a tagged string into single-colour runs, gives each run its own child label and places
 * the labels by hand. setString drives this: it scans the text once, has flushRun close a pending
 * run at a tag, a line break or the end, then layout measures the lines and position sets the
 * coordinates. The steps share runs_, where a null entry stands for a line break.
 */
#include "Widgets/ColorLabelTTF.h"

#include <algorithm>

#include "Widgets/UserDataColor.h"
#include "engine/LabelTTF.h"

ColorLabelTTF* ColorLabelTTF::create(const char* text, const char* fontName, float fontSize, int hAlign,
                                     int vAlign) {
    auto* l = new ColorLabelTTF();
    // Alignment and font go in before setString, which already builds and positions the runs with
    // them.
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->fontName_ = fontName ? fontName : "Arial";
    l->fontSize_ = fontSize;
    if (!l->init() || !l->setString(text)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

ColorLabelTTF* ColorLabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, 1, 0);
}

// Makes the bytes from begin up to end a child label and appends it to runs_. The left-middle
// anchor lets position() chain runs by adding their widths. lineHeight_ grows to the tallest run
// of the whole text, so all lines share one spacing.
void ColorLabelTTF::flushRun(const std::string& text, size_t begin, size_t end, int colour) {
    std::string run = text.substr(begin, std::min<size_t>(end - begin, 255));
    kite::LabelTTF* label =
        kite::LabelTTF::create(run.c_str(), fontName_.c_str(), fontSize_, kite::Size(0, 0), kite::kTextAlignmentLeft,
                               static_cast<kite::VerticalTextAlignment>(vAlign_));
    if (!label) return;
    label->setAnchorPoint(kite::Vec2(0, 0.5f));
    kite::Color3B c;
    if (UserDataColor::byIndex(colour, c)) label->setColor(c);
    addChild(label);
    runs_.push_back(label);
    lineHeight_ = std::max(lineHeight_, label->getContentSize().height);
}

bool ColorLabelTTF::setString(const char* cText) {
    // The node owns the labels as children and runs_ holds bare pointers to them, so both are
    // emptied together.
    removeAllChildren();
    runs_.clear();
    lineWidths_.clear();
    lineHeight_ = 0;
    const std::string text = cText ? cText : "";
    int colour = -1;
    bool pending = false;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '<') {
            if (pending) flushRun(text, start, i, colour);
            pending = false;
            size_t col = text.find("col=", i + 1);
            if (col == std::string::npos) return false;
            size_t close = text.find('>', col + 4);
            if (close == std::string::npos) return false;
            // Any value outside the palette shows white, so the value is kept
            // within a range where it cannot overflow.
            long long value = 0;
            // "12" is read as 1, then 1 * 10 + 2 = 12; 99999999 stops at the upper bound, 1000000.
            for (size_t k = col + 4; k < close; ++k) {
                if (value > 0) value *= 10;
                value += static_cast<unsigned char>(text[k]) - '0';
                value = std::max(-1000000LL, std::min(value, 1000000LL));
            }
            colour = static_cast<int>(value);
            i = close + 1;
        } else if (c == '\n') {
            if (pending) flushRun(text, start, i, colour);
            pending = false;
            // Recorded even when no run came before it, so "a", two breaks and "b" keep their
            // empty line.
            runs_.push_back(nullptr);
            ++i;
        } else {
            if (!pending) {
                pending = true;
                start = i;
            }
            ++i;
        }
    }
    if (pending) {
        flushRun(text, start, text.size(), colour);
        layout();
    }
    position();
    return true;
}

// Runs 40 and 30 wide, a break and a run of 50 give line widths 70 and 50, two lines and a content
// width of 70. The last line has no closing null, hence the push after the loop.
void ColorLabelTTF::layout() {
    float sum = 0, widest = 0;
    int lines = 1;
    for (kite::LabelTTF* run : runs_) {
        if (run) {
            sum += run->getContentSize().width;
            continue;
        }
        lineWidths_.push_back(sum);
        widest = std::max(widest, sum);
        sum = 0;
        ++lines;
    }
    lineWidths_.push_back(sum);
    widest = std::max(widest, sum);
    lineCount_ = lines;
    setContentSize(kite::Size(widest, lineHeight_ * static_cast<float>(lineCount_)));
}

void ColorLabelTTF::position() {
    auto lineStart = [this](size_t line, float previous) {
        if (line >= lineWidths_.size()) return line == 0 ? 0.0f : previous;
        float w = lineWidths_[line];
        if (hAlign_ == 1) return -w / 2;
        if (hAlign_ == 2) return -w;
        return 0.0f;
    };
    float y = 0, step = 0;
    switch (vAlign_) {
        case 0:
            step = -lineHeight_;
            break;
        case 1:
            // Centres the lines about y = 0: three of height 20 lie at 20, 0 and -20.
            if (lineCount_ >= 2) {
                y = lineHeight_ * static_cast<float>(lineCount_ - 1) * 0.5f;
                step = -lineHeight_;
            }
            break;
        case 2:
            y = lineHeight_;
            step = lineHeight_;
            break;
        default:
            break;
    }
    size_t line = 0;
    float start = lineStart(0, 0);
    float x = start;
    for (kite::LabelTTF* run : runs_) {
        if (run) {
            run->setPosition(kite::Vec2(x, y));
            x += run->getContentSize().width;
            continue;
        }
        ++line;
        start = lineStart(line, start);
        x = start;
        y += step;
    }
}

/*
 * Breaks text into measured lines, places them in a box and emits one label command for each line
 * that has text. Setters store their value and rerun layout(), which splits the text at newlines,
 * passes each paragraph to wrap() and then works out the line origins and the content size. draw()
 * reads only those results, together with the font size and flip flags. Widths and line heights
 * come from the shared FontMetrics, so wrapping and placing use the same measures. A box side of
 * zero or less means that side follows the text.
 */
#include "engine/LabelTTF.h"

#include <algorithm>

#include "engine/FontMetrics.h"
#include "engine/Utf8.h"

namespace kite {

namespace {

// Breaks one paragraph into lines no wider than maxWidth (0: no limit).
std::vector<std::string> wrap(const std::string& para, float size, float maxWidth) {
    FontMetrics* m = FontMetrics::getInstance();
    if (maxWidth <= 0 || m->measure(para, size) <= maxWidth) return {para};
    // Units: a run of non-space ASCII (a word), one space, or one other character.
    std::vector<std::string> units;
    // utf8::next moves i past one character. "ab 日本" becomes "ab", a space, "日" and "本", so text
    // written without spaces can break between any two of its non-ASCII characters.
    for (size_t i = 0; i < para.size();) {
        size_t start = i;
        uint32_t cp = utf8::next(para, i);
        if (cp < 0x80 && cp != ' ') {
            while (i < para.size() && static_cast<unsigned char>(para[i]) < 0x80 && para[i] != ' ') ++i;
        }
        units.push_back(para.substr(start, i - start));
    }
    std::vector<std::string> lines;
    std::string line;
    // Ends the current line. Trailing spaces go first, so that they don't push centred or
    // right-aligned text to the left.
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    for (const std::string& u : units) {
        if (line.empty() && u == " " && !lines.empty()) continue;  // no leading space on a wrapped line
        // Measures the joined text rather than adding up widths, so the test sees the same string
        // that layout() measures later.
        if (m->measure(line + u, size) <= maxWidth) {
            line += u;
            continue;
        }
        if (!line.empty()) flush();
        // A space that did not fit has done its work by ending the line and is not carried over.
        if (u == " ") continue;
        if (m->measure(u, size) <= maxWidth) {
            line = u;
            continue;
        }
        // A word wider than the box: as many characters a line as fit (at least one).
        for (size_t i = 0; i < u.size();) {
            // Steps by whole characters, so a UTF-8 sequence is never cut in two. The check for an
            // empty line lets a character wider than the box through, and each pass places one.
            size_t start = i;
            utf8::next(u, i);
            std::string ch = u.substr(start, i - start);
            if (!line.empty() && m->measure(line + ch, size) > maxWidth) flush();
            line += ch;
        }
    }
    // Makes sure at least one line comes back, even for a paragraph with no units, so a blank line
    // keeps its height.
    if (!line.empty() || lines.empty()) flush();
    return lines;
}

}  // namespace

LabelTTF* LabelTTF::create() { return createNode<LabelTTF>(); }

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), kTextAlignmentCenter, kVerticalTextAlignmentTop);
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlign) {
    return create(text, fontName, fontSize, dimensions, hAlign, kVerticalTextAlignmentTop);
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlign, VerticalTextAlignment vAlign) {
    auto* l = new LabelTTF();
    if (l->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign))
        return static_cast<LabelTTF*>(l->autorelease());
    delete l;
    return nullptr;
}

bool LabelTTF::init() { return initWithString("", "Arial", 12, Size(), kTextAlignmentCenter, kVerticalTextAlignmentTop); }

bool LabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                              TextAlignment hAlign, VerticalTextAlignment vAlign) {
    // The base sprite is set up first; layout() at the end then sets the rectangle and content
    // size from the text.
    if (!Sprite::init()) return false;
    fontName_ = fontName ? fontName : "Arial";
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    text_ = text ? text : "";
    layout();
    return true;
}

void LabelTTF::setString(const char* text) {
    std::string t = text ? text : "";
    // Unchanged text skips the costly measuring, but only if lines exist; empty text has none and
    // is laid out again.
    if (t == text_ && !lines_.empty()) return;
    text_ = std::move(t);
    layout();
}

void LabelTTF::setFontName(const char* name) {
    fontName_ = name ? name : "Arial";
    layout();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = size;
    layout();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    layout();
}

void LabelTTF::setHorizontalAlignment(TextAlignment a) {
    hAlign_ = a;
    layout();
}

void LabelTTF::setVerticalAlignment(VerticalTextAlignment a) {
    vAlign_ = a;
    layout();
}

void LabelTTF::layout() {
    FontMetrics* m = FontMetrics::getInstance();
    lineHeight_ = m->lineHeight(fontSize_);
    lines_.clear();
    // Empty text gives no lines at all, so its height is 0 unless the box sets one.
    if (!text_.empty()) {
        size_t start = 0;
        while (true) {
            // Each newline ends a paragraph and the rest after the last one counts too: "a\n\nb"
            // gives three lines, the middle one empty, and "a\n" gives two.
            size_t nl = text_.find('\n', start);
            std::string para = text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // Lets "\r\n" line ends work like "\n", without a stray character in the text or its
            // width.
            if (!para.empty() && para.back() == '\r') para.pop_back();
            for (std::string& l : wrap(para, fontSize_, dimensions_.width)) {
                Line line;
                // Measured before the next line moves the string away.
                line.width = m->measure(l, fontSize_);
                line.text = std::move(l);
                lines_.push_back(std::move(line));
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    float textW = 0;
    for (const Line& l : lines_) textW = std::max(textW, l.width);
    const float textH = lineHeight_ * static_cast<float>(lines_.size());
    const float boxW = dimensions_.width > 0 ? dimensions_.width : textW;
    const float boxH = dimensions_.height > 0 ? dimensions_.height : textH;
    // top is the upper edge of the text block, with y running up. For a box 100 high and text 40
    // high it is 100 at the top, 70 when centred and 40 at the bottom. Text taller than the box is
    // not cut off; it runs past the edges.
    float top = boxH;
    if (vAlign_ == kVerticalTextAlignmentCenter) top = (boxH + textH) / 2;
    else if (vAlign_ == kVerticalTextAlignmentBottom) top = textH;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        float x = 0;
        if (hAlign_ == kTextAlignmentCenter) x = (boxW - l.width) / 2;
        else if (hAlign_ == kTextAlignmentRight) x = boxW - l.width;
        l.origin = Vec2(x, top - lineHeight_ * static_cast<float>(i + 1));
    }
    // The content size follows the text; the texture rectangle stays empty.
    rect_ = Rect(0, 0, boxW, boxH);
    setContentSize(Size(boxW, boxH));
}

void LabelTTF::draw(RenderState& rs) {
    for (const Line& l : lines_) {
        // Blank lines need no command; their height is already in the other lines' origins.
        if (l.text.empty()) continue;
        DrawCommand c = makeDrawCommand(rs, DrawCommand::Label, AffineTransform::translation(l.origin.x, l.origin.y),
                                        Size(l.width, lineHeight_));
        c.text = l.text;
        c.fontSize = fontSize_;
        // The flags travel with each line's command, while the line origins stay as laid out.
        c.flipX = flipX_;
        c.flipY = flipY_;
        rs.list->add(std::move(c));
    }
}

}  // namespace kite

// A text with inline colour tags and line breaks, shown as a block of
// coloured runs.
//
//   ColorLabelTTF* l = ColorLabelTTF::create("HP <col=3>+120</col=1>\nnext", "Arial", 12);
//   if (l) layer->addChild(l);          // null: a "<" with no "col=...>" after it
//   l->setString("<col=8>power");       // false when refused
//
// A tag "<...col=N>" sets palette colour N (UserDataColor, 0..12) for the
// runs after it, across lines; other numbers leave the label white. Bytes
// between "<" and "col=" are dropped; UTF-8 passes through. Runs are cut to
// 255 bytes. Lines are laid out (widths, content size) only when the text
// ends in a plain run. Game thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"

namespace kite {
class LabelTTF;
}

class ColorLabelTTF : public kite::Node {
public:
    static ColorLabelTTF* create(const char* text, const char* fontName, float fontSize, int hAlign, int vAlign);
    static ColorLabelTTF* create(const char* text, const char* fontName, float fontSize);
    bool setString(const char* text);

    // ---- observers
    // Run labels in text order; null entries are line-break markers.
    const std::vector<kite::LabelTTF*>& getRuns() const { return runs_; }
    const std::vector<float>& getLineWidths() const { return lineWidths_; }
    int getLineCount() const { return lineCount_; }
    float getLineHeight() const { return lineHeight_; }

private:
    void flushRun(const std::string& text, size_t begin, size_t end, int colour);
    void layout();
    void position();

    std::vector<kite::LabelTTF*> runs_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12;
    int hAlign_ = 1;
    int vAlign_ = 0;
    std::vector<float> lineWidths_;
    int lineCount_ = 1;
    float lineHeight_ = 0;
};

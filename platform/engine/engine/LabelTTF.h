// TrueType labels: a text in a font size (fractional sizes allowed), on one
// or more lines, optionally inside a dimensions box with horizontal and
// vertical alignment.
//
//   auto* l = kite::LabelTTF::create("Lv 12", "Arial", 10.5f);
//   auto* b = kite::LabelTTF::create(text, "Arial", 12, {200, 40}, kite::kTextAlignmentCenter,
//                                    kite::kVerticalTextAlignmentCenter);
//   l->setString("Lv 13"); l->getContentSize();
//
// Any font name maps to the configured font (FontMetrics). Lines break at
// "\n" and, inside a box with a width, before a word (or a CJK character)
// that would not fit; a word longer than the box breaks between characters.
// Content size: the box when one is given (a box height of 0 takes the text's
// height), else the widest line by the number of lines x the line height;
// an empty text without a box is 0 x 0. Each line draws as one Label
// command placed by the alignment. Anchor (0.5, 0.5); white by default.
// Game thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/Sprite.h"

namespace kite {

enum TextAlignment {
    kTextAlignmentLeft = 0,
    kTextAlignmentCenter = 1,
    kTextAlignmentRight = 2,
};

enum VerticalTextAlignment {
    kVerticalTextAlignmentTop = 0,
    kVerticalTextAlignmentCenter = 1,
    kVerticalTextAlignmentBottom = 2,
};

class LabelTTF : public Sprite {
public:
    static LabelTTF* create();
    static LabelTTF* create(const char* text, const char* fontName, float fontSize);
    static LabelTTF* create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                            TextAlignment hAlign);
    static LabelTTF* create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                            TextAlignment hAlign, VerticalTextAlignment vAlign);
    bool init() override;
    bool initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                        TextAlignment hAlign, VerticalTextAlignment vAlign);

    virtual void setString(const char* text);
    void setString(const std::string& text) { setString(text.c_str()); }
    const std::string& getString() const { return text_; }
    void setFontName(const char* name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextAlignment a);
    TextAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(VerticalTextAlignment a);
    VerticalTextAlignment getVerticalAlignment() const { return vAlign_; }

    struct Line {
        std::string text;
        float width = 0;
        Vec2 origin;  // bottom left of the line's box, in the label's space
    };
    const std::vector<Line>& getLines() const { return lines_; }
    float getLineHeight() const { return lineHeight_; }

    using Node::visit;
    void draw(RenderState& rs) override;

protected:
    void layout();
    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment hAlign_ = kTextAlignmentCenter;
    VerticalTextAlignment vAlign_ = kVerticalTextAlignmentTop;
    std::vector<Line> lines_;
    float lineHeight_ = 0;
};

}  // namespace kite

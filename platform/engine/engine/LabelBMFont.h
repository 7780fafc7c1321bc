// Bitmap-font labels: text drawn with the glyphs of a ".fnt" descriptor and
// its page picture.
//
//   auto* r = kite::LabelBMFont::create("SSR", "fontRarity.fnt");
//   r->setString("UR");
//
// Glyph measures are page pixels; on screen they are pixels / the content
// scale. Lines break at "\n" and, with a width set, before a word that
// would not fit. Characters the font lacks are skipped (no glyph, no
// advance). Content size: the width (or the longest line) by the number of
// lines x the line height. Anchor (0.5, 0.5). Game thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/LabelTTF.h"
#include "engine/Node.h"

namespace kite {

class BMFontConfiguration;
class Texture2D;

class LabelBMFont : public Node {
public:
    static LabelBMFont* create();
    static LabelBMFont* create(const char* text, const char* fntFile);
    static LabelBMFont* create(const char* text, const char* fntFile, float width, TextAlignment alignment);
    bool initWithString(const char* text, const char* fntFile, float width, TextAlignment alignment);
    ~LabelBMFont() override;

    void setString(const char* text);
    void setString(const std::string& text) { setString(text.c_str()); }
    const std::string& getString() const { return text_; }
    void setWidth(float width);
    void setAlignment(TextAlignment a);
    Texture2D* getTexture() const { return texture_; }
    const std::string& getFntFile() const { return fntFile_; }

    struct Quad {
        Rect texRect;  // page pixels
        Vec2 origin;   // bottom left, in the label's space (points)
        Size size;     // points
        uint32_t character = 0;
        size_t line = 0;
    };
    const std::vector<Quad>& getQuads() const { return quads_; }

    using Node::visit;
    void draw(RenderState& rs) override;

private:
    void layout();
    std::string text_;
    std::string fntFile_;
    std::shared_ptr<const BMFontConfiguration> config_;
    Texture2D* texture_ = nullptr;
    float width_ = 0;
    TextAlignment alignment_ = kTextAlignmentLeft;
    std::vector<Quad> quads_;
};

}  // namespace kite

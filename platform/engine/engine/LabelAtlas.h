// Character-atlas labels: each byte of the text picks a cell of a grid
// picture, counted from a first character, left to right and top to bottom.
//
//   auto* n = kite::LabelAtlas::create("1234", "number.png", 12, 16, '0');
//   n->setString(",,12");   // ',' comes before '0': not drawn, but keeps its cell
//
// Item width and height are pixels of the picture; on screen a cell is
// pixels / the content scale. A character outside the atlas (before the
// first character, or past the last cell) draws nothing and still takes
// its place, so digits stay aligned. Content size: characters x item width
// by item height. Anchor (0, 0). Game thread only.
#pragma once
#include <string>

#include "engine/Node.h"

namespace kite {

class Texture2D;

class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const char* text, const char* charMapFile, unsigned itemWidth, unsigned itemHeight,
                              unsigned startCharMap);
    bool initWithString(const char* text, const char* charMapFile, unsigned itemWidth, unsigned itemHeight,
                        unsigned startCharMap);
    bool initWithString(const char* text, Texture2D* texture, unsigned itemWidth, unsigned itemHeight,
                        unsigned startCharMap);
    ~LabelAtlas() override;

    void setString(const char* text);
    void setString(const std::string& text) { setString(text.c_str()); }
    const std::string& getString() const { return text_; }
    Texture2D* getTexture() const { return texture_; }
    // The cell of a character, or -1 when it lies outside the atlas.
    int cellOf(unsigned char c) const;
    unsigned cellCount() const { return columns_ * rows_; }

    using Node::visit;
    void draw(RenderState& rs) override;

private:
    std::string text_;
    Texture2D* texture_ = nullptr;
    unsigned itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    unsigned columns_ = 0, rows_ = 0;
};

}  // namespace kite

// The software rasteriser: turns a frame's draw list into pixels, so a person
// can look at what the player would see (the host's screenshots, the
// golden-image tests).
//
//   kite::Rasterizer raster;
//   kite::Surface shot;
//   raster.render(kite::Director::getInstance()->getDrawList(), kite::Rasterizer::View(), &shot);
//   kite::writePng("screen.png", shot);                    // engine/PngWriter.h
//
//   kite::Rasterizer::View crop;                           // a 160 x 240 point corner at full size
//   crop.width = 320; crop.height = 480; crop.region = kite::Rect(0, 0, 160, 240);
//
// What it draws, in list order, overlay commands last:
// - Quad: the texture rectangle mapped onto the command's rectangle through
//   its world transform (any affine: rotation, negative scale, skew), flips,
//   the colour tint multiplied in, opacity, source-over with premultiplied
//   alpha: texels are premultiplied before they are filtered, so transparent
//   edges get no dark fringe. Bilinear filtering (clamped to the texture's
//   edge, as GL samples), except for textures set to aliased sampling and
//   where a quad maps texels 1:1 onto pixels (nearest gives the same picture
//   there, faster).
// - Rect: plain colour and opacity. Label: the line as FontMetrics::renderLine
//   draws it (the face, size and advances its layout used) in the label's
//   colour and opacity, left in its box and centred in its height. Radial:
//   the progress timer's sweep of its sprite.
// - Clip rectangles. A pixel belongs to a shape when its centre lies inside;
//   shape edges are not anti-aliased, as GL draws them without multisampling.
// - Projected commands (a camera or a vertex z) through their four corners,
//   with the exact projective mapping of the rectangle onto them: texture
//   sampling there is perspective-correct.
// - A texture name no live texture answers to, or a texture with neither
//   pixels nor content: a magenta-and-black checker of the rectangle, so a
//   missing picture is obvious.
// - Render textures: their captured draw list drawn into a picture of their
//   pixel size over their clear colour (rows bottom-up, as GL keeps them;
//   their flipped sprite shows them upright), kMaxNesting levels deep at most.
// Not modelled: shader programs (a custom program draws as the default one)
// and blend functions other than source-over.
//
// Textures are read from the pixels a Texture2D keeps from its decoding;
// nothing is decoded again. Between renders the rasteriser keeps the
// coverage of the label lines it drew (up to kLabelCacheBytes), so a frame
// of repeated labels renders its text once. Pixel arithmetic is integer
// (8-bit channels, 16.16 texture coordinates) on geometry set up in double,
// so the same list gives the same bytes in every build.
// Game thread only (it reads textures and the font).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/DrawList.h"
#include "engine/FontMetrics.h"
#include "engine/Types.h"

namespace kite {

class Texture2D;

// An RGBA picture, 8 bits a channel, rows from the top, colour premultiplied
// by alpha.
struct Surface {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4

    // Resized and filled with one (straight) colour.
    void reset(int w, int h, const Color4B& fill);
    // A pixel's straight colour; transparent black outside the picture.
    Color4B at(int x, int y) const;
    // Every pixel's straight colour, rows from the top (what a PNG holds).
    std::vector<uint8_t> straightRgba() const;
};

class Rasterizer {
public:
    struct View {
        int width = 640, height = 960;     // the surface, in pixels
        Rect region{0, 0, 320, 480};       // design points shown: scaled to fit (show-all), centred
        Color4B background{0, 0, 0, 255};  // the surface before anything is drawn, borders included
    };
    static constexpr int kMaxNesting = 3;
    // The largest surface (and render-texture picture) drawn: an empty
    // surface, or a checker, beyond.
    static constexpr int kMaxSide = 8192;
    static constexpr long kMaxPixels = 4096L * 4096L;
    static constexpr size_t kLabelCacheBytes = 8u << 20;

    // Draws the list onto `out`, which takes the view's size (0 x 0 when
    // the view is larger than kMaxSide or kMaxPixels).
    void render(const DrawList& list, const View& view, Surface* out);

    // Bytes kept between renders (the label lines), and dropping them.
    size_t cacheBytes() const { return labelBytes_; }
    void clearCaches();

    // A texture's pixels as the samplers read them (internal).
    struct Texels;

private:
    struct Target;
    void draw(const DrawCommand& c, Target& t);
    bool texelsFor(std::string_view name, Texels* out, int depth);
    const FontMetrics::LineCoverage& lineFor(const DrawCommand& c);
    void renderInto(const DrawList& list, const View& view, Surface* out, int depth);

    std::unordered_map<std::string, FontMetrics::LineCoverage> labels_;
    size_t labelBytes_ = 0;
    // Pictures of render textures, for the render under way only, and
    // those whose content is being drawn now.
    std::unordered_map<const Texture2D*, Surface> contents_;
    std::unordered_set<const Texture2D*> drawing_;
};

}  // namespace kite

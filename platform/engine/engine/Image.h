// A decoded picture: RGBA pixels, 8 bits a channel, rows from the top.
// PNG (any colour type, depth or interlacing) and JPEG (baseline and
// progressive, colour or grey) are told apart by their first bytes, not by
// the file name.
//
//   kite::Image* img = new kite::Image();
//   if (img->initWithImageFile("card.png")) { img->getWidth(); ... }
//   img->release();
//
// Pictures larger than kMaxSide pixels a side, or kMaxPixels in all, are
// refused. Any thread (an
// Image touches nothing shared).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace kite {

class DrawList;

class Image : public Ref {
public:
    enum Format { kFmtUnknown, kFmtPng, kFmtJpeg, kFmtRawData };

    // Looked up like every engine file (FileUtils).
    bool initWithImageFile(const std::string& name);
    bool initWithImageData(const uint8_t* data, size_t length);
    // Copies w x h RGBA pixels.
    bool initWithRawData(const uint8_t* rgba, int width, int height);
    // A picture of one colour (render textures start out so).
    bool initWithColor(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Format getFormat() const { return format_; }
    // Whether the source had an alpha channel (or transparency).
    bool hasAlpha() const { return hasAlpha_; }
    const std::vector<uint8_t>& getData() const { return *pixels_; }
    std::shared_ptr<const std::vector<uint8_t>> sharedData() const { return pixels_; }
    // Top and bottom rows swapped.
    void flipVertically();
    // Writes an RGBA PNG; false when it cannot.
    bool saveToFile(const std::string& path) const;

    // What was drawn into the render texture this picture came from.
    std::shared_ptr<const DrawList> content() const { return content_; }
    void setContent(std::shared_ptr<const DrawList> c) { content_ = std::move(c); }

    // The first bytes' format.
    static Format detectFormat(const uint8_t* data, size_t length);
    static constexpr int kMaxSide = 16384;
    static constexpr long kMaxPixels = 8192L * 8192L;

private:
    bool decodePng(const uint8_t* data, size_t length);
    bool decodeJpeg(const uint8_t* data, size_t length);
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = false;
    Format format_ = kFmtUnknown;
    std::shared_ptr<std::vector<uint8_t>> pixels_ = std::make_shared<std::vector<uint8_t>>();
    std::shared_ptr<const DrawList> content_;
};

}  // namespace kite

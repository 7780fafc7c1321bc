/*
 * Turns PNG or JPEG bytes, raw pixels or a single colour into one tightly packed RGBA buffer, and
 * writes such a buffer back out as PNG. Loading by name reads the bytes first, then goes the same
 * way as loading from memory: the leading bytes choose the decoder. Each route checks the size
 * limits before it allocates pixels. New pixels are built in a separate buffer and the fields are
 * set last, so a failed load leaves the former picture in place. Buffers are replaced, not edited,
 * since sharedData() may have handed them out.
 */
#include "engine/Image.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <algorithm>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/DrawList.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace kite {

namespace {

// The sides are checked before the product, so w * h is at most 2^28 and cannot overflow even a
// 32-bit long. 16384 x 4096 is exactly kMaxPixels and passes; 16384 x 4097 is refused.
bool sizeAllowed(long w, long h) {
    return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide && w * h <= Image::kMaxPixels;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return; we jump back to the decoder instead of ending the process.
struct JpegError {
    // Must stay the first member: libjpeg knows only the address of base, and jpegErrorExit casts
    // it back to the whole struct.
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Replaces libjpeg's message hook, so warnings about damaged data are not printed and do not stop
// the decode.
void jpegSilence(j_common_ptr, int) {}

// Decodes into *out (RGB rows from the top). Only plain C objects live in
// this frame, so the jump back from a libjpeg error skips no destructor.
bool jpegToRgb(const uint8_t* data, size_t length, std::vector<uint8_t>* out, size_t* w, size_t* h) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilence;
    // Returns 0 when first passed and 1 after jpegErrorExit jumps here. It has to come before the
    // libjpeg calls below, as any of them may report a fatal error.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    // The header alone gives the size, so an oversized picture is refused before its rows are
    // decoded or allocated.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Has to stand between reading the header, which picks a default output colour space, and
    // starting the decompression, which uses it. Grey pictures come out as three channels too,
    // which the row arithmetic below relies on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    *w = cinfo.output_width;
    *h = cinfo.output_height;
    out->resize(*w * *h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline by the rows it delivered, so it serves as both loop
        // counter and row index. With a width of 100, row 2 starts at byte 600.
        JSAMPROW rows[1] = {out->data() + static_cast<size_t>(cinfo.output_scanline) * *w * 3};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// The length is tested before the bytes are compared, so short input is never read past its end
// and yields kFmtUnknown.
Image::Format Image::detectFormat(const uint8_t* data, size_t length) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (length >= 8 && std::memcmp(data, png, 8) == 0) return kFmtPng;
    if (length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return kFmtJpeg;
    return kFmtUnknown;
}

bool Image::initWithImageFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->getFileData(name, &bytes)) return false;
    if (!initWithImageData(bytes.data(), bytes.size())) {
        engineLog("image %s could not be decoded", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t length) {
    if (!data || length == 0) return false;
    switch (detectFormat(data, length)) {
        case kFmtPng: return decodePng(data, length);
        case kFmtJpeg: return decodeJpeg(data, length);
        default: return false;
    }
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    if (!rgba || !sizeAllowed(width, height)) return false;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    pixels_ = std::make_shared<std::vector<uint8_t>>(rgba, rgba + n);
    width_ = width;
    height_ = height;
    hasAlpha_ = true;
    format_ = kFmtRawData;
    return true;
}

bool Image::initWithColor(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!sizeAllowed(width, height)) return false;
    auto px = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < px->size(); i += 4) {
        (*px)[i] = r;
        (*px)[i + 1] = g;
        (*px)[i + 2] = b;
        (*px)[i + 3] = a;
    }
    pixels_ = std::move(px);
    width_ = width;
    height_ = height;
    hasAlpha_ = true;
    format_ = kFmtRawData;
    return true;
}

bool Image::decodePng(const uint8_t* data, size_t length) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, length)) return false;
    if (!sizeAllowed(img.width, img.height)) {
        png_image_free(&img);
        return false;
    }
    // Read before the next line overwrites the format; afterwards it would report alpha for each
    // PNG.
    bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    // The size macro uses img.format, so RGBA must already be set: 4 bytes a pixel.
    auto px = std::make_shared<std::vector<uint8_t>>(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows packed without gaps, from the top. The null background is
    // allowed because the output keeps its alpha.
    if (!png_image_finish_read(&img, nullptr, px->data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    width_ = static_cast<int>(img.width);
    height_ = static_cast<int>(img.height);
    hasAlpha_ = alpha;
    format_ = kFmtPng;
    pixels_ = std::move(px);
    png_image_free(&img);
    return true;
}

bool Image::decodeJpeg(const uint8_t* data, size_t length) {
    std::vector<uint8_t> rgb;
    size_t w = 0, h = 0;
    if (!jpegToRgb(data, length, &rgb, &w, &h)) return false;
    // Widens 3 bytes a pixel to 4 with opaque alpha, as JPEG has none, so users of the pixels meet
    // one layout.
    auto px = std::make_shared<std::vector<uint8_t>>(w * h * 4);
    for (size_t i = 0, n = w * h; i < n; ++i) {
        (*px)[i * 4] = rgb[i * 3];
        (*px)[i * 4 + 1] = rgb[i * 3 + 1];
        (*px)[i * 4 + 2] = rgb[i * 3 + 2];
        (*px)[i * 4 + 3] = 255;
    }
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    hasAlpha_ = false;
    format_ = kFmtJpeg;
    pixels_ = std::move(px);
    return true;
}

void Image::flipVertically() {
    if (width_ <= 0 || height_ <= 0) return;
    // Works on a copy: holders of sharedData() keep the unflipped rows.
    auto px = std::make_shared<std::vector<uint8_t>>(*pixels_);
    const size_t stride = static_cast<size_t>(width_) * 4;
    // Stops at the middle. With 5 rows, 0 and 4 then 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = px->data() + static_cast<size_t>(y) * stride;
        uint8_t* b = px->data() + static_cast<size_t>(height_ - 1 - y) * stride;
        std::swap_ranges(a, a + stride, b);
    }
    pixels_ = std::move(px);
}

bool Image::saveToFile(const std::string& path) const {
    if (width_ <= 0 || height_ <= 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width_);
    img.height = static_cast<png_uint_32>(height_);
    img.format = PNG_FORMAT_RGBA;
    // The first 0 asks for no conversion to 8 bits, the second for tightly packed rows, matching
    // how pixels_ is laid out.
    bool ok = png_image_write_to_file(&img, path.c_str(), 0, pixels_->data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

}  // namespace kite

/*
 * Encodes RGBA pixels to PNG bytes in memory with libpng's simplified API, and writes byte buffers
 * to disk through a temporary file. writePng chains the two, so a picture that fails to encode
 * leaves the disk untouched.
 */
#include "engine/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "engine/Rasterizer.h"

namespace kite {

bool encodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>* out) {
    out->clear();
    if (!rgba || width <= 0 || height <= 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // First the size, then the bytes.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr) || size == 0) {
        png_image_free(&img);
        return false;
    }
    out->resize(size);
    // On this call size goes in as the buffer's capacity and comes back as the bytes written,
    // which is why the vector is resized once more afterwards.
    bool ok = png_image_write_to_memory(&img, out->data(), &size, 0, rgba, 0, nullptr) != 0;
    png_image_free(&img);
    if (!ok)
        out->clear();
    else
        out->resize(size);
    return ok;
}

bool encodePng(const Surface& surface, std::vector<uint8_t>* out) {
    // A surface holds premultiplied colour while PNG stores straight alpha, so the pixels are
    // converted first.
    std::vector<uint8_t> rgba = surface.straightRgba();
    return encodePng(rgba.data(), surface.width, surface.height, out);
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may fail to reach the disk only at this point.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool writePng(const std::string& path, const Surface& surface) {
    std::vector<uint8_t> bytes;
    return encodePng(surface, &bytes) && writeFileAtomically(path, bytes);
}

}  // namespace kite

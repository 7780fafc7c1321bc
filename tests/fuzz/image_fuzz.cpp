// The image decoder (PNG and JPEG).
#include "FuzzTarget.h"
#include "engine/Image.h"

MIVET_FUZZ_TARGET(image) {
    kite::Image::detectFormat(data, size);
    auto* image = new kite::Image();
    image->initWithImageData(data, size);
    image->release();
    return 0;
}

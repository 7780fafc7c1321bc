/*
 * Checks a drawn surface pixel by pixel against a stored PNG. The overload that takes a view
 * renders the director's draw list into a surface and hands it to the other overload, which does
 * the work. That one either rewrites the golden, when updating, or loads it, compares sizes first
 * and then channels, and counts the pixels beyond the tolerance. Failures with a drawn picture go
 * through writeFailure, which saves pictures and returns the text that ends the assertion message.
 */
#include "support/GoldenImage.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/PngWriter.h"
#include "support/TestSupport.h"

#ifndef MIVET_GOLDEN_DIR
#error MIVET_GOLDEN_DIR must name the folder of the goldens
#endif

namespace testing_support {

namespace {

// Unset, empty and "0" mean off; other values turn updating on, even "false".
bool updating() {
    const char* v = std::getenv("MIVET_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// Writes the actual picture and its difference picture; their paths.
std::string writeFailure(const std::string& name, const std::vector<uint8_t>& actual, int w, int h,
                         const std::vector<uint8_t>* golden, int gw, int gh, int channel) {
    const std::string dir = testOutputDir();
    const std::string actualPath = dir + "/" + name + ".actual.png", diffPath = dir + "/" + name + ".diff.png";
    std::ostringstream out;
    std::vector<uint8_t> png;
    if (kite::encodePng(actual.data(), w, h, &png) && kite::writeFileAtomically(actualPath, png))
        out << "\n  actual: " << actualPath;
    // The difference picture walks both buffers with one index, so it needs a golden of the same
    // size. Callers without one pass nullptr and get the actual picture alone.
    if (golden && gw == w && gh == h) {
        std::vector<uint8_t> diff(actual.size());
        for (size_t i = 0; i < actual.size(); i += 4) {
            int worst = 0;
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(actual[i + k] - (*golden)[i + k]));
            if (worst > channel) {
                // Red starts at 128 so that a small difference still shows: a worst of 10 gives
                // 133, one of 255 gives 255.
                diff[i] = static_cast<uint8_t>(std::min(255, 128 + worst / 2));
                diff[i + 1] = diff[i + 2] = 0;
            } else {
                // Weights 3, 6 and 1 over 10 give a brightness, and the further division by 4
                // keeps it dark: white becomes 63. Alpha plays no part here, though it counts in
                // worst above.
                const int grey = (actual[i] * 3 + actual[i + 1] * 6 + actual[i + 2]) / 10 / 4;
                diff[i] = diff[i + 1] = diff[i + 2] = static_cast<uint8_t>(grey);
            }
            diff[i + 3] = 255;
        }
        if (kite::encodePng(diff.data(), w, h, &png) && kite::writeFileAtomically(diffPath, png))
            out << "\n  diff:   " << diffPath;
    }
    return out.str();
}

}  // namespace

std::string goldenDir() { return MIVET_GOLDEN_DIR; }

std::string testOutputDir() {
    const char* v = std::getenv("MIVET_TEST_OUTPUT_DIR");
    return v && *v ? std::string(v) : std::string(".");
}

::testing::AssertionResult matchesGolden(const std::string& name, const kite::Surface& surface,
                                         GoldenTolerance tolerance) {
    const std::string path = goldenDir() + "/" + name + ".png";
    const std::vector<uint8_t> actual = surface.straightRgba();
    if (surface.width <= 0 || surface.height <= 0)
        return ::testing::AssertionFailure() << name << ": nothing was drawn";
    // Comes before the golden is read, so that a missing or unreadable one can be replaced.
    if (updating()) {
        std::vector<uint8_t> png;
        if (!kite::encodePng(actual.data(), surface.width, surface.height, &png) ||
            !kite::writeFileAtomically(path, png))
            return ::testing::AssertionFailure() << name << ": cannot write " << path;
        std::printf("golden %s updated (%dx%d, %zu bytes)\n", path.c_str(), surface.width, surface.height, png.size());
        return ::testing::AssertionSuccess() << "updated " << path;
    }
    const std::string bytes = readFile(path);
    kite::Image golden;
    // readFile gives an empty string for a missing file, so a missing, an empty and an undecodable
    // golden all end here.
    if (bytes.empty() || !golden.initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return ::testing::AssertionFailure()
               << name << ": no golden at " << path << " (MIVET_UPDATE_GOLDEN=1 writes it)"
               << writeFailure(name, actual, surface.width, surface.height, nullptr, 0, 0, tolerance.channel);
    }
    const std::vector<uint8_t>& expected = golden.getData();
    // Must precede the loop below, which indexes both buffers by the actual picture's size.
    if (golden.getWidth() != surface.width || golden.getHeight() != surface.height) {
        return ::testing::AssertionFailure()
               << name << ": drew " << surface.width << "x" << surface.height << ", the golden is " << golden.getWidth()
               << "x" << golden.getHeight()
               << writeFailure(name, actual, surface.width, surface.height, nullptr, 0, 0, tolerance.channel);
    }
    long differing = 0;
    int worst = 0, firstX = -1, firstY = -1;
    for (size_t i = 0; i < actual.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(actual[i + k] - expected[i + k]));
        // The tolerance is inclusive: with the default of 2, a channel off by 2 passes. One off by
        // 3 makes the pixel count, once, however many of its channels differ.
        if (d <= tolerance.channel) continue;
        if (differing++ == 0) {
            // i / 4 is the pixel's number in row order: at width 160, i = 1320 is pixel 330, so x
            // = 10 and y = 2.
            firstX = static_cast<int>((i / 4) % static_cast<size_t>(surface.width));
            firstY = static_cast<int>((i / 4) / static_cast<size_t>(surface.width));
        }
        worst = std::max(worst, d);
    }
    if (differing <= tolerance.pixels) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than "
                                         << tolerance.channel << " (allowed " << tolerance.pixels << "), the first at ("
                                         << firstX << ", " << firstY << "), the worst by " << worst
                                         << writeFailure(name, actual, surface.width, surface.height, &expected,
                                                         golden.getWidth(), golden.getHeight(), tolerance.channel);
}

::testing::AssertionResult matchesGolden(const std::string& name, const kite::Rasterizer::View& view,
                                         GoldenTolerance tolerance) {
    kite::Rasterizer raster;
    kite::Surface shot;
    raster.render(kite::Director::getInstance()->getDrawList(), view, &shot);
    return matchesGolden(name, shot, tolerance);
}

}  // namespace testing_support

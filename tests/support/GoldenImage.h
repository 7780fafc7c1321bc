// Golden-image checks: a test rasterises what it shows and compares it with
// a small reference picture, fixtures/golden/<name>.png.
//
//   kite::Rasterizer::View view;                      // 640 x 960, the whole design frame
//   view.width = 160; view.height = 240;              // ...or smaller, or a crop (view.region)
//   EXPECT_TRUE(testing_support::matchesGolden("sprite_rotated", view));   // the director's last frame
//   EXPECT_TRUE(testing_support::matchesGolden("checker", surface, {4, 10}));
//
// A pixel differs when one of its channels (straight RGBA) differs by more
// than `channel`; the check fails when more than `pixels` differ, when the
// sizes differ or when there is no golden. A failure writes <name>.actual.png
// and <name>.diff.png (differing pixels red, the rest a faint grey of the
// actual) into $MIVET_TEST_OUTPUT_DIR, else the working directory, and names
// both in its message.
//
// Goldens change only on purpose: with MIVET_UPDATE_GOLDEN=1 each check
// rewrites its golden from what the test drew and passes, saying so. Look at
// the pictures before committing them:
//   MIVET_UPDATE_GOLDEN=1 build/tests/engine_raster
//
// Game thread only (it rasterises).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Rasterizer.h"

namespace testing_support {

struct GoldenTolerance {
    int channel = 2;  // per channel, 0..255
    int pixels = 0;   // differing pixels allowed
};

// The folder the goldens live in (the source tree's fixtures/golden).
std::string goldenDir();
// Where failure pictures go.
std::string testOutputDir();

::testing::AssertionResult matchesGolden(const std::string& name, const kite::Surface& actual,
                                         GoldenTolerance tolerance = GoldenTolerance());
// The director's last frame through `view`.
::testing::AssertionResult matchesGolden(const std::string& name, const kite::Rasterizer::View& view,
                                         GoldenTolerance tolerance = GoldenTolerance());

}  // namespace testing_support

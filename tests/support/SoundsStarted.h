// What the player heard, read from the audio stand-in's record: how many
// times a sound whose file name holds `file` was started (its player set
// to Playing), since the stand-in's record was last cleared.
//
//   const int before = testing_support::soundsStarted("QVSE02_ButtonTap");
//   ...
//   EXPECT_EQ(testing_support::soundsStarted("QVSE02_ButtonTap") - before, 1);
//
// Game thread or the test's own thread while the game is still.
#pragma once
#include <string>

#include "android/AudioTesting.h"

namespace testing_support {

inline int soundsStarted(const std::string& file) {
    int n = 0;
    for (const android_audio::testing::Call& c : android_audio::testing::calls()) {
        if (c.text != "Play.SetPlayState Playing") continue;
        android_audio::testing::PlayerInfo info;
        if (android_audio::testing::player(c.object, &info) && info.uri.find(file) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace testing_support

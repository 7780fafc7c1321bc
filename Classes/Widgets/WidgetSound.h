// The one way the widgets make a sound: a sound-effect id through the sound
// player, or through a replacement player that tests and tools install.
//
//   WidgetSound::playSE(2);                                   // the tap sound
//   WidgetSound::setPlayer([&](int id) { heard.push_back(id); });
//   WidgetSound::setPlayer(nullptr);                          // back to the sound player
//
// Id 0 is silence and never reaches the player. Game thread only.
#pragma once
#include <functional>

class WidgetSound {
public:
    typedef std::function<void(int seId)> Player;
    static constexpr int kTapSE = 2;      // "QVSE02_ButtonTap.m4a"
    static constexpr int kCancelSE = 3;   // close and back buttons
    static constexpr int kScrollTickSE = 12;

    static void playSE(int seId);
    // An empty player restores AppSoundPlayer::playSE.
    static void setPlayer(Player player);
};

/*
 * Passes a nonzero sound id to the replacement player when one is installed, and otherwise to
 * AppSoundPlayer with false.
 */
#include "Widgets/WidgetSound.h"

#include "Manager/AppSoundPlayer.h"

namespace {
WidgetSound::Player& player() {
    static WidgetSound::Player p;
    return p;
}
}  // namespace

void WidgetSound::playSE(int seId) {
    if (seId == 0) return;
    if (player()) {
        player()(seId);
        return;
    }
    AppSoundPlayer::playSE(seId, false);
}

void WidgetSound::setPlayer(Player p) { player() = std::move(p); }

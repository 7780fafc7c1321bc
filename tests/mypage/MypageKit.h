// My page on a device: the kit's base (clean director, fixed font metric,
// the kit's pictures and the fixture master database in the cache, widget
// sounds logged) plus my page's packaged pictures and the master tables
// loaded, and the local server with the fixture world, whose "mypage"
// section answers the banners and the home message and whose resource tree
// holds every file my page downloads.
//
//   mivet::SceneMypage* mp = enterIdle();        // running, built, its intro over
//   slowDrag({180, 260}, -120, 20);             // a finger dragged 20 moves, one a frame
//   tapAt(kSideX, kSideY);                       // down, a frame, up, a frame
//   EXPECT_TRUE(onNext(SceneId::BattleArena));   // the screen running a frame later
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Scene/SceneMypage.h"
#include "Scene/SceneRoutes.h"
#include "kit/KitTestBase.h"

namespace mypage_test {

class MypageTest : public kit_test::KitTest {
protected:
    // Design points of the fixture layout.
    static constexpr float kSideX = 45, kSideY = 255;        // line's left card (slot 3 k)
    static constexpr float kRightSideX = 120;                // line's right card
    static constexpr float kLeaderX = 250, kLeaderY = 300;
    static constexpr float kLineY = 260;
    static constexpr float kBannerX = 160, kBannerY = 82;
    static constexpr float kStripY = 70;
    static constexpr float kEventX = 250, kEventY = 140;
    static constexpr float kNewsX = 40, kNewsY = 150;

    void SetUp() override;
    void TearDown() override;

    // My page entered as the start-up enters it; enterIdle runs it until
    // it is idle (mode 6) after its intro.
    mivet::SceneMypage* enter();
    mivet::SceneMypage* enterIdle();
    // Until the mode is reached (false after the kit's deadline).
    bool untilMode(int mode);
    static zephraBase::ZPSceneBaseLayer* running();
    // The screen the navigation unit put on after a frame.
    bool onNext(SceneId id);
    void setMessage(const char* key, picojson::value value);

    void press(float x, float y) { touch(kite::TouchDispatcher::Began, {x, y}); }
    void moveTo(float x, float y) { touch(kite::TouchDispatcher::Moved, {x, y}); }
    void release(float x, float y) { touch(kite::TouchDispatcher::Ended, {x, y}); }
    void tapAt(float x, float y);
    // A finger from `from`, dx along x in `moves` even moves one a frame,
    // released where it is.
    void drag(const kite::Vec2& from, float dx, int moves);
    static void frames(int n);
    // Requests the server logged for the path whose target begins with prefix.
    size_t requestsStartingWith(const std::string& prefix) const;

    mivet::SceneMypage* mp = nullptr;
};

}  // namespace mypage_test

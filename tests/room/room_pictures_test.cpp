// What the player sees of the character room, rasterised: the top screen
// held still (the tiles' pulse, the field's backdrop and the mini
// character stopped on a frame), checked against a small golden
// (fixtures/golden/room_top.png, half size), and the field after a finger
// has swept every row (room_grid.png: the taken cells gone, the locked and
// the refilled ones left); with MIVET_ROOM_PICTURES set
// to a folder the top screen, both settings tabs and the bath dialog are
// also written there at full size, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "RoomKit.h"
#include "Scene/room/TakeData.h"
#include "engine/PngWriter.h"
#include "engine/Rasterizer.h"
#include "engine/Sprite.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using room_test::RoomTest;

namespace {

class RoomPictures : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        kite::FontMetrics::getInstance()->useFreeType();
    }
    // Every moving part stopped on a fixed look: full tiles, the field's
    // backdrop and the figure on their first frame.
    void steady() {
        for (int p = 0; p < RoomGrid::kCells; ++p) {
            kite::Sprite* tile = field()->getTile(p);
            if (!tile || !tile->isVisible()) continue;
            tile->stopAllActions();
            tile->setOpacity(255);
        }
        for (int slot : {TakeData::kSlotBackdrop, SceneMivvetRoom::kSlotFigure}) {
            if (SSPlayer* p = SSController::Get_Player(slot)) {
                p->setFrameNo(0);
                p->setStep(0);
                p->stopAllActions();
            }
        }
        testing_support::frames(1);
    }
    void look(const std::string& name, bool golden) {
        if (const char* dir = std::getenv("MIVET_ROOM_PICTURES")) {
            kite::Rasterizer raster;
            kite::Surface shot;
            raster.render(kite::Director::getInstance()->getDrawList(), kite::Rasterizer::View(), &shot);
            ASSERT_TRUE(kite::writePng(std::string(dir) + "/room_" + name + ".png", shot));
        }
        if (golden) {
            kite::Rasterizer::View half;
            half.width = 320;
            half.height = 480;
            EXPECT_TRUE(testing_support::matchesGolden("room_" + name, half, {4, 40}));
        }
    }
};

TEST_F(RoomPictures, TheTopScreenTheSettingsAndTheBathDialog) {
    ASSERT_NE(enterTop(), nullptr);
    for (int i = 0; i < 90; ++i) step();  // the counter rolled into place, the greeting over
    steady();
    look("top", true);

    pressButton(SceneMivvetRoom::kButtonSettings);
    ASSERT_TRUE(stepUntil([&] {
        return room->getState() == SceneMivvetRoom::kStateSettings && !room->getChildByTag(SceneMivvetRoom::kTagFade);
    }));
    look("settings_themes", false);
    room->pushTabRoomConfig(room->getChildByTag(SceneMivvetRoom::kTagSettings)
                                ->getChildByTag(SceneMivvetRoom::kTagTabMenu)
                                ->getChildByTag(1));
    testing_support::frames(1);
    look("settings_minis", false);
    room->onBackButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop; }));
    pressButton(SceneMivvetRoom::kButtonBath);
    ASSERT_TRUE(stepUntil([&] { return room->getBathStep() == 2; }));
    for (int i = 0; i < 30; ++i) step();
    look("bath_dialog", false);
}

// Every row swept from its first zone to its last, as a player collects the
// field: the taken cells vanish, locked cells stay; the counter shows the
// sum. The golden holds the whole screen once the particles have landed.
TEST_F(RoomPictures, TheGridAfterEveryRowIsSwept) {
    ASSERT_NE(enterTop(), nullptr);
    for (int i = 0; i < 90; ++i) step();
    const int before = field()->getDataCount();
    for (int row = 0; row < RoomGrid::kRows; ++row) {
        const RoomGrid::Zone first = RoomGrid::hitZone(row), last = RoomGrid::hitZone((RoomGrid::kColumns - 1) * RoomGrid::kRows + row);
        swipe(first.x + first.w / 2, last.x + last.w / 2, first.y + first.h / 2, 24);
        landAll();
    }
    for (int i = 0; i < 120; ++i) step();  // the rank-up's opening and the counter's roll over
    for (int p = 0; p < RoomGrid::kCells; ++p) EXPECT_FALSE(field()->getMono(p).collectable) << p;
    EXPECT_GT(field()->getDataCount(), before);
    steady();
    look("grid", true);
}

}  // namespace

// The snap scroll view, the rect table and the image picker on a test
// scene: the pitch snap as a rule and through a glide, touches that do and
// do not start one, a glide into the end of the content, the rect table's
// kinds and hits, and the picker's strip.
#include <gtest/gtest.h>

#include "Common/OrderTableDisplay.h"
#include "KitTestBase.h"
#include "Widgets/ImagePicker.h"
#include "Widgets/RectTable.h"
#include "Widgets/SnapScrollView.h"
#include "engine/kite.h"

using namespace kite;
using Phase = kite::TouchDispatcher::Phase;

namespace {

// The view with its glide in reach of the test.
class GlideView : public SnapScrollView {
public:
    // Builds the view by hand, since the base class's own factory would not make this type. A
    // content of 600 in a view of 120 gives the offsets noted below, and the pitch is set for y
    // only because the view scrolls vertically.
    static GlideView* make(float pitch) {
        auto* v = new GlideView();
        v->initWithViewSize(Size(320, 120), nullptr);
        v->autorelease();
        v->setDirection(kScrollViewDirectionVertical);
        v->setContentSize(Size(320, 600));  // offsets -480 .. 0
        v->setSnapPitch(Size(0, pitch));
        v->setSnapEnabled(true);
        v->setPosition(Vec2(0, 200));
        return v;
    }
    // Starts a glide without a touch: it stores the distance to move per frame and schedules the
    // slowing step that otherwise runs after a lift.
    void glide(const Vec2& speed) {
        scrollDistance_ = speed;
        schedule(schedule_selector(SnapScrollView::deaccelerateScrolling));
    }
    void relocate(bool animated) { relocateContainer(animated); }
    // Looks for the same scheduled step that glide() starts, so it also sees a glide begun by a
    // real touch.
    bool gliding() const { return isScheduled(schedule_selector(SnapScrollView::deaccelerateScrolling)); }
    // checkCollision() is given a pointer to the base method. As the method is virtual, the call
    // arrives here and the entry is noted.
    bool touchBeganAction(int entry) override {
        began.push_back(entry);
        return true;
    }
    std::vector<int> began;
};

class SnapScrollTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        scene = runScene();
    }
    GlideView* view(float pitch) {
        GlideView* v = GlideView::make(pitch);
        scene->addChild(v);
        return v;
    }
    // Frames until neither the glide nor the animated move runs.
    bool settle(GlideView* v) {
        // Both have to be over, because a glide can end in an animated move onto a multiple. The
        // state is checked before each step, so a view at rest costs no frame, and the limit of
        // 600 keeps an endless glide from hanging the test.
        for (int i = 0; i < 600; ++i) {
            if (!v->gliding() && !v->isAnimating()) return true;
            testing_support::frames(1);
        }
        return false;
    }
    kit_test::KitScene* scene = nullptr;
};

}  // namespace

// Offset and pitch lose their fractions first, then a remainder above half goes on to the next
// multiple. 95 leaves 35 over 60 and becomes -120, while 89 leaves 29 and becomes -60. A pitch of
// 60.9 counts as 60. The result is 0, not the offset itself, when snapping is off, the pitch is
// below 1 or the offset is positive.
TEST(SnapRules, OffsetsSnapToTheNearestPitchMultipleRoundingHalfDown) {
    struct Case {
        float c, pitch;
        bool on;
        float snapped;
    };
    const Case cases[] = {
        {-95, 60, true, -120}, {-89, 60, true, -60}, {-90, 60, true, -60},  // remainder 30 is not above half
        {-91, 60, true, -120}, {0, 60, true, 0},     {-30.9f, 60, true, 0},  // -30.9 reads as 30
        {-95, 60.9f, true, -120}, {-95, 0.5f, true, 0}, {-95, 60, false, 0}, {30, 60, true, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SnapScrollView::snap(c.c, c.pitch, c.on), c.snapped) << c.c << " " << c.pitch;
}

TEST_F(SnapScrollTest, RelocatingClampsThenSnapsOnlyTheAxisTheViewScrolls) {
    GlideView* v = view(60);
    v->setContentOffset(Vec2(0, -95));
    // Without animation the new offset can be read straight away.
    v->relocate(false);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -120));
    v->setContentOffset(Vec2(0, -89));
    v->relocate(false);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -60));
    // 470 is 50 past 420, more than half a pitch, so it goes to -480, which is also the end of the
    // content.
    v->setContentOffset(Vec2(0, -470));  // beyond the last multiple inside: clamped first, then snapped
    v->relocate(false);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -480));

    v->setDirection(kScrollViewDirectionBoth);
    v->setContentOffset(Vec2(0, -95));
    v->relocate(false);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -95));  // both ways: never snapped
}

TEST_F(SnapScrollTest, AFlickComesToRestOnAPitchMultiple) {
    // Speeds of both signs, so that the view glides towards either end from -200.
    for (float speed : {6.0f, -9.0f, 13.5f}) {
        SCOPED_TRACE(speed);
        GlideView* v = view(60);
        v->setContentOffset(Vec2(0, -200));
        v->glide(Vec2(0, speed));
        ASSERT_TRUE(settle(v));
        const float y = v->getContentOffset().y;
        // The offset is negative or zero, so its sign is turned before the remainder is taken.
        EXPECT_FLOAT_EQ(std::fmod(-y, 60.0f), 0.0f) << y;
        EXPECT_GE(y, -480);
        EXPECT_LE(y, 0);
        v->removeFromParentAndCleanup(true);
    }
}

TEST_F(SnapScrollTest, AGlideIntoTheEndStopsAtOnceInsideTheBounds) {
    GlideView* v = view(60);
    // Without bouncing, the first step from -20 by 50 would reach 30, past the end at 0. The glide
    // has to stop in that very frame and leave the offset at 0.
    v->setBounceable(false);
    v->setContentOffset(Vec2(0, -20));
    v->glide(Vec2(0, 50));
    testing_support::frames(1);
    EXPECT_FALSE(v->gliding());
    ASSERT_TRUE(settle(v));
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
}

TEST_F(SnapScrollTest, OnlyATouchThatMovedStartsAGlide) {
    GlideView* v = view(60);
    v->setTouchEnabled(true);
    v->setContentOffset(Vec2(0, -95));
    // A press and lift at one point. -95 is no multiple of 60, so any snap would show as a changed
    // offset.
    touches()->touch(Phase::Began, 1, Vec2(160, 260));
    touches()->touch(Phase::Ended, 1, Vec2(160, 260));
    testing_support::frames(10);
    EXPECT_FALSE(v->gliding());
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -95));  // no glide, no snap
    EXPECT_FALSE(v->isDragging());

    touches()->touch(Phase::Began, 1, Vec2(160, 240));
    // Four moves of 8 down with a frame before each, which gives the view a movement to go on
    // with. The lift at 208 is where the last move ended and lies inside the view, which spans y
    // 200 to 320.
    for (int i = 1; i <= 4; ++i) {
        testing_support::frames(1);
        touches()->touch(Phase::Moved, 1, Vec2(160, 240 - 8 * i));
    }
    touches()->touch(Phase::Ended, 1, Vec2(160, 208));
    EXPECT_TRUE(v->gliding());
    EXPECT_FALSE(v->isDragging());
    EXPECT_FALSE(v->isTouchMoved());
    ASSERT_TRUE(settle(v));
    EXPECT_FLOAT_EQ(std::fmod(-v->getContentOffset().y, 60.0f), 0.0f);
}

TEST_F(SnapScrollTest, CollisionsRunTheEntryActionOnTheFirstVisibleEntryUnderThePoint) {
    GlideView* v = view(60);
    for (int i = 0; i < 3; ++i) {
        MenuItem* item = MenuItem::create();
        item->setContentSize(Size(300, 50));
        item->setPosition(Vec2(160, 575 - 60 * i));
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2(0, 0));
        item->setTag(0);
        // The menu's tag is the entry's index and the item inside it has tag 0. The index is what
        // the entry action receives.
        v->getContainer()->addChild(menu, 0, i);
    }
    // Entry i appears at y 575 - 60 * i - 480 + 200, which gives 295, 235 and 175. The last point,
    // at 140, is below the lower edge of the third entry at 150.
    v->setContentOffset(Vec2(0, -480));  // the top in view: entry 0 at y 200 + 95
    v->getEntryItem(0)->setVisible(false);
    v->checkCollision(Vec2(160, 295), &SnapScrollView::touchBeganAction);  // hidden entry 0
    v->checkCollision(Vec2(160, 235), &SnapScrollView::touchBeganAction);  // entry 1
    v->checkCollision(Vec2(160, 140), &SnapScrollView::touchBeganAction);  // below every entry
    EXPECT_EQ(v->began, std::vector<int>{1});
}

TEST_F(SnapScrollTest, RectTableBuildsEachKindAndAnswersHits) {
    // A record is x, y, width, height and kind, with y measured down from the top of a screen 480
    // high. Record 0 thus has its lower edge at 480 - 0 - 40 = 440, and record 2 its centre at 480
    // - 90 - 15 = 375.
    static const RectTable::Record rows[] = {
        {0, 0, 320, 40, 0}, {10, 50, 100, 30, 4}, {10, 90, 100, 30, 5}, {200, 50, 80, 40, 9},
        {200, 100, 60, 30, 10}, {0, 200, 320, 10, 8}, {0, 300, 320, 100, 6},
    };
    kit_test::Calls calls;
    RectTable table;
    table.addRect(scene, rows, 7, &calls, menu_selector(kit_test::Calls::item));
    EXPECT_EQ(table.getX(3), 200);
    EXPECT_EQ(table.getH(6), 100);
    // An index past the last record answers 0.
    EXPECT_EQ(table.getW(99), 0);

    // Children are tagged with the index of their record.
    auto* plain = dynamic_cast<LayerColor*>(scene->getChildByTag(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPosition(), Vec2(0, 440));
    EXPECT_EQ(plain->getColor(), Color3B(128, 128, 196));
    EXPECT_EQ(plain->getZOrder(), 7 + 300 - 200);
    auto* text = dynamic_cast<LabelTTF*>(scene->getChildByTag(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "---");
    EXPECT_EQ(text->getPosition(), Vec2(60, 375));
    EXPECT_EQ(scene->getChildByTag(5), nullptr);  // kind 8: nothing
    auto* shade = dynamic_cast<LayerColor*>(scene->getChildByTag(6));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getOpacity(), 50);

    auto* menu = dynamic_cast<Menu*>(scene->getChildByTag(RectTable::kTagMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildren().size(), 2u);
    struct Hit {
        Vec2 at;
        int record;
    };
    // Record 3 covers x 200 to 280 and y 390 to 430, so (201, 391) is just inside and (281, 410)
    // just outside. (100, 460) lies in record 0, which is not one of the two menu items, and gives
    // -1.
    const Hit hits[] = {{{240, 410}, 3}, {{201, 391}, 3}, {{230, 365}, 4}, {{100, 460}, -1}, {{281, 410}, -1}};
    for (const Hit& h : hits) EXPECT_EQ(table.hitTest(h.at), h.record) << h.at.x << "," << h.at.y;
    tap(Vec2(240, 410));
    EXPECT_EQ(calls.count, 1);
    // The item carries the index of its record as its tag, which is how the target knows what was
    // tapped.
    EXPECT_EQ(dynamic_cast<Node*>(calls.last)->getTag(), 3);
}

TEST_F(SnapScrollTest, ThePickerLaysItsPicturesOutAndScrollsTheSelectedOneLeft) {
    ImagePicker* picker = ImagePicker::create(Size(120, 80));
    scene->addChild(picker);
    // Set before the pictures are added, so their widths are halved when they are laid out: 50
    // becomes 25 and 240 becomes 120.
    picker->setImageScale(0.5f);
    for (const char* name : {"list_card.png", "list_row.png", "list_card.png"})
        picker->addSprite(OrderTableDisplay::createSprite(name));
    // A null picture is passed over and takes no place in the strip.
    picker->addSprite(nullptr);
    ASSERT_EQ(picker->getSpriteCount(), 3);
    EXPECT_FLOAT_EQ(picker->getIndexOffset(0), 0);
    EXPECT_FLOAT_EQ(picker->getIndexOffset(1), 25 + 5);       // 50 wide at half scale
    EXPECT_FLOAT_EQ(picker->getIndexOffset(2), 30 + 120 + 5);  // 240 wide
    // The last picture starts at 155 and is 25 wide, with no gap of 5 after it.
    EXPECT_FLOAT_EQ(picker->getContentSize().width, 155 + 25);
    picker->setSelectIndex(2);
    EXPECT_EQ(picker->getSelectIndex(), 2);
    // The chosen picture goes to the left edge even though a content of 180 in a view of 120 could
    // scroll only to -60.
    EXPECT_FLOAT_EQ(picker->getContentOffset().x, -155);
    // An index with no picture leaves the selection as it was.
    picker->setSelectIndex(5);
    EXPECT_EQ(picker->getSelectIndex(), 2);
    picker->removeSpriteAll();
    EXPECT_EQ(picker->getSpriteCount(), 0);
    EXPECT_TRUE(picker->getContainer()->getChildren().empty());
}

// The room's card deck as the job deck shows it: the strip filtered by
// tab with the materials out, one card per character (a slot's card leaves
// the strip, its character's others greyed with their label, a tap on one
// the message), drops from the strip (a full slot gives its card back, a
// drop outside changes nothing), slot drags (a swap, a drop off the slots
// empties), the decide button, the long press of 7 frames and the touch's
// signed slop of 10.
#include <gtest/gtest.h>

#include <algorithm>

#include "Common/UtilFunc.h"
#include "JobsKit.h"
#include "Scene/room/CardDragMenu.h"
#include "Widgets/CardDetail.h"
#include "Widgets/DragMenu.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"

namespace {

class JobDeck : public jobs_test::JobsTest {
protected:
    void SetUp() override {
        JobsTest::SetUp();
        ASSERT_NE(enterTop(), nullptr);
        d = openDeck(1);
        ASSERT_NE(d, nullptr);
        // Two cards of one character and one of another, all shown.
        const std::vector<FairyCardInfo>& shown = d->getShownCards();
        for (size_t i = 0; i < shown.size() && !a; ++i)
            for (size_t j = i + 1; j < shown.size() && !a; ++j)
                if (shown[i].mivetId == shown[j].mivetId) {
                    a = shown[i].userFairyId;
                    b = shown[j].userFairyId;
                }
        for (const FairyCardInfo& c : shown)
            if (a && c.mivetId != d->findCard(a)->mivetId) {
                c3 = c.userFairyId;
                break;
            }
        ASSERT_TRUE(a && b && c3) << "the fixture's cards need two of one character";
    }
    bool shownInStrip(int id) const {
        const int e = entryOf(id);
        return e >= 0 && d->getListMenu(e)->isVisible();
    }
    std::string messageText() const {
        kite::Node* dim = room->getChildByTag(mivetRoom::CardDragLayer::kTagMessageDim);
        kite::Node* content = dim ? dim->getChildByTag(mivetRoom::CardDragLayer::kTagMessage) : nullptr;
        if (!content) return "<none>";
        for (kite::Node* c : content->getChildren())
            if (auto* l = dynamic_cast<kite::LabelTTF*>(c)) return l->getString();
        return "<no text>";
    }
    bool detailOpen() const { return room->getChildByTag(mivetRoom::CardDragLayer::kTagDetailDim) != nullptr; }
    bool decideEnabled() const { return d->getDecideButton() && d->getDecideButton()->isEnabled(); }

    mivetRoom::ArbeitDeck* d = nullptr;
    int a = 0, b = 0, c3 = 0;
};

TEST_F(JobDeck, EachTabShowsItsElementAndNoTabShowsMaterials) {
    const size_t owned = d->getAllCards().size();
    size_t perTab = 0;
    for (int tab = 0; tab <= 3; ++tab) {
        d->updateList(tab, 0);
        EXPECT_EQ(d->getTab(), tab);
        for (const FairyCardInfo& c : d->getShownCards()) {
            EXPECT_FALSE(UtilFunc::isSozaiCard(c)) << c.userFairyId;
            if (tab) { EXPECT_EQ(c.element + 1, tab) << c.userFairyId; }
        }
        EXPECT_EQ(d->getDeckScroll()->entryCount(), static_cast<int>(d->getShownCards().size()));
        if (tab) perTab += d->getShownCards().size();
    }
    d->updateList(0, 0);
    size_t materials = 0;
    for (const FairyCardInfo& c : d->getAllCards()) materials += UtilFunc::isSozaiCard(c);
    EXPECT_EQ(d->getShownCards().size(), owned - materials);
    EXPECT_EQ(perTab, owned - materials);
}

TEST_F(JobDeck, OneCardPerCharacterGreysTheOthersAndATapOnOneSaysWhy) {
    EXPECT_FALSE(decideEnabled());
    ASSERT_TRUE(d->changeFromListToDeck(0, entryOf(a)));
    EXPECT_EQ(d->getDeck(0), a);
    EXPECT_TRUE(decideEnabled());
    // The card in the slot left the strip; the strip closed ranks.
    EXPECT_FALSE(shownInStrip(a));
    EXPECT_FLOAT_EQ(d->getListItem(entryOf(c3))->getPositionY(), mivetRoom::DeckScrollView2::kEntryY);
    // Its character's other card: grey, labelled 1168, not to be picked up.
    kite::MenuItemSprite* other = d->getListItem(entryOf(b));
    EXPECT_TRUE(shownInStrip(b));
    EXPECT_EQ(other->getColor().r, 185);
    auto* label = dynamic_cast<kite::LabelTTF*>(other->getChildByTag(mivetRoom::CardDragLayer::kTagSameLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "同角色");
    EXPECT_FALSE(d->getListMenu(entryOf(b))->isEnabled());
    EXPECT_TRUE(d->getListMenu(entryOf(c3))->isEnabled());
    // Recording the same card again is refused.
    EXPECT_FALSE(d->MivetRoomDeck::changeFromListToDeck(1, entryOf(a)));
    // A long press on the grey card lifts nothing; a tap on it says why (1171), no detail.
    drag(entryPoint(entryOf(b)), slotPoint(1));
    EXPECT_EQ(d->getDeck(1), 0);
    // (that move scrolled the strip) The grey card brought to the middle, at rest.
    mivetRoom::DeckScrollView2* strip = d->getDeckScroll();
    const float x = d->getListItem(entryOf(b))->getPositionX();
    strip->setContentOffset({std::max(strip->minContainerOffset().x, std::min(0.0f, 144 - x)), 0});
    for (int i = 0; i < 60; ++i) step();
    tap(entryPoint(entryOf(b)));
    step();
    step();
    EXPECT_EQ(messageText(), "同一個角色的卡片\n不能一起去打工。");
    EXPECT_FALSE(detailOpen());
}

TEST_F(JobDeck, DropsFromTheStripFillReplaceOrChangeNothing) {
    dragToSlot(entryOf(a), 0);
    ASSERT_EQ(d->getDeck(0), a);
    EXPECT_FALSE(d->getFloatingMenu()->isVisible());
    // On a full slot: the new card takes it, the old one comes back to the strip.
    dragToSlot(entryOf(c3), 0);
    EXPECT_EQ(d->getDeck(0), c3);
    EXPECT_TRUE(shownInStrip(a));
    EXPECT_FALSE(shownInStrip(c3));
    // Outside the slots: nothing changes, the card shows again in the strip.
    const int e = entryOf(b);
    drag(entryPoint(e), {160, 420});
    EXPECT_EQ(d->getDeck(0), c3);
    EXPECT_EQ(d->getDeck(1), 0);
    EXPECT_EQ(d->getDeck(2), 0);
    EXPECT_TRUE(d->getListItem(e)->isVisible());
    EXPECT_FALSE(d->getFloatingMenu()->isVisible());
}

TEST_F(JobDeck, ASlotCardSwapsOntoAnotherSlotOrEmptiesItsSlotOffThem) {
    ASSERT_TRUE(d->changeFromListToDeck(0, entryOf(a)));
    ASSERT_TRUE(d->changeFromListToDeck(2, entryOf(c3)));
    drag(slotPoint(0), slotPoint(2), 1);
    EXPECT_EQ(d->getDeck(0), c3);
    EXPECT_EQ(d->getDeck(2), a);
    drag(slotPoint(2), slotPoint(1) + kite::Vec2(0, -150), 1);  // down into the strip, off every slot
    EXPECT_EQ(d->getDeck(2), 0);
    EXPECT_EQ(d->getDeck(0), c3);
    EXPECT_TRUE(shownInStrip(a));
    EXPECT_TRUE(decideEnabled());
    drag(slotPoint(0), {160, 420}, 1);
    EXPECT_EQ(d->getDeck(0), 0);
    EXPECT_FALSE(decideEnabled());
    // A tap on a slot with a card opens its detail.
    ASSERT_TRUE(d->changeFromListToDeck(1, entryOf(b)));
    tap(slotPoint(1));
    step();
    step();
    EXPECT_TRUE(detailOpen());
}

TEST_F(JobDeck, ALongPressNeedsSevenFramesAndSmallMovesStayATap) {
    const int e = entryOf(c3);
    // Moved after 6 frames: the strip scrolls, and no drag starts in that touch.
    drag(entryPoint(e), slotPoint(0), 5);
    EXPECT_EQ(d->getDeck(0), 0);
    EXPECT_FALSE(d->getFloatingMenu()->isVisible());
    EXPECT_TRUE(d->getListItem(e)->isVisible());
    d->getDeckScroll()->setContentOffset({0, 0});
    // Held 7 frames: the card goes.
    drag(entryPoint(e), slotPoint(0), 7);
    EXPECT_EQ(d->getDeck(0), c3);
    // A move of (+20, -20) sums to 0: still a tap, which opens the detail.
    const kite::Vec2 p = entryPoint(entryOf(a));
    touch(kite::TouchDispatcher::Began, p);
    step();
    touch(kite::TouchDispatcher::Moved, p + kite::Vec2(20, -20));
    step();
    EXPECT_FALSE(d->getDeckScroll()->isMovedTouch());
    touch(kite::TouchDispatcher::Ended, p + kite::Vec2(20, -20));
    step();
    step();
    EXPECT_TRUE(detailOpen());
}

}  // namespace

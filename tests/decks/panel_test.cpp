// The deck panel on a test scene with the fixture world's decks: swipes
// and their edges, taps (a card's detail with its place, an empty slot),
// drops in organize mode, the deck buttons, the clear, the cost colours
// and a confirm page's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DecksKit.h"
#include "Common/UtilFunc.h"
#include "Widgets/CardDetail.h"
#include "Widgets/DeckDragMenu.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/UserDeckView.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using kite::Vec2;

namespace {

// A slot's centre in organize mode (the confirm page sits `down` lower).
Vec2 slotAt(int slot, float down = 0) {
    return Vec2(60 + 60.0f * static_cast<float>(slot % 3), 350 - 61.0f * static_cast<float>(slot / 3) - down);
}
const Vec2 kBesideCards(160, 420);  // the leader skill's row: no slot

class PanelTest : public decks_test::DecksTest {
protected:
    UserDeckView* confirm(int deck) {
        UserDeckView* panel = buildPanel(0);
        panel->deckChangeSub(deck, false);
        testing_support::frames(1);
        takeSounds();
        return panel;
    }
    UserDeckView* organize(int deck) {
        UserDeckView* panel = buildPanel(0);
        panel->deckChangeSub(deck, false);
        panel->changeUI(1);
        panel->set3x3TouchEnable(false);
        panel->setDragFlag(true);
        testing_support::frames(1);
        takeSounds();
        return panel;
    }
    // Drags the card of a slot to `to` in organize mode, across then up or
    // down (a slot counts as moved by the signed sum of its two offsets, so
    // a straight diagonal down and right would never move it), then one frame.
    void dragSlot(int slot, const Vec2& to) {
        const Vec2 from = slotAt(slot), corner(to.x, from.y);
        touch(kite::TouchDispatcher::Began, from);
        for (int k = 1; k <= 10; ++k) touch(kite::TouchDispatcher::Moved, from + (corner - from) * (k / 10.0f));
        for (int k = 1; k <= 10; ++k) touch(kite::TouchDispatcher::Moved, corner + (to - corner) * (k / 10.0f));
        touch(kite::TouchDispatcher::Ended, to);
        testing_support::frames(1);
    }
    static int uid(UserDeckView* panel, int slot) { return panel->getCurrentDeckSub(slot).userFairyId; }
    static std::string labelText(UserDeckView* panel, int tag) {
        auto* l = dynamic_cast<kite::LabelTTF*>(panel->getDeckInfoLayer()->getChildByTag(tag));
        return l ? l->getString() : "(none)";
    }
};

TEST_F(PanelTest, SwipesTurnAfter160PointsOrAFlickAndStopAtTheFirstAndLastDeck) {
    const struct {
        int deck;
        float dx;
        int moves;
        int after;
    } cases[] = {
        {2, -159, 40, 2},  // slow: 3.975 points a move, no flick
        {2, -160, 40, 3},
        {2, 160, 40, 1},
        {2, -20, 4, 3},    // a flick of 5 points a move
        {2, 20, 4, 1},
        {0, 200, 40, 0},   // deck 0 does not go right
        {4, -200, 40, 4},  // deck 4 does not go left
        {0, -160, 40, 1},
        {4, 160, 40, 3},
    };
    for (const auto& c : cases) {
        UserDeckView* panel = confirm(c.deck);
        const float before = panel->getPage(c.deck)->getPositionX();
        touch(kite::TouchDispatcher::Began, kBesideCards);
        for (int k = 1; k <= c.moves; ++k)
            touch(kite::TouchDispatcher::Moved, kBesideCards + Vec2(c.dx * static_cast<float>(k) / c.moves, 0));
        if (c.after == c.deck && (c.deck == 0 || c.deck == 4) && c.dx * (c.deck == 0 ? 1 : -1) > 0) {
            EXPECT_EQ(panel->getPage(c.deck)->getPositionX(), before) << "a blocked drag moved deck " << c.deck;
            EXPECT_TRUE(panel->isEdgeBlocked());
        }
        touch(kite::TouchDispatcher::Ended, kBesideCards + Vec2(c.dx, 0));
        settle(panel);
        testing_support::frames(1);
        EXPECT_EQ(panel->getCurrentDeck(), c.after) << c.deck << " " << c.dx << "/" << c.moves;
        EXPECT_EQ(panel->getPage(c.after)->getPositionX(), 0);
        const std::vector<int> heard = takeSounds();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), UserDeckView::kSeSlide), c.after != c.deck ? 1 : 0);
        scene->removeChild(panel, true);
    }
}

TEST_F(PanelTest, ASlideBackInPlaceShowsThePageAndBothNeighbours) {
    UserDeckView* panel = confirm(2);
    drag(kBesideCards, kBesideCards + Vec2(-50, 0), 20);
    testing_support::frames(2);  // the slide's start, then its first step
    ASSERT_EQ(panel->getSlideState(), UserDeckView::SLIDE_MOVING);
    const bool shown[5] = {false, true, true, true, false};
    for (int d = 0; d < 5; ++d) EXPECT_EQ(panel->getPage(d)->isVisible(), shown[d]) << d;
    settle(panel);
    for (int d = 0; d < 5; ++d) EXPECT_TRUE(panel->getPage(d)->isVisible());
    EXPECT_EQ(panel->getPage(2)->getPositionX(), 0);
    EXPECT_EQ(panel->getPage(1)->getPositionX(), -320);
}

TEST_F(PanelTest, ATapOnACardOpensItsDetailWithItsPlaceAndOneOnAnEmptySlotIsReported) {
    const struct {
        int slot;
        const char* placeMark;  // the detail's place picture, or none
    } cases[] = {{1, "cmm_place_3.png"}, {4, "cmm_place_2.png"}, {7, "cmm_place_2.png"}, {3, nullptr}};
    // The panel where the scene keeps it in confirm mode.
    for (const auto& c : cases) {
        UserDeckView* panel = buildPanel(0, -82);
        panel->deckChangeSub(0, false);
        testing_support::frames(1);
        takeSounds();
        tap(slotAt(c.slot, 82));
        testing_support::frames(1);
        CardDetail* detail = panel->getCardDetail();
        ASSERT_NE(detail, nullptr) << c.slot;
        EXPECT_EQ(detail->getKind(), CardDetail::kCloseVoiceReinforce);  // confirm mode: with reinforce
        EXPECT_EQ(detail->getPosition(), Vec2(0, 82));                 // on the screen's origin
        auto* place = dynamic_cast<kite::Sprite*>(detail->getContent()->getChildByTag(CardDetail::kTagPlaceMark));
        if (c.placeMark) {
            ASSERT_NE(place, nullptr) << c.slot;
            EXPECT_NE(std::string(place->getTexture()->getKey()).find(c.placeMark), std::string::npos) << c.slot;
        } else {
            EXPECT_TRUE(!place || !place->isVisible()) << c.slot;
        }
        const std::vector<int> heard = takeSounds();
        EXPECT_NE(std::find(heard.begin(), heard.end(), UserDeckView::kSeDetail), heard.end());
        EXPECT_FALSE(panel->isTouchEnabled()) << "the detail holds the touches";
        panel->closeCardDetail();
        for (int i = 0; i < 40 && panel->getCardDetail(); ++i) testing_support::frames(1);
        EXPECT_EQ(panel->getCardDetail(), nullptr);
        EXPECT_TRUE(panel->isTouchEnabled()) << "given back";
        EXPECT_FALSE(panel->isSlotTapped());
        scene->removeChild(panel, true);
    }
    // Deck 1 holds slots 1, 4 and 7 only: a tap on slot 0 is an empty-slot tap.
    UserDeckView* panel = buildPanel(0, -82);
    panel->deckChangeSub(1, false);
    tap(slotAt(0, 82));
    testing_support::frames(1);
    EXPECT_TRUE(panel->isSlotTapped());
    EXPECT_EQ(panel->getCardDetail(), nullptr);
}

TEST_F(PanelTest, DropsSwapWithAnotherSlotGoBackOnTheirOwnAndLeaveTheDeckElsewhere) {
    UserDeckView* panel = organize(0);
    const UserDeck before = panel->getUserDeck();
    const int a = uid(panel, 0), b = uid(panel, 4), c = uid(panel, 3);
    DeckDragMenu* first = panel->getDeckMenu(0, 0);

    dragSlot(0, slotAt(4));  // onto a filled slot
    EXPECT_EQ(uid(panel, 0), b);
    EXPECT_EQ(uid(panel, 4), a);
    EXPECT_NE(panel->getDeckMenu(0, 0), first);  // the slot menus were made again
    EXPECT_EQ(panel->getDeckMenu(0, 4)->getUserDeckSub().userFairyId, a);
    EXPECT_EQ(takeSounds(), (std::vector<int>{DeckDragMenu::kPickSE, UserDeckView::kSeSwap}));
    EXPECT_FALSE(panel->isCardRemoved());

    dragSlot(4, slotAt(4) + Vec2(8, 6));  // a short drag on its own place
    EXPECT_EQ(uid(panel, 4), a);
    EXPECT_EQ(panel->getDeckMenu(0, 4)->getItemPos(DeckDragMenu::ITEM_TYPE_IMAGE), slotAt(4));
    EXPECT_EQ(takeSounds(), (std::vector<int>{DeckDragMenu::kPickSE, UserDeckView::kSeHome}));

    dragSlot(3, Vec2(300, 40));  // outside every slot
    EXPECT_EQ(uid(panel, 3), 0);
    EXPECT_EQ(panel->getCurrentDeckSub(3).element, 3);
    EXPECT_TRUE(panel->isCardRemoved());
    EXPECT_EQ(takeSounds(), (std::vector<int>{DeckDragMenu::kPickSE, UserDeckView::kSeRemove}));
    EXPECT_NE(c, 0);

    // An empty slot takes no touch: nothing is picked up or moved.
    dragSlot(3, slotAt(5));
    // A drag whose two offsets cancel out (down and right alike) never
    // counts as moved: the release opens the card's detail.
    drag(slotAt(4), slotAt(8), 10);
    testing_support::frames(1);
    EXPECT_NE(panel->getCardDetail(), nullptr);
    EXPECT_EQ(uid(panel, 8), before.slot(0, 8).userFairyId);
    EXPECT_EQ(uid(panel, 4), a);
    // The game state keeps its decks until the owner saves.
    EXPECT_EQ(gameData::getInstance()->getUserDeck()->slot(0, 3).userFairyId, c);
}

TEST_F(PanelTest, AReleaseWithoutAMoveOpensTheDetailOfAPlacedCardInOrganizeMode) {
    UserDeckView* panel = organize(0);
    tap(slotAt(1));
    testing_support::frames(1);
    ASSERT_NE(panel->getCardDetail(), nullptr);
    EXPECT_EQ(panel->getCardDetail()->getKind(), CardDetail::kCloseVoice);  // no reinforce while organizing
}

TEST_F(PanelTest, TheDeckButtonsAreLiveForCompleteDecksOnly) {
    UserDeckView* panel = confirm(3);
    for (int d = 0; d < 5; ++d) {
        const bool complete = UtilFunc::isEnableDeck(panel->getUserDeck(), d);
        for (int tag : {UserDeckView::kTagMainButton, UserDeckView::kTagAtkButton, UserDeckView::kTagDefButton}) {
            auto* b = dynamic_cast<SpriteButton*>(panel->getPage(d)->getChildByTag(tag));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getMenu()->isEnabled(), complete) << "deck " << d << " button " << tag;
        }
    }
    EXPECT_FALSE(UtilFunc::isEnableDeck(panel->getUserDeck(), 2));
    panel->setMainTab4();  // deck 3
    EXPECT_EQ(panel->getUserDeck().mainDeckIndex, 3);
    for (int d = 0; d < 5; ++d) EXPECT_EQ(panel->getPage(d)->getChildByTag(UserDeckView::kTagMainMark)->isVisible(), d == 3);
    panel->setDefTab3();  // deck 2 is incomplete: nothing changes
    EXPECT_EQ(panel->getUserDeck().defensiveDeckIndex, 3);
}

TEST_F(PanelTest, TheClearKeepsTheMiddleColumnAndWritesTheGameStateAtOnce) {
    UserDeckView* panel = organize(0);
    const UserDeck before = panel->getUserDeck();
    panel->clearDeck();
    const UserDeck& stored = *gameData::getInstance()->getUserDeck();
    for (int s = 0; s < 9; ++s) {
        const int expected = s % 3 == 1 ? before.slot(0, s).userFairyId : 0;
        EXPECT_EQ(stored.slot(0, s).userFairyId, expected) << s;
        EXPECT_EQ(uid(panel, s), expected) << s;
    }
    EXPECT_EQ(stored.slot(3, 0).userFairyId, before.slot(3, 0).userFairyId);
}

TEST_F(PanelTest, LineTotalsCountTheOvalBonusAndACostOverItsLimitIsRed) {
    UserDeckView* panel = confirm(0);
    // Deck 0: line 0 costs 2 + 4 + 5 = 11 of 14, line 1 3 + 9 + 6 = 18 of 13.
    EXPECT_EQ(labelText(panel, UserDeckView::kTagLineCost + 0), "11/14");
    EXPECT_EQ(labelText(panel, UserDeckView::kTagLineCost + 1), "18/13");
    auto* over = dynamic_cast<kite::LabelTTF*>(panel->getDeckInfoLayer()->getChildByTag(UserDeckView::kTagLineCost + 1));
    auto* within = dynamic_cast<kite::LabelTTF*>(panel->getDeckInfoLayer()->getChildByTag(UserDeckView::kTagLineCost + 0));
    EXPECT_EQ(over->getColor(), (kite::Color3B{255, 0, 0}));
    EXPECT_EQ(within->getColor(), (kite::Color3B{255, 255, 255}));
    gameData* gd = gameData::getInstance();
    for (int line = 0; line < 3; ++line) {
        // Both deck views count a card's HP with its ovals' bonus.
        EXPECT_EQ(panel->getLineInfo(line).hp, gd->getDeckLineHP(0, line)) << line;
        EXPECT_EQ(labelText(panel, UserDeckView::kTagLineHp + line), std::to_string(gd->getDeckLineHP(0, line)));
    }
    EXPECT_EQ(labelText(panel, UserDeckView::kTagDeckCost), "44/40");
}

TEST_F(PanelTest, AConfirmPageLooksAsDesigned) {
    UserDeckView* panel = buildPanel(0, -82);
    panel->deckChangeSub(0, false);
    testing_support::frames(2);
    kite::Rasterizer::View view;
    view.width = 160;
    view.height = 240;
    EXPECT_TRUE(testing_support::matchesGolden("decks_confirm_page", view, {8, 40}));
}

}  // namespace

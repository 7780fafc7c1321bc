// The deck screens' decisions without the engine: the panel's page places,
// swipes and drops, the auto deck and the clear; the deck list the scene
// posts, its save button and filters; the rarity marks and my page's line
// marks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Scene/DeckOrganizeRules.h"
#include "Widgets/MypageDeckView.h"
#include "Widgets/RarityLimitBreak.h"
#include "Widgets/UserDeckRules.h"

namespace {

// ---------------------------------------------------------------- the panel

TEST(DeckPanelRules, PagesSitAroundTheShownDeckWithItsLeftNeighbourAtMinus320) {
    EXPECT_EQ(UserDeckRules::previousDeck(0), 4);  // not -1
    EXPECT_EQ(UserDeckRules::previousDeck(3), 2);
    // Each array is indexed by deck and holds that page's x, with pages 320 apart. Counting up
    // from the shown deck and wrapping after 4, the first four pages get 0, 320, 640 and 960, and
    // the fifth, which is previousDeck, gets -320. With deck 2 shown, decks 2, 3, 4 and 0 take 0
    // to 960 and deck 1 takes -320.
    EXPECT_EQ(UserDeckRules::pagePositions(0), (std::array<float, 5>{0, 320, 640, 960, -320}));
    EXPECT_EQ(UserDeckRules::pagePositions(4), (std::array<float, 5>{320, 640, 960, -320, 0}));
    EXPECT_EQ(UserDeckRules::pagePositions(2), (std::array<float, 5>{960, -320, 0, 320, 640}));
    // A slide shows where it goes from and to; one back in place both neighbours too.
    EXPECT_EQ(UserDeckRules::pagesShownInSlide(0, 1), (std::array<bool, 5>{true, true, false, false, false}));
    // Equal arguments mean a slide back in place. The neighbours wrap as previousDeck does, so
    // deck 0 shows deck 4 on its left.
    EXPECT_EQ(UserDeckRules::pagesShownInSlide(0, 0), (std::array<bool, 5>{true, true, false, false, true}));
    EXPECT_EQ(UserDeckRules::pagesShownInSlide(3, 3), (std::array<bool, 5>{false, false, true, true, true}));
}

// The two edges treat a drag of exactly 0 differently: deck 0 is blocked for every d tried from 0
// up, deck 4 only once d falls below 0. The middle deck is free both ways, even at 200 points.
TEST(DeckPanelRules, TheFirstAndLastDeckBlockDragsPastTheirEdge) {
    const struct {
        int deck;
        float d;
        bool blocked;
    } cases[] = {{0, 0, true}, {0, 40, true}, {0, -1, false}, {4, -0.5f, true}, {4, 0, false},
                 {4, 50, false}, {2, 200, false}, {2, -200, false}};
    for (const auto& c : cases)
        EXPECT_EQ(UserDeckRules::isEdgeBlocked(c.deck, c.d), c.blocked) << c.deck << " " << c.d;
}

// A negative d is a drag to the left and leads to the next deck, so from deck 2 it aims at 3 and a
// positive one at 1. Both thresholds include their own value: 160 points in total, or a last move
// of 5 in the drag's direction. A start on a card suppresses the slide, even at -200, unless the
// release is a flick.
TEST(DeckPanelRules, AReleaseTurnsThePageAfter160PointsOrAFlickElseSlidesBack) {
    const struct {
        float d, lastMove;
        bool onCard;
        bool slide;
        int target;
    } cases[] = {
        {-159, -3, false, true, 2},  {-160, -3, false, true, 3},  {159, 3, false, true, 2},
        {160, 3, false, true, 1},    {-20, -5, false, true, 3},   {20, 5, false, true, 1},
        {-20, -4.9f, false, true, 2},  // slower than a flick
        {-20, 6, false, true, 2},    // the last move against the drag: no flick target
        {0, 0, true, false, 2},      // a tap on a card: the detail only
        {-200, -3, true, false, 2},  // still on the card (it never moved 5 points)
        {-10, -6, true, true, 3},    // a flick turns the page wherever it began
        {0, 0, false, true, 2},      // a tap beside the cards: slides back in place
    };
    for (const auto& c : cases) {
        // Deck 2 is used because it has a neighbour on both sides, so no edge can hide a wrong
        // target. The target has no meaning without a slide, which is why it is compared only when
        // r.slide is set.
        const UserDeckRules::Release r = UserDeckRules::release(2, c.d, c.lastMove, c.onCard);
        EXPECT_EQ(r.slide, c.slide) << c.d << " " << c.lastMove << " " << c.onCard;
        if (r.slide) { EXPECT_EQ(r.target, c.target) << c.d << " " << c.lastMove; }
    }
    // No wrapping: the target stays in 0 to 4.
    EXPECT_EQ(UserDeckRules::release(0, 300, 8, false).target, 0);
    // Distance and flick both ask for a turn here, yet the last deck keeps itself as target.
    // pagePositions goes round from deck 4 to deck 0, but a release must not.
    EXPECT_EQ(UserDeckRules::release(4, -300, -8, false).target, 4);
}

// Only the middle column carries marks: slot 1, the deck leader, has place 3, and slots 4 and 7,
// the other line leaders, have place 2. Place 0 means no mark.
TEST(DeckPanelRules, TheDeckLeaderAndTheLineLeadersCarryTheirPlaceMarks) {
    const int places[9] = {0, 3, 0, 0, 2, 0, 0, 2, 0};
    for (int s = 0; s < 9; ++s) EXPECT_EQ(UserDeckRules::placeOf(s), places[s]) << s;
}

TEST(DeckPanelRules, ADropSwapsWithTheFirstOtherSlotElseGoesHomeElseLeavesTheDeck) {
    std::array<kite::Rect, 9> boxes;
    // Boxes are 40 by 40 with their lower left corner given, so slot 0 spans 40 to 80 across and
    // 330 to 370 up, centred on (60, 350). Columns are 60 apart and rows 61, which leaves gaps of
    // 20 and 21 points that belong to no slot.
    for (int s = 0; s < 9; ++s) boxes[s] = kite::Rect(40 + 60.0f * (s % 3), 330 - 61.0f * (s / 3), 40, 40);
    // The slot number is set only for a swap and is -1 for the other kinds. The point (120, 289)
    // is the centre of column 1, row 1, hence slot 4.
    const struct {
        int own;
        kite::Vec2 at;
        UserDeckRules::DropKind kind;
        int other;
    } cases[] = {
        {0, {60, 350}, UserDeckRules::DROP_HOME, -1},     // its own place
        {0, {120, 289}, UserDeckRules::DROP_SWAP, 4},     // a filled or empty other slot
        {8, {60, 350}, UserDeckRules::DROP_SWAP, 0},
        {4, {300, 40}, UserDeckRules::DROP_REMOVE, -1},   // outside every slot
        {4, {-1000, 1e6f}, UserDeckRules::DROP_REMOVE, -1},
    };
    for (const auto& c : cases) {
        const UserDeckRules::Drop d = UserDeckRules::dropOf(c.own, c.at, boxes);
        EXPECT_EQ(d.kind, c.kind) << c.own << " (" << c.at.x << ", " << c.at.y << ")";
        EXPECT_EQ(d.slot, c.other);
    }
    // Where two boxes overlap the other slot wins over its own place.
    boxes[1] = boxes[0];
    // With box 1 laid over box 0, the point is inside both. If a card's own slot were tested
    // first, this drop would count as going home and no swap could happen.
    EXPECT_EQ(UserDeckRules::dropOf(0, {60, 350}, boxes).slot, 1);
}

// Builds a card whose copied fields can be traced back to its id: fairyId is 100 + uid, level is
// uid and element is uid % 3. Attack takes what hp leaves, so the two add up to total even when it
// is odd.
FairyCardInfo card(int uid, int cost, int total, bool material = false) {
    FairyCardInfo c;
    c.userFairyId = uid;
    c.fairyId = 100 + uid;
    c.cost = cost;
    c.hp = total / 2;
    c.attack = total - total / 2;
    c.element = uid % 3;
    c.level = uid;
    c.sozaiCard = material;
    return c;
}

// The strongest unused card that still fits goes into each position, column by column: slots 1, 4,
// 7, then 0, 3, 6, then 2, 5, 8. With limits 11, 11, 10 the leaders A, B and C leave 3, 4 and 4. D
// (3) then goes to slot 0, E (2) to slot 3 and F (1) to slot 6. Slot 2 has nothing left, G (2)
// fits the 2 left for slot 5, and no card remains for slot 8.
TEST(DeckPanelRules, TheAutoDeckFillsTheLeadersFirstWithinEachLinesLimit) {
    // A cost 12 card sorts first and never fits; F is a material (used too).
    const std::vector<FairyCardInfo> cards = {card(7, 2, 3000),  card(1, 8, 9000),  card(2, 7, 8000),
                                              card(8, 12, 10000), card(3, 6, 7000), card(4, 3, 6000),
                                              card(5, 2, 5000),  card(6, 1, 4000, true)};
    // The letters stand for user card ids, in no order of strength. From strongest to weakest the
    // cards that can fit are A, B, C, D, E, F, G, with costs 8, 7, 6, 3, 2, 1, 2.
    const int E = 5, A = 1, D = 4, B = 2, F = 6, C = 3, G = 7;
    const struct {
        int maxLineCost;
        std::array<int, 3> limits;
        std::array<int, 9> uids;
    } cases[] = {
        {30, {10, 10, 10}, {E, A, 0, D, B, 0, F, C, G}},
        {31, {11, 10, 10}, {D, A, 0, E, B, 0, F, C, G}},
        {32, {11, 11, 10}, {D, A, 0, E, B, G, F, C, 0}},
    };
    for (const auto& c : cases) {
        // Get_LineCost takes the total from the profile in the shared game state, so it has to be
        // set before the limits are read.
        gameData::getInstance()->userProfile.maxLineCost = c.maxLineCost;
        std::array<int, 3> limits{};
        for (int l = 0; l < 3; ++l) limits[l] = UtilFunc::Get_LineCost(l);
        EXPECT_EQ(limits, c.limits) << c.maxLineCost;
        const std::array<UserDeckSub, 9> deck = UserDeckRules::autoDeck(cards, limits);
        for (int s = 0; s < 9; ++s) {
            EXPECT_EQ(deck[s].userFairyId, c.uids[s]) << c.maxLineCost << " slot " << s;
            if (c.uids[s] == 0) {
                // A position nothing fits stays all 0, its element too.
                EXPECT_EQ(deck[s].element, 0);
                EXPECT_EQ(deck[s].fairyId, 0);
            } else {
                EXPECT_EQ(deck[s].fairyId, 100 + c.uids[s]);
                EXPECT_EQ(deck[s].level, c.uids[s]);
            }
        }
    }
    // Drops the shared game state, so that the maxLineCost set above does not reach a later test.
    gameData::deleteInstance();
}

// Card 3 takes slot 1 at cost 5. Adding INT32_MAX to that 5 in 32 bits would overflow, typically
// to a negative sum that passes as within 10, and card 1 would land in slot 0. The oversized cards
// must be passed over without stopping the search, or card 3 would not be reached.
TEST(DeckPanelRules, AnAutoDeckOfHugeCostsDoesNotWrapIntoAFit) {
    const std::vector<FairyCardInfo> cards = {card(1, INT32_MAX, 900), card(2, INT32_MAX, 800), card(3, 5, 100)};
    const std::array<UserDeckSub, 9> deck = UserDeckRules::autoDeck(cards, {10, 10, 10});
    EXPECT_EQ(deck[1].userFairyId, 3);
    for (int s : {0, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(deck[s].userFairyId, 0) << s;
}

TEST(DeckPanelRules, TheClearKeepsTheMiddleColumn) {
    UserDeck decks;
    // Slots 0 to 8 of deck 2 get ids 10 to 18, so after the clear just 11, 14 and 17 may remain.
    // Deck 1 gets a card in a side slot, where a clear of the wrong deck would remove it.
    for (int s = 0; s < 9; ++s) decks.slot(2, s) = UserDeckRules::slotOf(card(10 + s, 1, 100));
    decks.slot(1, 0) = UserDeckRules::slotOf(card(99, 1, 100));
    UserDeckRules::clearSides(decks, 2);
    for (int s = 0; s < 9; ++s) {
        if (s % 3 == 1) {
            EXPECT_EQ(decks.slot(2, s).userFairyId, 10 + s);
        } else {
            EXPECT_EQ(decks.slot(2, s).userFairyId, 0);
            // A cleared slot has element 3, unlike a position the auto deck could not fill, which
            // has element 0. Code that looks for an empty slot should therefore go by the user
            // card id.
            EXPECT_EQ(decks.slot(2, s).element, 3);  // no element
        }
    }
    EXPECT_EQ(decks.slot(1, 0).userFairyId, 99);  // other decks untouched
}

// ---------------------------------------------------------------- the scene

UserDeck postedDecks() {
    UserDeck decks;
    for (int d = 0; d < 5; ++d)
        for (int s = 0; s < 9; ++s) decks.slot(d, s) = UserDeckRules::emptySlot();
    // Slots 1, 4 and 7 are enough for a complete deck: deck 2 has no others. Ids run from 11 in
    // deck 0 and from 31 in deck 2, so a card in the posted text shows which deck it came from.
    const int deck0[] = {0, 1, 4, 7}, deck2[] = {1, 4, 7};
    int id = 11;
    for (int s : deck0) decks.slot(0, s).userFairyId = id++;
    decks.slot(1, 1).userFairyId = 21;  // incomplete
    id = 31;
    for (int s : deck2) decks.slot(2, s).userFairyId = id++;
    decks.mainDeckIndex = 2;
    decks.offensiveDeckIndex = 0;
    decks.defensiveDeckIndex = 1;  // incomplete: left out, so unmarked
    return decks;
}

// The whole text is compared, so key order, spacing and 0 or 1 in place of false or true all
// count. Empty slots are left out. position is the slot and sort_order the deck's own number, not
// its place in the list: deck 2 comes second but keeps 2.
TEST(DeckOrganizeRules, TheDeckListHoldsTheCompleteDecksWithIntegerFlagsInKeyOrder) {
    const std::string deck0 =
        "{\"deck_user_fairies\":[{\"position\":0,\"user_fairy_id\":11},{\"position\":1,\"user_fairy_id\":12},"
        "{\"position\":4,\"user_fairy_id\":13},{\"position\":7,\"user_fairy_id\":14}],"
        "\"defensive\":0,\"main\":0,\"offensive\":1,\"sort_order\":0}";
    const std::string deck2 =
        "{\"deck_user_fairies\":[{\"position\":1,\"user_fairy_id\":31},{\"position\":4,\"user_fairy_id\":32},"
        "{\"position\":7,\"user_fairy_id\":33}],\"defensive\":0,\"main\":1,\"offensive\":0,\"sort_order\":2}";
    const UserDeck decks = postedDecks();
    // A deck argument of -1 takes every complete deck, and 0 to 4 that deck alone. Completeness is
    // checked in both cases.
    EXPECT_EQ(DeckOrganizeRules::createDeckJson(decks, -1, DeckOrganizeRules::MODE_SAVE),
              "{\"decks\":[" + deck0 + "," + deck2 + "],\"mode\":1}");
    EXPECT_EQ(DeckOrganizeRules::createDeckJson(decks, 2, DeckOrganizeRules::MODE_AUTO),
              "{\"decks\":[" + deck2 + "],\"mode\":2}");
    EXPECT_EQ(DeckOrganizeRules::createDeckJson(decks, -1, DeckOrganizeRules::MODE_LEAVE),
              "{\"decks\":[" + deck0 + "," + deck2 + "],\"mode\":0}");
    // An auto deck that came out incomplete sends no deck.
    EXPECT_EQ(DeckOrganizeRules::createDeckJson(decks, 1, DeckOrganizeRules::MODE_AUTO), "{\"decks\":[],\"mode\":2}");
}

TEST(DeckOrganizeRules, TheSaveButtonWantsNoLiftedCardACompleteDeckAndLinesWithinTheirLimits) {
    const UserDeck decks = postedDecks();
    const std::array<int, 3> limits = {14, 13, 13};
    const struct {
        bool lock;
        int deck;
        std::array<int, 3> costs;
        bool live;
    } cases[] = {
        {false, 0, {14, 13, 13}, true},   // every line at its limit
        {true, 0, {1, 1, 1}, false},      // a card is lifted
        {false, 1, {1, 1, 1}, false},     // incomplete
        {false, 0, {15, 13, 13}, false},  // line 0 one over
        {false, 2, {0, 0, 14}, false},    // line 2 one over
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeckOrganizeRules::saveButtonCheckSub(c.lock, decks, c.deck, c.costs, limits), c.live)
            << c.deck << " " << c.lock;
}

// The tab order is not the element order: tab 2 stands for element 2 and tab 3 for element 1. Tab
// 0 and the out of range tab 4 both give element -1, and only the highlight box, 20 against -1,
// tells them apart.
TEST(DeckOrganizeRules, TabsShowTheirElementAndTheListHidesTheShownDecksCardsOnly) {
    const int elements[] = {-1, 0, 2, 1, -1};
    const int boxes[] = {20, 19, 17, 18, -1};
    for (int tab = 0; tab < 5; ++tab) {
        EXPECT_EQ(DeckOrganizeRules::elementOfTab(tab), elements[tab]) << tab;
        EXPECT_EQ(DeckOrganizeRules::highlightBoxOfTab(tab), boxes[tab]) << tab;
    }
    const UserDeck decks = postedDecks();
    // Id 12 sits in slot 1 of deck 0 and 12 % 3 gives element 0, so it passes tabs 0 and 1 but not
    // tab 3. Id 40 is in no deck and has element 1, which is tab 3. Id 0 is no card at all and
    // stays hidden even under the tab for all.
    FairyCardInfo inDeck0 = card(12, 1, 1);  // element 0
    FairyCardInfo free = card(40, 1, 1);     // element 1
    FairyCardInfo none = card(0, 1, 1);
    EXPECT_FALSE(DeckOrganizeRules::listShows(inDeck0, 0, decks, 0));
    EXPECT_TRUE(DeckOrganizeRules::listShows(inDeck0, 0, decks, 2));  // another deck may hold it too
    EXPECT_TRUE(DeckOrganizeRules::listShows(inDeck0, 1, decks, 2));
    EXPECT_FALSE(DeckOrganizeRules::listShows(inDeck0, 3, decks, 2));
    EXPECT_TRUE(DeckOrganizeRules::listShows(free, 3, decks, 0));
    EXPECT_FALSE(DeckOrganizeRules::listShows(none, 0, decks, 0));
}

// ---------------------------------------------------------------- marks

TEST(RarityLimitBreak, MarksNeedRarityThreeAMaximumAndOneBreak) {
    const struct {
        int rarity, breaks, maximum;
        const char* name;
        int plus;
        bool max;
    } cases[] = {
        {0, 0, 0, "", 0, false},    {2, 2, 2, "HN", 0, false},  {3, 0, 4, "R", 0, false},
        {3, 1, 4, "R", 1, false},   {5, 3, 4, "SR", 3, false},  {7, 4, 4, "UR", 0, true},
        {8, 5, 4, "SUR", 0, true},  {6, 1, 0, "SSR", 0, false}, {10, 5, 5, "SFR", 0, true},
        {11, 1, 4, "", 1, false},
    };
    for (const auto& c : cases) {
        const RarityLimitBreak::Marks m = RarityLimitBreak::marksOf(c.rarity, c.breaks, c.maximum);
        EXPECT_EQ(m.name, c.name) << c.rarity;
        EXPECT_EQ(m.plus, c.plus) << c.rarity << " " << c.breaks << "/" << c.maximum;
        EXPECT_EQ(m.max, c.max) << c.rarity << " " << c.breaks << "/" << c.maximum;
    }
}

// Elements 0 to 2 are their own mark and anything else gives -1. The id must be checked as well as
// the element, because a stored element of 0 alone cannot tell an empty slot from a real card.
TEST(MypageDeckView, ALineShowsTheMarkOfItsMiddleCardsStoredElement) {
    const struct {
        int uid, element, mark;
    } cases[] = {{5, 0, 0}, {5, 1, 1}, {5, 2, 2}, {5, 3, -1}, {5, -1, -1},
                 {0, 0, -1},  // an empty middle slot: the reader stores element 0 there
                 {-1, 2, -1}};
    for (const auto& c : cases) EXPECT_EQ(MypageDeckView::lineMark(c.uid, c.element), c.mark) << c.uid << " " << c.element;
}

}  // namespace

// The deck panel's decisions, apart from its nodes: where the five pages
// sit, what a swipe's release does, where a dragged card lands, the auto
// deck, the clear, and a card's place mark. UserDeckView and the deck
// organize scene call them; tests call them without the engine.
//
//   std::array<float, 5> x = UserDeckRules::pagePositions(current);   // page d at x[d]
//   UserDeckRules::Release r = UserDeckRules::release(current, d, lastDelta, beganOnCard);
//   if (r.slide) ... slide to r.target (SE 18 when it differs from current)
//   UserDeckRules::Drop drop = UserDeckRules::dropOf(slot, imageAt, hitBoxes);
//   std::array<UserDeckSub, 9> deck = UserDeckRules::autoDeck(gd->ownedCards, limits);
//
// Decks are 0 to 4 side by side without wrapping: deck 0 does not go right
// (a drag of d >= 0 points is blocked there), deck 4 not left (d < 0). A
// release changes the deck after a flick (a last move of 5 points or more
// in the drag's direction) or, when the touch did not start on a card, a
// slow drag of 160 points; a release that changes nothing slides the pages
// back. Positions are design points. Pure functions; any thread.
#pragma once
#include <array>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/UserDeck.h"
#include "Common/UserDeckSub.h"
#include "engine/Types.h"

class UserDeckRules {
public:
    static constexpr float kPageWidth = 320.0f;
    static constexpr float kFlickMove = 5.0f;    // a last move this long is a flick
    static constexpr float kSwipedMove = 5.0f;   // a drag this long is no tap
    static constexpr float kDragTurn = 160.0f;   // a slow drag this long turns the page
    static constexpr float kDirectionMin = 0.1f;
    static constexpr int kSlideFrames = 10;
    static constexpr int kNoElement = 3;

    // The card detail panel's place marks (UserDeckView::DeckPlace).
    enum Place { PLACE_NONE = 0, PLACE_LINE_LEADER = 2, PLACE_DECK_LEADER = 3 };

    // The page left of deck c: (c + 4) % 5 (c - 1 would be -1 for deck 0).
    static int previousDeck(int c) { return (c + UserDeck::kDecks - 1) % UserDeck::kDecks; }
    // x of page d at rest around the centre deck c: (c + k) % 5 at 320 k for
    // k = 0 to 4, then the page left of c at -320.
    static std::array<float, UserDeck::kDecks> pagePositions(int centre);
    // A drag of d points from the touch start on deck current moves nothing.
    static bool isEdgeBlocked(int current, float d);
    // The pages a slide from current to target shows (the rest are hidden
    // while it runs): both, or for a slide back in place the page and its
    // two neighbours.
    static std::array<bool, UserDeck::kDecks> pagesShownInSlide(int current, int target);

    struct Release {
        bool slide = false;  // the pages slide (to target, possibly back in place)
        int target = 0;      // 0 to 4
    };
    // d: the drag since the touch start; lastDelta: the last move's x;
    // beganOnCard: the touch still counts as on a card (it never moved 5 points).
    static Release release(int current, float d, float lastDelta, bool beganOnCard);

    // Place 3 for slot 1 (the deck's leader), 2 for slots 4 and 7, else 0.
    static int placeOf(int slot);

    // A slot filled from an owned card: master id, element, level, ovals,
    // user card id.
    static UserDeckSub slotOf(const FairyCardInfo& card);
    // An emptied slot: ids, level and ovals 0, element 3 (no element).
    static UserDeckSub emptySlot();
    // Every field 0: what the auto deck leaves where nothing fits.
    static UserDeckSub zeroSlot();

    // Where a dragged card's picture lands, given where it is (menu space)
    // and the nine slots' hit boxes: the first other slot holding the point
    // swaps with it; else its own box takes it back; else it leaves the deck.
    enum DropKind { DROP_SWAP, DROP_HOME, DROP_REMOVE };
    struct Drop {
        DropKind kind = DROP_REMOVE;
        int slot = -1;  // the other slot of a swap
    };
    static Drop dropOf(int own, const kite::Vec2& at, const std::array<kite::Rect, UserDeck::kSlots>& hitBoxes);

    // The auto deck from the given cards (all of them, materials too): the
    // cards by HP + attack, highest first (ties in no fixed order); then
    // for positions 1, 4, 7, 0, 3, 6, 2, 5, 8 the first unused card whose
    // cost still fits its line's limit. A position nothing fits stays all 0.
    static std::array<UserDeckSub, UserDeck::kSlots> autoDeck(std::vector<FairyCardInfo> cards,
                                                              const std::array<int, UserDeck::kLines>& limits);
    static const std::array<int, UserDeck::kSlots>& autoDeckOrder();

    // Columns 0 and 2 of every line of the deck emptied; the middle column
    // keeps its cards.
    static void clearSides(UserDeck& decks, int deck);
};

/*
 * Works out the deck panel's decisions from plain values, with no state kept between calls and no
 * nodes touched. The first methods deal with the pages: resting positions, blocked edges, what a
 * slide shows and where a release leads. The others fill, empty and place slots, where a slot is
 * line x 3 + column. Given cards and line limits, autoDeck ranks the cards and then fills the
 * positions greedily.
 */
#include "Widgets/UserDeckRules.h"

#include <algorithm>
#include <cmath>

#include "Common/UtilFunc.h"

std::array<float, UserDeck::kDecks> UserDeckRules::pagePositions(int centre) {
    std::array<float, UserDeck::kDecks> x{};
    // In C++ -1 % 5 is -1, so 5 is added before the second remainder: a centre of -1 becomes deck
    // 4.
    const int c = ((centre % UserDeck::kDecks) + UserDeck::kDecks) % UserDeck::kDecks;
    for (int k = 0; k < UserDeck::kDecks; ++k) x[static_cast<size_t>((c + k) % UserDeck::kDecks)] = kPageWidth * k;
    // This must follow the loop, which gave the same page 320 x 4 = 1280: around deck 0, deck 4
    // moves from 1280 to -320.
    x[static_cast<size_t>(previousDeck(c))] = -kPageWidth;
    return x;
}

bool UserDeckRules::isEdgeBlocked(int current, float d) {
    return (current == UserDeck::kDecks - 1 && d < 0) || (current == 0 && d >= 0);
}

std::array<bool, UserDeck::kDecks> UserDeckRules::pagesShownInSlide(int current, int target) {
    std::array<bool, UserDeck::kDecks> shown{};
    auto show = [&shown](int deck) { shown[static_cast<size_t>((deck % UserDeck::kDecks + UserDeck::kDecks) % UserDeck::kDecks)] = true; };
    show(current);
    if (target == current) {
        show(current + 1);
        show(current - 1);
    } else {
        show(target);
    }
    return shown;
}

UserDeckRules::Release UserDeckRules::release(int current, float d, float lastDelta, bool beganOnCard) {
    Release r;
    int target = current;
    // A quick last move decides alone, however short the drag. If it runs against the drag, as
    // with d = 200 and a last move of -8, neither test holds and the page slides back, since
    // kDragTurn is not consulted.
    if (std::fabs(lastDelta) >= kFlickMove) {
        if (d >= kDirectionMin && lastDelta >= kDirectionMin) target = current - 1;
        else if (d <= -kDirectionMin && lastDelta <= -kDirectionMin) target = current + 1;
    } else if (beganOnCard) {
        return r;  // a tap on a card: the detail is all it does
    } else if (d >= kDragTurn) {
        target = current - 1;
    } else if (d <= -kDragTurn) {
        target = current + 1;
    }
    r.slide = true;
    // From deck 4 a turn to the left asks for 5 and is held at 4, which becomes a slide back in
    // place.
    r.target = std::min(std::max(target, 0), UserDeck::kDecks - 1);
    return r;
}

int UserDeckRules::placeOf(int slot) {
    if (slot == 1) return PLACE_DECK_LEADER;
    if (slot == 4 || slot == 7) return PLACE_LINE_LEADER;
    return PLACE_NONE;
}

UserDeckSub UserDeckRules::slotOf(const FairyCardInfo& card) {
    UserDeckSub s;
    s.fairyId = card.fairyId;
    s.element = card.element;
    s.level = card.level;
    for (int i = 0; i < 4; ++i) s.ovalIds[i] = card.ovalIds[i];
    s.userFairyId = card.userFairyId;
    return s;
}

UserDeckSub UserDeckRules::zeroSlot() {
    UserDeckSub s;
    s.fairyId = s.element = s.level = s.userFairyId = 0;
    for (int& o : s.ovalIds) o = 0;
    return s;
}

UserDeckSub UserDeckRules::emptySlot() {
    UserDeckSub s = zeroSlot();
    s.element = kNoElement;
    return s;
}

UserDeckRules::Drop UserDeckRules::dropOf(int own, const kite::Vec2& at,
                                          const std::array<kite::Rect, UserDeck::kSlots>& hitBoxes) {
    Drop d;
    for (int i = 0; i < UserDeck::kSlots; ++i) {
        // The card's own box is skipped here and tested last, so a point in both its own and
        // another box counts as a swap.
        if (i == own || !hitBoxes[static_cast<size_t>(i)].containsPoint(at)) continue;
        d.kind = DROP_SWAP;
        d.slot = i;
        return d;
    }
    if (UserDeck::validSlot(own) && hitBoxes[static_cast<size_t>(own)].containsPoint(at)) d.kind = DROP_HOME;
    return d;
}

const std::array<int, UserDeck::kSlots>& UserDeckRules::autoDeckOrder() {
    static const std::array<int, UserDeck::kSlots> order = {1, 4, 7, 0, 3, 6, 2, 5, 8};
    return order;
}

std::array<UserDeckSub, UserDeck::kSlots> UserDeckRules::autoDeck(std::vector<FairyCardInfo> cards,
                                                                  const std::array<int, UserDeck::kLines>& limits) {
    std::sort(cards.begin(), cards.end(), UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_TOTAL_ABILITY_BIG));
    std::array<UserDeckSub, UserDeck::kSlots> deck;
    deck.fill(zeroSlot());
    // Costs summed in 64 bits: a server's huge cost must not wrap into a fit.
    std::array<int64_t, UserDeck::kLines> totals{};
    std::vector<bool> used(cards.size(), false);
    for (int position : autoDeckOrder()) {
        const size_t line = static_cast<size_t>(position / UserDeck::kColumns);
        for (size_t i = 0; i < cards.size(); ++i) {
            if (used[i]) continue;
            // The cost is added on trial and taken back if it does not fit: with 7 used of 10, a
            // cost of 4 makes 11 and returns to 7, then a later card of cost 3 fits.
            totals[line] += cards[i].cost;
            if (totals[line] <= limits[line]) {
                deck[static_cast<size_t>(position)] = slotOf(cards[i]);
                used[i] = true;
                break;
            }
            totals[line] -= cards[i].cost;
        }
    }
    return deck;
}

void UserDeckRules::clearSides(UserDeck& decks, int deck) {
    if (!UserDeck::validDeck(deck)) return;
    for (int line = 0; line < UserDeck::kLines; ++line)
        for (int column : {0, 2}) decks.decks[deck][line][column] = emptySlot();
}

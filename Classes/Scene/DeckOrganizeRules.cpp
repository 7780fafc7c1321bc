/*
 * Turns deck data into the save request's JSON and answers the organize screen's yes-or-no
 * questions without touching any node. The functions keep no state and work only on their
 * arguments. Deck completeness is left to UtilFunc::isEnableDeck(), which both the JSON and the
 * save button rely on, and listShows() combines the tab's element with deckHolds().
 */
#include "Scene/DeckOrganizeRules.h"

#include "Common/JSON.h"
#include "Common/UtilFunc.h"

std::string DeckOrganizeRules::createDeckJson(const UserDeck& decks, int deck, int mode) {
    picojson::array list;
    const int first = deck == kAllDecks ? 0 : deck;
    const int last = deck == kAllDecks ? UserDeck::kDecks - 1 : deck;
    for (int d = first; d <= last; ++d) {
        // Incomplete decks are left out even when asked for by index, so an invalid or incomplete
        // single deck gives an empty "decks" list.
        if (!UserDeck::validDeck(d) || !UtilFunc::isEnableDeck(decks, d)) continue;
        picojson::array slots;
        for (int s = 0; s < UserDeck::kSlots; ++s) {
            const UserDeckSub& slot = decks.slot(d, s);
            if (!UtilFunc::isEnableDeckSub(slot)) continue;
            picojson::object entry;
            JSON::setObject(entry, "position", s);
            JSON::setObject(entry, "user_fairy_id", static_cast<int>(slot.userFairyId));
            JSON::setArray(slots, entry);
        }
        picojson::object o;
        JSON::setObject(o, "sort_order", d);
        JSON::setObject(o, "main", decks.mainDeckIndex == d ? 1 : 0);
        JSON::setObject(o, "offensive", decks.offensiveDeckIndex == d ? 1 : 0);
        JSON::setObject(o, "defensive", decks.defensiveDeckIndex == d ? 1 : 0);
        JSON::setObject(o, "deck_user_fairies", slots);
        JSON::setArray(list, o);
    }
    picojson::object body;
    JSON::setObject(body, "decks", list);
    JSON::setObject(body, "mode", mode);
    return JSON::serialize(body);
}

bool DeckOrganizeRules::saveButtonCheckSub(bool dragLock, const UserDeck& decks, int deck,
                                           const std::array<int, UserDeck::kLines>& lineCosts,
                                           const std::array<int, UserDeck::kLines>& limits) {
    if (dragLock || !UtilFunc::isEnableDeck(decks, deck)) return false;
    // A line that costs exactly its limit still passes.
    for (int line = 0; line < UserDeck::kLines; ++line)
        if (lineCosts[static_cast<size_t>(line)] > limits[static_cast<size_t>(line)]) return false;
    return true;
}

int DeckOrganizeRules::elementOfTab(int tab) {
    switch (tab) {
        case 1: return 0;
        case 2: return 2;
        case 3: return 1;
        default: return -1;
    }
}

int DeckOrganizeRules::highlightBoxOfTab(int tab) {
    static const int kBoxes[kTabs] = {20, 19, 17, 18};
    return tab >= 0 && tab < kTabs ? kBoxes[tab] : -1;
}

bool DeckOrganizeRules::deckHolds(const UserDeck& decks, int deck, int userFairyId) {
    // Ids of 0 and below are refused first, so a slot holding 0 can't count as a match.
    if (!UserDeck::validDeck(deck) || userFairyId <= 0) return false;
    for (int s = 0; s < UserDeck::kSlots; ++s)
        if (decks.slot(deck, s).userFairyId == userFairyId) return true;
    return false;
}

bool DeckOrganizeRules::listShows(const FairyCardInfo& card, int tab, const UserDeck& decks, int deck) {
    if (card.userFairyId <= 0 || deckHolds(decks, deck, card.userFairyId)) return false;
    const int element = elementOfTab(tab);
    // A negative element means no filter. Tab 2, for example, gives element 2, so a card of
    // element 1 is hidden.
    return element < 0 || card.element == element;
}

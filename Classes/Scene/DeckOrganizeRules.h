// The deck organize scene's decisions, apart from its nodes: the deck list
// it posts to "decks/bulk_update.json", whether the save button is live,
// which element a filter tab shows and which list entries show.
//
//   std::string body = DeckOrganizeRules::createDeckJson(decks, -1, DeckOrganizeRules::MODE_SAVE);
//   // {"decks":[{"deck_user_fairies":[{"position":1,"user_fairy_id":6001},...],"defensive":0,
//   //            "main":1,"offensive":0,"sort_order":1}],"mode":1}
//   bool live = DeckOrganizeRules::saveButtonCheckSub(dragLock, decks, current, lineCosts, limits);
//   int element = DeckOrganizeRules::elementOfTab(tab);   // -1: every card
//
// The deck list holds one object per complete deck (slots 1, 4 and 7 hold
// cards) of the range (all five for deck -1), in index order, each with
// its filled slots in slot order; "main", "offensive" and "defensive" are
// 1 for the deck the set's index names, else 0. Every number is an
// integer; keys are in byte order. Pure functions; any thread.
#pragma once
#include <array>
#include <string>

#include "Common/FairyCardInfo.h"
#include "Common/UserDeck.h"

class DeckOrganizeRules {
public:
    enum Mode { MODE_LEAVE = 0, MODE_SAVE = 1, MODE_AUTO = 2 };
    static constexpr int kAllDecks = -1;
    static constexpr int kTabs = 4;

    static std::string createDeckJson(const UserDeck& decks, int deck, int mode);

    // The drag lock is off, the deck is complete and no line costs more
    // than its limit.
    static bool saveButtonCheckSub(bool dragLock, const UserDeck& decks, int deck,
                                   const std::array<int, UserDeck::kLines>& lineCosts,
                                   const std::array<int, UserDeck::kLines>& limits);

    // Tab 1 element 0, tab 2 element 2, tab 3 element 1; any other tab -1
    // (every card).
    static int elementOfTab(int tab);
    // The tab's highlight box of the organize layout: 20, 19, 17, 18 for
    // tabs 0 to 3 (-1 for another tab).
    static int highlightBoxOfTab(int tab);
    // A list entry shows: an owned card (user card id above 0) that no slot
    // of the deck holds and whose element the tab shows.
    static bool listShows(const FairyCardInfo& card, int tab, const UserDeck& decks, int deck);
    static bool deckHolds(const UserDeck& decks, int deck, int userFairyId);
};

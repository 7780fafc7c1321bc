// Shared static helpers of the game: deck rules, the line cost split, the
// player record reader, the device key for request bodies, owned-card
// look-up and the oval bonuses.
//
//   if (UtilFunc::isEnableDeck(*gd->getUserDeck(), 0)) ...;       // slots 1, 4, 7 hold cards
//   int limit = UtilFunc::Get_LineCost(0);                         // from userProfile.maxLineCost
//   UtilFunc::Set_UserData(userObjectText, true);
//
// Game thread only. getFairyParam returns a pointer into the game state's
// list, or to one process-wide empty record for an unknown id.
#pragma once
#include "Common/FairyCardInfo.h"
#include "Common/UserDeck.h"
#include "Common/UserDeckSub.h"

class UtilFunc {
public:
    // ---- decks
    // The slot holds a card: userFairyId above 0.
    static bool isEnableDeckSub(const UserDeckSub& slot);
    // The deck (0 to 4) is complete: slots 1, 4 and 7, the leader of each
    // line, hold cards. A deck number out of range is never complete.
    static bool isEnableDeck(const UserDeck& decks, int deck);
    // Equal element and equal userFairyId.
    static bool isSameDeck(const UserDeckSub& a, const UserDeckSub& b);
    // Equal userFairyId.
    static bool isSameFairy(const FairyCardInfo& a, const FairyCardInfo& b);
    // A slot of one of the five stored decks holds the same card (an empty
    // slot or card never counts as set).
    static bool isDeckSetCard(const UserDeckSub& slot);
    static bool isDeckSetCard(const FairyCardInfo& card);
    // The cost limit of line 0, 1 or 2 from the player's maximum line cost
    // M: M / 3 each, one more for line 0 when M % 3 is 1, one more for
    // lines 0 and 1 when it is 2. Any other line gets M / 3.
    static int Get_LineCost(int line);

    // ---- player record
    // Copies the server's "user" object into gameData::userProfile and
    // iAccType; see the implementation for the reading rules. A null or
    // empty text does nothing, and so does a text that is not one JSON
    // object (the record keeps its values; one log line).
    static void Set_UserData(const char* userJson, bool full);

    // ---- device key
    // A copy of the device key in a process-wide text (the next call
    // overwrites it); empty before the save database made the key.
    static const char* Get_UUID();

    // ---- owned cards and ovals
    // The first owned card with that id, else a process-wide empty record
    // (reset to empty on each miss, so a caller's change never sticks).
    static FairyCardInfo* getFairyParam(int userFairyId);

    struct OvalData {
        int kind;
        int element;
        const char* name;
        int attack;
        int hp;
        int cost;
    };
    // Row 0 to 24 of the built-in oval table; any other row is all zeros.
    static OvalData Get_OvalData(int row);
    // Sums of the bonuses of the ovals that are not negative.
    static int Get_TotalOvalHP(const FairyCardInfo& card);
    static int Get_TotalOvalHP(const UserDeckSub& slot);
    static int Get_TotalOvalATK(const UserDeckSub& slot);
    static int Get_TotalOvalCST(const UserDeckSub& slot);
};

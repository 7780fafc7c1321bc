// The player's five decks of three lines of three slots, and which deck
// quests, the arena's attack and the arena's defence use.
//
//   UserDeck set;                                  // every slot -1, indexes 0
//   UserDeckSub& leader = set.slot(set.mainDeckIndex, 1);   // line 0, column 1
//   UserDeckSub& same   = set.decks[set.mainDeckIndex][0][1];
//
// Slot number = line * 3 + column (the server's "position"); column 1 is a
// line's leader. Copied and assigned as one value. Any thread.
#pragma once
#include <cstdint>

#include "Common/UserDeckSub.h"

struct UserDeck {
    static constexpr int kDecks = 5;
    static constexpr int kLines = 3;
    static constexpr int kColumns = 3;
    static constexpr int kSlots = kLines * kColumns;

    UserDeckSub decks[kDecks][kLines][kColumns];
    int32_t mainDeckIndex = 0;       // quests and home
    int32_t offensiveDeckIndex = 0;  // arena attack (the arena hub's deck panel)
    int32_t defensiveDeckIndex = 0;  // arena defence

    // Slot 0 to 8 of deck 0 to 4; the caller keeps both in range.
    UserDeckSub& slot(int deck, int slotNumber) { return decks[deck][slotNumber / 3][slotNumber % 3]; }
    const UserDeckSub& slot(int deck, int slotNumber) const { return decks[deck][slotNumber / 3][slotNumber % 3]; }
    static bool validDeck(int deck) { return deck >= 0 && deck < kDecks; }
    static bool validSlot(int slotNumber) { return slotNumber >= 0 && slotNumber < kSlots; }
};

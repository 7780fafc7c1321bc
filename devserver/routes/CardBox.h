// The player's one card box: every owned card and the five decks, as
// "user_cards" answers them, the deck saves store them, the battles fight
// with them and the reinforce compositions change them. It starts from the
// world: the battles' nine cards (the "battles" section's "player_cards",
// ids and values kept), the "decks" section's further cards (an entry with
// one of the nine's ids adds its owned-card keys to that card), its five
// decks and main, offensive and defensive deck (the battles' decks when it
// names none).
//
//   std::lock_guard<std::mutex> hold(world.lock());
//   CardBox& box = *world.cardBox;
//   if (box.owns(6001)) ...
//   std::string text = box.reply();          // {"decks":[...],"user_fairies":[...]}
//   box.setSize(1000);                       // the box grows to 1000 cards (copies of its own)
//
// Cards are owned-card objects with the keys the game reads ("id",
// "fairy_id", "level", "max_level", "trademark_id", "rarity", "hp",
// "attack", "limit_break_count", ...); deck slots hold user card ids (0
// empty). Guarded by the world's lock().
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

namespace devserver {

class World;

struct CardBox {
    static constexpr int kDecks = 5;
    static constexpr int kSlots = 9;
    static constexpr int64_t kFirstCopyId = 100001;  // the size switch's cards

    picojson::array cards;  // the box's own cards
    int size = 0;           // the size switch: this many cards in all (0: the box as it is)
    std::array<std::array<int64_t, kSlots>, kDecks> decks{};
    int mainDeck = 0, offensiveDeck = 0, defensiveDeck = 0;

    // One "decks/bulk_update.json" received, in order.
    struct Post {
        int64_t mode = -1;           // -1 when the body had none
        int status = 0;
        std::string reason;          // why it was refused
        std::vector<int> decks;      // the sort orders it carried
        bool repeat = false;         // the same body as the post before: answered as that one was
        std::string body;
    };
    std::vector<Post> posts;
    std::string lastBody, lastReply;
    int lastStatus = 0;

    // Builds the box from the world's sections.
    void load(const World& world);
    // The own cards, then the size switch's copies (ids from kFirstCopyId).
    picojson::array allCards() const;
    void setSize(int n) { size = n < 0 ? 0 : n; }
    bool owns(int64_t userFairyId) const;
    // The card of that id (copies included); null when the player has none.
    picojson::object card(int64_t userFairyId) const;
    // The "decks" list of the reply: five decks, boolean flags.
    picojson::array deckList() const;
    // The whole "user_cards" reply.
    std::string reply() const;
};

}  // namespace devserver

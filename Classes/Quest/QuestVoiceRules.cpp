/*
 * Picks a voice file for a deck in two draws: first a voice entry among the cards given, then one
 * of that entry's files.
 */
#include "Quest/QuestVoiceRules.h"

#include <cstdlib>

std::vector<int> QuestVoiceRules::slotCards(const UserDeck& decks, int deck) {
    std::vector<int> ids;
    if (!UserDeck::validDeck(deck)) return ids;
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) ids.push_back(decks.slot(deck, slot).fairyId);
    return ids;
}

int QuestVoiceRules::leaderCard(const UserDeck& decks, int deck) {
    return UserDeck::validDeck(deck) ? decks.slot(deck, 1).fairyId : -1;
}

std::string QuestVoiceRules::pick(const std::vector<VoiceCardInfo>& voices, const std::vector<int>& cardIds,
                                  int category) {
    const int list = VoiceCardInfo::listOfCategory(category);
    if (list < 0) return std::string();
    std::vector<const VoiceCardInfo*> entries;
    // A card id given twice adds its entry twice, doubling its chance. Entries with no files are
    // left out here, so neither remainder below divides by zero.
    for (int id : cardIds) {
        if (id < 0) continue;
        for (const VoiceCardInfo& v : voices)
            if (v.fairyId == id && !v.lists[list].empty()) entries.push_back(&v);
    }
    if (entries.empty()) return std::string();
    const VoiceCardInfo* chosen = entries[static_cast<std::size_t>(lrand48()) % entries.size()];
    const std::vector<std::string>& files = chosen->lists[list];
    return files[static_cast<std::size_t>(lrand48()) % files.size()];
}

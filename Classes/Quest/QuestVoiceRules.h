// Which voice file of the deck's cards the quest map plays: an entry of
// the voice list whose card stands in one of the deck's slots and whose
// list of the category has files is drawn (an entry counts once per slot
// it stands in), then one of its files.
//
//   std::vector<int> ids = QuestVoiceRules::slotCards(deck, deckIndex);
//   std::string file = QuestVoiceRules::pick(voices, ids, 2000);   // "" : none
//   if (!file.empty()) AppSoundPlayer::playVOICE(file.c_str());
//
// Draws with lrand48 (the entry, then the file). Plain functions; any
// thread.
#pragma once
#include <string>
#include <vector>

#include "Common/UserDeck.h"
#include "Common/VoiceCardInfo.h"

class QuestVoiceRules {
public:
    static constexpr int kQuest = 2000;
    static constexpr int kQuestStart = 3000;
    static constexpr int kQuestEnd = 3001;
    static constexpr int kHappy = 1000;
    // The master card id of each of the deck's nine slots (-1 where empty);
    // none when the deck index is outside the decks.
    static std::vector<int> slotCards(const UserDeck& decks, int deck);
    // The master card id of the deck's leader (slot 1), -1 without.
    static int leaderCard(const UserDeck& decks, int deck);
    static std::string pick(const std::vector<VoiceCardInfo>& voices, const std::vector<int>& cardIds, int category);
};

// The voices of the deck's cards on the quest map: rebuilt when the scene
// starts, drawn by QuestVoiceRules. The happy voice is the animation
// player's "vo_happy" command: installed while the map runs.
#include <cstdlib>

#include "Animation/SSUserDataManager.h"
#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestVoiceRules.h"
#include "Quest/SceneQuest.h"

namespace mivet {

namespace {
constexpr int kHappyFunction = 5;  // "vo_happy" of the interpreter's names

}  // namespace

void SceneQuest::playVoice(const std::string& file) {
    if (file.empty()) return;
    voicesPlayed.push_back(file);
    AppSoundPlayer::playVOICE(file.c_str());
}

void SceneQuest::voiceCardInfosSetting() {
    voiceCards.clear();
    if (AppDatabase::DB_Open()) {
        const int deck = questInfo ? questInfo->deckIndex : -1;
        for (int slot = 0; UserDeck::validDeck(deck) && slot < UserDeck::kSlots; ++slot) {
            const UserDeckSub& s = userDeck.slot(deck, slot);
            if (!UtilFunc::isEnableDeckSub(s)) continue;
            const FairyCardInfo* card = UtilFunc::getFairyParam(s.userFairyId);
            if (card && card->voiceable) voiceCards.push_back(AppDatabase::Get_VoiceCardInfo(card->fairyId));
        }
        AppDatabase::DB_Close();
    }
    SSUserDataManager::setFunction(kHappyFunction, [] { vo_happy(); });
}

std::vector<int> SceneQuest::deckCards() const {
    return QuestVoiceRules::slotCards(userDeck, questInfo ? questInfo->deckIndex : -1);
}

void SceneQuest::vo_quest() { playVoice(QuestVoiceRules::pick(voiceCards, deckCards(), QuestVoiceRules::kQuest)); }

void SceneQuest::vo_quest_start() {
    playVoice(QuestVoiceRules::pick(voiceCards, deckCards(), QuestVoiceRules::kQuestStart));
}

void SceneQuest::vo_quest_end() {
    playVoice(QuestVoiceRules::pick(voiceCards, deckCards(), QuestVoiceRules::kQuestEnd));
}

void SceneQuest::vo_happy() {
    if (!owner_ || !owner_->questInfo) return;
    const int leader = QuestVoiceRules::leaderCard(userDeck, owner_->questInfo->deckIndex);
    owner_->playVoice(QuestVoiceRules::pick(owner_->voiceCards, {leader}, QuestVoiceRules::kHappy));
}

}  // namespace mivet

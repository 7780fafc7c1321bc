/*
 * Turns battle moments into voice lines for the player's cards. Set_VoiceCardInfo caches one voice
 * record for each voiceable card, and the vo_btl methods hand speak a category and a filter that
 * says which cards may talk. Only the cached records are searched, so the cache has to be filled
 * after the player's cards are in place and again when they change. The win line skips the random
 * draw and takes a fixed file.
 */
#include "Battle/r4BattleVoice.h"

#include <cstdlib>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Manager/AppSoundPlayer.h"

namespace {
const char* const kPath = PRINT_MSG_SOURCE("Battle/r4BattleVoice.cpp");
constexpr int kResourceVoice = 10;
}  // namespace

r4BattleVoice::r4BattleVoice(kite::Node* scene, PLAYER_INFO* player, PLAYER_INFO* enemy) : scene_(scene) {
    Set_PlayerInfo(player, enemy);
}

void r4BattleVoice::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

// Clearing first keeps a repeated call from doubling the records; without a player the list stays
// empty.
bool r4BattleVoice::Set_VoiceCardInfo() {
    voices_.clear();
    if (!player_) return true;
    for (const SB_CARD_INFO& card : player_->cards)
        if (card.card().voiceable) voices_.push_back(AppDatabase::Get_VoiceCardInfo(card.fairyId));
    return true;
}

// Candidates are indices into voices_, one for every pair of qualifying card and matching record.
// With fairy ids 7, 7, 9 the list is 0, 1, 0, 1, 2, so fairy 7 is drawn four times in five.
bool r4BattleVoice::speak(int category, const std::function<bool(const SB_CARD_INFO&)>& qualifies) {
    const int list = VoiceCardInfo::listOfCategory(category);
    if (!player_ || list < 0) return true;
    std::vector<size_t> candidates;
    for (const SB_CARD_INFO& card : player_->cards) {
        if (!card.card().voiceable || !qualifies(card)) continue;
        for (size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].fairyId == card.fairyId && !voices_[i].lists[list].empty()) candidates.push_back(i);
    }
    // Past this point both remainders below have a divisor above zero, because records with an
    // empty list were left out.
    if (candidates.empty()) return true;
    const std::vector<std::string>& files = voices_[candidates[static_cast<size_t>(lrand48()) % candidates.size()]].lists[list];
    last_ = files[static_cast<size_t>(lrand48()) % files.size()];
    AppSoundPlayer::playVOICE(last_.c_str(), false);
    return true;
}

bool r4BattleVoice::vo_btlStart() {
    return speak(VOICE_START, [](const SB_CARD_INFO&) { return true; });
}

bool r4BattleVoice::vo_btlSelect() {
    return speak(VOICE_SELECT, [](const SB_CARD_INFO&) { return true; });
}

bool r4BattleVoice::vo_btlAtack() {
    const int line = player_ ? player_->line : -1;
    return speak(VOICE_ATTACK, [line](const SB_CARD_INFO& c) { return c.line == line; });
}

bool r4BattleVoice::vo_btlDamage() {
    const int line = player_ ? player_->line : -1;
    return speak(VOICE_DAMAGE, [line](const SB_CARD_INFO& c) { return c.line == line; });
}

bool r4BattleVoice::vo_btlActiveSkill() {
    if (!player_) return true;
    // Stays -1 when no card stands at uniquePlace, and then the filter matches no card with a real
    // id.
    int fairy = -1;
    for (const SB_CARD_INFO& c : player_->cards)
        if (c.place == player_->uniquePlace) {
            fairy = c.fairyId;
            break;
        }
    return speak(VOICE_ACTIVE_SKILL, [fairy](const SB_CARD_INFO& c) { return c.fairyId == fairy; });
}

bool r4BattleVoice::resultWinVoice() {
    if (!player_) return true;
    const int list = VoiceCardInfo::listOfCategory(VOICE_WIN);
    for (const SB_CARD_INFO& c : player_->cards) {
        if (c.place != 1) continue;
        for (const VoiceCardInfo& v : voices_) {
            if (v.fairyId != c.fairyId) continue;
            // The first record of the leader's fairy settles the matter: if its win list is empty,
            // nothing plays and no other card steps in.
            if (!v.lists[list].empty()) {
                last_ = v.lists[list].front();
                AppSoundPlayer::playVOICE(last_.c_str(), false);
            }
            return true;
        }
        break;
    }
    return true;
}

bool r4BattleVoice::_Downlaod(const Enqueue& queue) {
    Print_Msg(4, kPath, __LINE__, "VoiceDownLoad ");
    if (!queue) return true;
    static const int kOrder[] = {VOICE_ATTACK, VOICE_DAMAGE, VOICE_ACTIVE_SKILL, VOICE_WIN, VOICE_START, VOICE_SELECT};
    for (const VoiceCardInfo& v : voices_)
        for (int category : kOrder)
            for (const std::string& file : v.lists[VoiceCardInfo::listOfCategory(category)])
                queue(kResourceVoice, file.c_str());
    return true;
}

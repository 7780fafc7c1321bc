// What the quest map's walk gains: EXP and money on every square reached,
// levelling by the stage data's level table, and the drops list of the
// record. The rules are QuestGainRules'.
#include <algorithm>

#include "Common/gameData.h"
#include "Quest/QuestGainRules.h"
#include "Quest/SceneQuest.h"

namespace mivet {

namespace {
// The level-up words of the record: before and after, for the result.
enum LevelUpWord {
    kStaminaBefore = 0, kLineCostBefore, kFellowBefore, kLevelBefore,
    kStaminaAfter, kLineCostAfter, kFellowAfter, kLevelAfter,
};
}  // namespace

QuestGainRules::LevelInfo SceneQuest::_Get_LevelInfo(int level) const {
    return QuestGainRules::levelInfo(SQJson, questInfo->levelKey, level);
}

void SceneQuest::_Add_Exp(int exp, int point) {
    profile->exp += exp;
    profile->money += point;
    questInfo->totalExp += exp;
    questInfo->expGainA += exp;
    questInfo->totalPoint += point;
    questInfo->expGainB += point;
    levelUpPending() = false;
    const QuestGainRules::LevelInfo now = _Get_LevelInfo(profile->level);
    if (!(now.need() < profile->exp)) return;
    const int levelWas = profile->level, expWas = profile->exp, staminaWas = profile->maxStamina;
    _Check_LevelUp();
    // A level the table does not describe (no entry, or one needing
    // nothing) levels nothing: no level-up to show, or every square
    // reached past the table's end would hold the walk for a display.
    if (profile->level == levelWas && profile->exp == expWas) return;
    int32_t* words = questInfo->levelUpData;
    words[kStaminaBefore] = staminaWas;
    words[kLineCostBefore] = now.maxLineCost;
    words[kFellowBefore] = now.maxFellow;
    words[kLevelBefore] = levelWas;
    const QuestGainRules::LevelInfo after = _Get_LevelInfo(profile->level);
    words[kStaminaAfter] = profile->maxStamina;
    words[kLineCostAfter] = after.maxLineCost;
    words[kFellowAfter] = after.maxFellow;
    words[kLevelAfter] = profile->level;
    levelUpPending() = true;
}

void SceneQuest::_Check_LevelUp() {
    const QuestGainRules::Levelled up = QuestGainRules::checkLevelUp(
        profile->level, profile->exp, [this](int level) { return _Get_LevelInfo(level); });
    if (up.stoppedShort)
        Print_Msg(3, kSourcePath, __LINE__, "level table ends at level %d: levelling stops there", up.level);
    if (up.level == profile->level && up.exp == profile->exp) return;  // nothing levelled: nothing refilled
    profile->level = up.level;
    profile->exp = up.exp;
    const QuestGainRules::LevelInfo reached = _Get_LevelInfo(profile->level);
    if (!reached.found) return;
    profile->maxStamina = reached.maxStamina;
    profile->maxAp = reached.maxAp;
    profile->maxExp = reached.maxExp;
    profile->minExp = reached.minExp;
    profile->stamina = profile->maxStamina;
    profile->ap = profile->maxAp;
}

bool SceneQuest::_Add_Card(uint32_t sequence, const std::string& type, const std::string& name, int rarity, int id,
                           int exp, int quantity, const std::string& hash) {
    if (questInfo->cardCount < 0) questInfo->cardCount = 0;
    if (questInfo->cardCount >= QuestInfo_::kMaxCards) {
        Print_Msg(2, kSourcePath, __LINE__, "drop list full: %d kept", questInfo->cardCount);
        return false;
    }
    QuestInfo_::Card& c = questInfo->cards[questInfo->cardCount++];
    c = QuestInfo_::Card();
    c.entryId = static_cast<int32_t>(sequence);
    c.entryKind = type;
    c.entryName = name;
    c.rarity = rarity;
    c.entryValue1 = id;
    c.entryValue3 = exp;
    c.entryValue2 = quantity;
    c.entryImage = hash;
    return true;
}

}  // namespace mivet

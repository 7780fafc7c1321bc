/*
 * Guards a quest record's two sets of optional battle texts: each accessor checks the index first,
 * and a slot with no text stays distinct from one holding an empty string.
 */
#include "Common/QuestInfo_.h"

namespace {

bool inRange(int index) {
    return index >= 0 && index < QuestInfo_::kMaxBattleDrops;
}

}  // namespace

void QuestInfo_::setBattleContentType(int index, const char* text) {
    if (!inRange(index)) return;
    battleContentTypes_[index].reset();
    if (text) battleContentTypes_[index] = std::string(text);
}

void QuestInfo_::setBattleDropName(int index, const char* text) {
    if (!inRange(index)) return;
    battleDropNames_[index].reset();
    if (text) battleDropNames_[index] = std::string(text);
}

const char* QuestInfo_::battleContentType(int index) const {
    if (!inRange(index) || !battleContentTypes_[index]) return nullptr;
    // The pointer belongs to the slot's string and is valid only until that slot is set again or
    // the record is destroyed.
    return battleContentTypes_[index]->c_str();
}

const char* QuestInfo_::battleDropName(int index) const {
    if (!inRange(index) || !battleDropNames_[index]) return nullptr;
    return battleDropNames_[index]->c_str();
}

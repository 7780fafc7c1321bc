/*
 * Turns plain values describing a battle into choices the scene can act on: the opening step, the
 * route once the downloads end, the music, and the list of files to fetch. Nothing is kept between
 * calls, so a result depends on the arguments and, for picture and sound names, on the lookups in
 * UtilFunc, ItemInfo and AppSoundPlayer. downloadList and battleMusic put the server's music name
 * through the same test, so for the same bgm a name chosen for playing is also queued.
 */
#include "Battle/BattleRouting.h"

#include "Common/ItemInfo.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace {
constexpr int kTypeCard = 1;
constexpr int kTypeBackground = 2;
constexpr int kTypeSound = 6;
constexpr int kTypeItem = 9;
constexpr int kQueueDone = 4;
constexpr int kQueueCancelled = 5;
}  // namespace

const int BattleRouting::kSoundEffects[] = {25,  136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
                                            148, 149, 150, 151, 5,   6,   53,  87,  153, 21,  50,  104, 80};
// Has to follow the array in this file: the header declares it without a size, so sizeof works
// only after the initialiser. Here it gives 26.
const int BattleRouting::kSoundEffectCount = static_cast<int>(sizeof kSoundEffects / sizeof kSoundEffects[0]);

int BattleRouting::endKindOf(int leavingMode, bool win, bool lose) {
    switch (leavingMode) {
        case MODE_SELECT_LINE: return END_WIN_SKILL;
        // win is tested first, so with both flags true the result is END_WIN_EXCHANGE. The other
        // two modes ignore the flags.
        case MODE_EXCHANGE: return win ? END_WIN_EXCHANGE : lose ? END_LOSE_EXCHANGE : END_NONE;
        case MODE_SUPPORT: return END_WIN_SUPPORT;
        default: return END_NONE;
    }
}

BattleRouting::FirstStep BattleRouting::firstStep(bool fromShop, bool quest, bool first, int restoreState,
                                                  bool tutorial) {
    if (fromShop) return quest ? FIRST_FROM_SHOP_RESULT : FIRST_FROM_SHOP_RESULT_ITEM;
    // One chain: a resumed battle sends no second start call and an arena
    // resume does not confirm again. A tutorial battle keeps no file, so a
    // state left over from an earlier battle is not taken up there.
    if (restoreState >= 12 && restoreState <= 16 && !tutorial) return FIRST_LOAD_FILE;
    if (quest) return FIRST_PRE_BATTLE;
    // Tested before state 18, so an arena battle with first false and restoreState 18 gets
    // FIRST_CONFIRM_CHANGE.
    if (!first) return FIRST_CONFIRM_CHANGE;
    if (restoreState == 18) return FIRST_RESTORE_PRE_BATTLE;
    return FIRST_CONFIRM;
}

BattleRouting::WaitRoute BattleRouting::resourceWait(int queueState, int restoreState, bool quest, int leaveReason,
                                                    bool finishAwaited) {
    if (queueState == kQueueCancelled) return quest ? WAIT_LEAVE_QUEST_SELECT : WAIT_LEAVE_ARENA_TOP;
    if (queueState != kQueueDone) return WAIT_STAY;
    // Must precede the switch: an arena battle in state 16 would otherwise get WAIT_RESULT_ITEM,
    // and the awaited finish would not be sent again.
    if (finishAwaited && (restoreState == 15 || restoreState == 16)) return WAIT_RESULT;
    switch (restoreState) {
        case 0:
        case 12: return WAIT_SAVE;
        case 13:
        case 14: return WAIT_LINE_SELECT;
        case 15: return quest && leaveReason == 6 ? WAIT_RESULT : WAIT_RESULT_ITEM;
        case 16: return quest ? WAIT_RESULT : WAIT_RESULT_ITEM;
        default: return WAIT_STAY;
    }
}

BattleRouting::Music BattleRouting::battleMusic(const std::string& bgm, bool quest, int leaveReason) {
    Music m;
    // The name comes from the server and becomes a cache path.
    if (!bgm.empty() && zephraBase::IO::PlainFileName::isPlain(bgm.c_str())) {
        m.file = bgm;
        return m;
    }
    // file stays empty here, which tells the caller to use table. Leave reason 6 counts only in a
    // quest; an arena battle with reason 6 still gets 9.
    m.table = !quest ? 9 : leaveReason == 6 ? 10 : 8;
    return m;
}

const char* BattleRouting::downloadMusic(bool quest, int leaveReason) {
    if (!quest) return "BGM_PvPBattle.m4a";
    return leaveReason == 6 ? "BGM_BossBattle.m4a" : "BGM_NPCBattle.m4a";
}

std::vector<BattleRouting::Download> BattleRouting::downloadList(const DownloadSources& s) {
    std::vector<Download> out;
    auto add = [&out](int type, const char* name) {
        // Skips null and empty names but not repeats, so a name asked for twice is queued twice.
        if (name && *name) out.push_back({type, name});
    };
    // The deck number is checked before slot() receives it. A null deck or a bad number leaves out
    // the player's cards, and the rest of the list is still built.
    if (s.deck && UserDeck::validDeck(s.deckNo)) {
        static const int kPlayerKinds[] = {7, 0, 1, 4, 5};
        for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
            const UserDeckSub& sub = s.deck->slot(s.deckNo, slot);
            if (!UtilFunc::isEnableDeckSub(sub)) continue;
            for (int kind : kPlayerKinds) add(kTypeCard, UtilFunc::getFairyFilename(sub.userFairyId, kind));
        }
    }
    if (s.enemy) {
        static const int kEnemyKinds[] = {7, 1, 0, 4, 5};
        for (const SB_CARD_INFO& card : s.enemy->cards)
            for (int kind : kEnemyKinds)
                add(kTypeCard, UtilFunc::getMasterFairyFilename(card.fairyId, kind, card.limitBreakCnt));
    }
    if (s.supporterFairyId > 0) {
        add(kTypeCard, UtilFunc::getMasterFairyFilename(s.supporterFairyId, 4, s.supporterLimitBreak));
        add(kTypeCard, UtilFunc::getMasterFairyFilename(s.supporterFairyId, 5, s.supporterLimitBreak));
    }
    add(kTypeSound, downloadMusic(s.quest, s.leaveReason));
    if (!s.bgm.empty() && zephraBase::IO::PlainFileName::isPlain(s.bgm.c_str())) add(kTypeSound, s.bgm.c_str());
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const int id = kSoundEffects[i];
        // An id outside 1 to kSeCount falls back to sound 1, so getSeName is not asked for an id
        // beyond its count.
        add(kTypeSound, AppSoundPlayer::getSeName(id >= 1 && id <= AppSoundPlayer::kSeCount ? id : 1));
    }
    add(kTypeSound, "JIN_Win.m4a");
    add(kTypeSound, "JIN_Lose.m4a");
    // Arena lists end here; a background or drops set in the sources are ignored.
    if (!s.quest) return out;
    add(kTypeBackground, s.background.c_str());
    for (const DownloadSources::Drop& d : s.drops) {
        if (d.kind.empty()) continue;
        if (d.kind == "Fairy") add(kTypeCard, UtilFunc::getMasterFairyFilename(d.id, 1, 0));
        else add(kTypeItem, ItemInfo::make(d.id, "", "").thumbImage.c_str());
    }
    return out;
}

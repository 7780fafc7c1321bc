// Saving a battle and bringing it back: the game state's snapshot, the
// "restore2.rd" and "restore3.rd" files, and the scene rebuilt from either.
#include <cstdio>
#include <vector>

#include "Animation/SSPlayer.h"
#include "Battle/BattleServerCodec.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleLog.h"
#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/StorageMessage.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Scene/SceneBattle.h"
#include "Widgets/StorageNotice.h"
#include "Widgets/r4Counter.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"

namespace {
const char* const kPath = SceneBattle::kSourcePath;
}  // namespace

// The path is built in a stack buffer and returned as a string copy. snprintf cuts a result longer
// than 511 characters and still terminates it.
std::string SceneBattle::Get_DocumentsFile(const char* name) {
    char path[512];
    std::snprintf(path, sizeof path, "%s/%s", zephraBase::IO::Directory::getDocumentsPath(), name);
    return path;
}

// ---- the snapshot

void SceneBattle::_Store_BattleInfo() {
    gameData* gd = gameData::getInstance();
    // The old snapshot is cleared before anything is gathered. The new one is built in a local and
    // assigned whole at the end.
    gd->Clear_BattleStoreInfo();
    BATTLE_STORE_INFO store;
    store.player = BattleSaveCodec::storeSide(player_);
    store.enemy = BattleSaveCodec::storeSide(enemy_);
    store.result = result_;
    store.support = supportJson_;
    store.advantageRatio = tuning_.advantageRatio;
    store.disadvantageRatio = tuning_.disadvantageRatio;
    store.damageLowerOffset = tuning_.damageLowerOffset;
    store.damageUpperOffset = tuning_.damageUpperOffset;
    store.criticalAttackRatio = tuning_.criticalAttackRatio;
    store.criticalDefenceRatio = tuning_.criticalDefenceRatio;
    store.finishUrl = finishUrl_;
    store.continueUrl = continueUrl_;
    store.bgmName = bgm_;
    store.skillEffects = skillEffects_;
    gd->battleStore = store;
}

// The master record fills the card first, and the stored battle values are then laid over it, so
// the reverse order would lose them. The message lookup needs the mivetId that the master record
// brings. Both callers run their card loops between DB_Open and DB_Close.
SB_CARD_INFO SceneBattle::restoredCard(const BATTLE_STORE_CARD_INFO& stored, bool withHpUp) const {
    SB_CARD_INFO card;
    card.card() = *UtilFunc::Get_MasterFairy(stored.fairyId);
    BattleSaveCodec::restoreCard(stored, withHpUp, card);
    card.mivetMessage = AppDatabase::Get_MivetMessage(card.card().mivetId);
    return card;
}

// Rebuilds the scene from the snapshot held in memory and reads no battle file. Both card lists
// are emptied and refilled, so pointers to earlier cards are no longer valid after this call.
void SceneBattle::_Restore_BattleInfo() {
    gameData* gd = gameData::getInstance();
    const BATTLE_STORE_INFO& store = gd->battleStore;
    AppDatabase::DB_Open();
    const std::pair<PLAYER_INFO*, const BATTLE_STORE_PLAYER_INFO*> sides[2] = {{&player_, &store.player},
                                                                              {&enemy_, &store.enemy}};
    for (const auto& s : sides) {
        s.first->cards.clear();
        for (const BATTLE_STORE_CARD_INFO& stored : s.second->cardInfoList)
            s.first->cards.push_back(restoredCard(stored, false));
        BattleSaveCodec::restoreSideValues(*s.second, *s.first);
    }
    AppDatabase::DB_Close();
    result_ = store.result;
    supportJson_ = store.support;
    _Set_SupportData(supportJson_);
    finishUrl_ = store.finishUrl;
    continueUrl_ = store.continueUrl;
    bgm_ = store.bgmName;
    tuning_.advantageRatio = store.advantageRatio;
    tuning_.disadvantageRatio = store.disadvantageRatio;
    tuning_.damageLowerOffset = store.damageLowerOffset;
    tuning_.damageUpperOffset = store.damageUpperOffset;
    tuning_.criticalAttackRatio = store.criticalAttackRatio;
    tuning_.criticalDefenceRatio = store.criticalDefenceRatio;
    skillEffects_ = store.skillEffects;
    // Both sides are given the same effect list, and it is set after the cards have been rebuilt.
    _Set_StartupSkill(skillEffects_, &player_);
    _Set_StartupSkill(skillEffects_, &enemy_);
    if (isQuest()) {
        // A leaveReason of 6 takes the picture from the "boss" object of the quest JSON. Other
        // reasons take the second quest text.
        const QuestInfo_& quest = gd->questResume;
        background_ = quest.leaveReason == 6 ? JSON::getString(JSON::getObject(gd->questJson[0], "boss"), "image")
                                             : quest.questTexts[1];
        // The encounter level goes into the enemy's counter 0, the same counter _Make_SaveData
        // reads back as enemyLevel.
        if (r4Counter* c = enemy_.counters[0]) c->targetValue = quest.encounterLevel;
    }
    prepareDeckVoices();
}

// ---- "restore2.rd"

BattleSaveData SceneBattle::_Make_SaveData() const {
    // Gathers the file's contents without changing the scene. The sides go through the same
    // storeSide as the snapshot, so both forms describe cards alike.
    BattleSaveData d;
    d.log = log_->Get_LogJson();
    d.other.isQuest = isQuest();
    // Without a level counter the file records 0.
    d.other.enemyLevel = enemy_.counters[0] ? enemy_.counters[0]->targetValue : 0;
    d.other.phase = phase_;
    for (int l = 0; l < PLAYER_INFO::kLines; ++l) d.other.lineUsed[l] = player_.lineUsed[l];
    SSPlayer* roll = hpBar_->getAttrRoll();
    d.other.elementRollFrame = roll ? roll->getFrameNo() : 0;
    d.other.enemySelectLineNo = enemy_.line;
    d.other.userDeckNo = userDeckNo_;
    d.url = finishUrl_;
    d.continueUrl = continueUrl_;
    d.bgmName = bgm_;
    d.tuning = tuning_;
    d.player = BattleSaveCodec::storeSide(player_);
    d.enemy = BattleSaveCodec::storeSide(enemy_);
    d.startupSkill = skillEffects_;
    // The file keeps the reply as text, which _Load_BattleFile passes to _Set_ResultResponse
    // again. The snapshot keeps the parsed result_ instead.
    d.result = resultText_;
    d.support = supportJson_;
    d.continueReply = continueText_;
    return d;
}

bool SceneBattle::_Save_BattleFile(int state) {
    // During the tutorial only state 15 is written. Other states report success with neither the
    // snapshot nor the file touched, so callers can go on as usual.
    if (Is_Tutorial() && state != 15) return true;
    _Store_BattleInfo();
    const std::string text = BattleSaveCodec::encode(_Make_SaveData());
    const std::string path = Get_DocumentsFile(BattleSaveCodec::kBattleFile);
    if (!zephraBase::IO::File::replace(path.c_str(), text.data(), text.size())) {
        // The replacement left the last good file whole: it and the state
        // that names it stay, so a restart resumes what the file holds.
        StorageMessage::noteFailure(path.c_str());
        _Tell_StorageFailure();
        return false;
    }
    // The state is written only once the file is in place, so it does not come to name a battle
    // that was not stored. If this second step fails, the new file stays on disk beside the
    // earlier state.
    if (!gameData::getInstance()->Save_RestoreState(state)) {
        _Tell_StorageFailure();
        return false;
    }
    return true;
}

void SceneBattle::_Tell_StorageFailure() {
    // storageTold_ limits the notice to one per scene, however many saves fail. Failures that were
    // not about storage show nothing and leave the flag unset, so a later storage failure can
    // still be told.
    if (storageTold_ || !StorageMessage::lastWasStorage()) return;
    storageTold_ = true;
    StorageNotice::show(this);
}

// Returns true only when the battle has been rebuilt. A tutorial returns false and leaves the
// stored state alone, while an unreadable file also drops the battle through
// _Leave_UnreadableResume.
bool SceneBattle::_Load_BattleFile(int state) {
    gameData* gd = gameData::getInstance();
    if (Is_Tutorial() || gd->tutorialInProgress) return false;
    std::vector<uint8_t> bytes;
    const std::string path = Get_DocumentsFile(BattleSaveCodec::kBattleFile);
    // One byte over the limit tells a file that is too long from one that fits.
    if (!zephraBase::IO::File::readAll(path.c_str(), bytes, BattleSaveCodec::kMaxFileBytes + 1)) {
        _Leave_UnreadableResume(BattleSaveCodec::kBattleFile, "missing or unreadable");
        return false;
    }
    // Decoding goes into a local, so a file that fails halfway leaves the scene's fields as they
    // were.
    BattleSaveData d;
    std::string why;
    if (!BattleSaveCodec::decode(reinterpret_cast<const char*>(bytes.data()), bytes.size(), d, why)) {
        _Leave_UnreadableResume(BattleSaveCodec::kBattleFile, why);
        return false;
    }

    gd->battleFromQuest = d.other.isQuest;
    if (r4Counter* c = enemy_.counters[0]) c->targetValue = d.other.enemyLevel;
    phase_ = d.other.phase;
    // phase_ counts from 0 and the counter from 1, so phase 2 shows as 3.
    if (phaseCounter_) phaseCounter_->targetValue = phase_ + 1;
    int used = 0;
    for (int l = 0; l < PLAYER_INFO::kLines; ++l) {
        player_.lineUsed[l] = d.other.lineUsed[l];
        used += d.other.lineUsed[l] ? 1 : 0;
    }
    tutorial_.step = used;
    if (SSPlayer* roll = hpBar_->getAttrRoll()) roll->setFrameNo(d.other.elementRollFrame);
    enemy_.line = d.other.enemySelectLineNo;
    userDeckNo_ = d.other.userDeckNo;

    skillEffects_ = d.startupSkill;
    _Set_StartupSkill(skillEffects_, &player_);
    _Set_StartupSkill(skillEffects_, &enemy_);
    finishUrl_ = d.url;
    continueUrl_ = d.continueUrl;
    bgm_ = d.bgmName;
    tuning_.advantageRatio = d.tuning.advantageRatio;
    tuning_.disadvantageRatio = d.tuning.disadvantageRatio;
    tuning_.damageLowerOffset = d.tuning.damageLowerOffset;
    tuning_.damageUpperOffset = d.tuning.damageUpperOffset;
    // A critical ratio of 0.1 or less is ignored and the current tuning stays. A stored 0
    // therefore changes nothing, while a stored 1.5 is taken over.
    if (d.tuning.criticalAttackRatio > 0.1f) tuning_.criticalAttackRatio = d.tuning.criticalAttackRatio;
    if (d.tuning.criticalDefenceRatio > 0.1f) tuning_.criticalDefenceRatio = d.tuning.criticalDefenceRatio;

    AppDatabase::DB_Open();
    // Flags are cleared first, so only places with a card in the file end up set.
    for (bool& flag : enemySlots_) flag = false;
    const std::pair<PLAYER_INFO*, const BATTLE_STORE_PLAYER_INFO*> sides[2] = {{&player_, &d.player}, {&enemy_, &d.enemy}};
    for (const auto& s : sides) {
        s.first->cards.clear();
        BattleSaveCodec::restoreSideValues(*s.second, *s.first);
        for (const BATTLE_STORE_CARD_INFO& stored : s.second->cardInfoList) {
            // HP-up is asked for here, unlike in _Restore_BattleInfo, which passes false.
            s.first->cards.push_back(restoredCard(stored, true));
            if (s.first == &enemy_) enemySlots_[stored.place] = true;
        }
    }
    AppDatabase::DB_Close();

    picojson::object snapshot;
    // Restore_Log is given an object, so the bare log value is wrapped under "log" first.
    JSON::setObject(snapshot, "log", d.log);
    log_->Restore_Log(snapshot);

    resultText_ = d.result;
    // Empty text means there is no reply to parse, here and for the support and continue texts
    // below.
    if (!resultText_.empty()) _Set_ResultResponse(resultText_.c_str());
    supportJson_ = d.support;
    if (!supportJson_.empty()) _Set_SupportData(supportJson_);
    continueText_ = d.continueReply;
    if (!continueText_.empty()) _Set_ContItem(continueText_.c_str());

    _Refresh_StartupSkillPhase();
    prepareDeckVoices();
    if (isQuest()) {
        // The quest data must be loaded before questResume and questJson are read.
        // _Restore_BattleInfo skips this step and uses what is already in memory.
        gd->Load_QuestData();
        const QuestInfo_& quest = gd->questResume;
        background_ = quest.leaveReason == 6 ? JSON::getString(JSON::getObject(gd->questJson[0], "boss"), "image")
                                             : quest.questTexts[1];
    }
    // The pinch display depends on HP, so it is refreshed after both sides have their restored
    // values.
    hpBar_->Refresh_Pinch(&player_);
    hpBar_->Refresh_Pinch(&enemy_);

    Next_Mode(MODE_DOWNLOAD);
    // The restore marks are set only on this successful path, after every field has been filled
    // in.
    restoreState_ = state;
    restored_ = true;
    return true;
}

// State 0 replaces the one that named the file, so the drop outlasts this scene. The file itself
// is not deleted. The exit is left pending, chosen by whether the battle belongs to a quest.
void SceneBattle::_Leave_UnreadableResume(const char* file, const std::string& why) {
    Print_Msg(3, kPath, __LINE__, "%s cannot be resumed (%s): the battle is dropped", file, why.c_str());
    gameData::getInstance()->Save_RestoreState(0);
    Next_Mode(MODE_IDLE);
    pendingExit_ = BattleRouting::normalExit(isQuest());
}

// ---- "restore3.rd"

bool SceneBattle::_Save_PreBattleFile(const picojson::object& reply) {
    const std::string text = JSON::serialize(reply);
    const std::string path = Get_DocumentsFile(BattleSaveCodec::kPreBattleFile);
    if (!zephraBase::IO::File::replace(path.c_str(), text.data(), text.size())) {
        // The last good file stays, and so does the state that names it.
        StorageMessage::noteFailure(path.c_str());
        _Tell_StorageFailure();
        return false;
    }
    // State 18 goes with this file and is written only after the replacement has succeeded.
    return gameData::getInstance()->Save_RestoreState(18);
}

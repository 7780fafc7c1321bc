// The battle's server calls: the first step (a resume, a quest's start or
// the arena's confirm), the pre-battle reply and its panel, the start call
// and its reply, the finish call and its reply.
#include <string>

#include "Battle/BattleServerCodec.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Battle/r4BattleSkill.h"
#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/ReplayCall.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneBattle.h"
#include "Widgets/r4Counter.h"
#include "engine/String.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPFile.h"

namespace {

const char* const kPath = SceneBattle::kSourcePath;
using zephraBase::Net::WebRequest;

const char* textOf(kite::Ref* reply) {
    auto* s = dynamic_cast<kite::String*>(reply);
    return s ? s->getCString() : nullptr;
}

}  // namespace

// ---- the first step

void SceneBattle::_Get_HttpPvPBattle(bool first) {
    gameData* gd = gameData::getInstance();
    const int state = gd->Get_RestoreState();
    switch (BattleRouting::firstStep(gd->battleFromShop, isQuest(), first, state, gd->tutorialInProgress)) {
        case BattleRouting::FIRST_FROM_SHOP_RESULT: Next_Mode(MODE_RESULT); return;
        case BattleRouting::FIRST_FROM_SHOP_RESULT_ITEM: Next_Mode(MODE_RESULT_ITEM); return;
        case BattleRouting::FIRST_LOAD_FILE:
            // The start was answered and saved; before the verdict's save a
            // kept finish never left (it is kept first, then the verdict
            // saved, then sent).
            ReplayCall::forget(ReplayCall::kBattleStart);
            if (state != RESTORE_BATTLE_WON && state != RESTORE_BATTLE_LOST) ReplayCall::forget(ReplayCall::kBattleFinish);
            _Load_BattleFile(state);
            break;
        case BattleRouting::FIRST_PRE_BATTLE:
            // Only a battle the map has just left for can have its start out.
            if (state != RESTORE_LEAVE_MAP_FOR_BATTLE) ReplayCall::forget(ReplayCall::kBattleStart);
            Next_Mode(MODE_PRE_BATTLE);
            break;
        case BattleRouting::FIRST_CONFIRM_CHANGE:
            HttpConnection::request(this, WebRequest::kGET, BattleServerCodec::kConfirmPath, nullptr, this,
                                    callfuncO_selector(SceneBattle::_Callback_HttpPvPBattleChange));
            break;
        case BattleRouting::FIRST_RESTORE_PRE_BATTLE: {
            std::vector<uint8_t> bytes;
            const std::string path = Get_DocumentsFile(BattleSaveCodec::kPreBattleFile);
            if (!zephraBase::IO::File::readAll(path.c_str(), bytes, BattleSaveCodec::kMaxFileBytes)) {
                _Leave_UnreadableResume(BattleSaveCodec::kPreBattleFile, "missing or too long");
                break;
            }
            const std::string text(bytes.begin(), bytes.end());
            if (JSON::JSONParse(text.data(), text.size()).empty()) {
                _Leave_UnreadableResume(BattleSaveCodec::kPreBattleFile, "no JSON object");
                break;
            }
            _Set_PvPBattleRes(true, text.c_str());
            Next_Mode(MODE_PRE_BATTLE);
            AppSoundPlayer::playBGM(12);
            break;
        }
        case BattleRouting::FIRST_CONFIRM:
            // A new arena battle: nothing kept belongs to it.
            ReplayCall::forget(ReplayCall::kBattleStart);
            HttpConnection::request(this, WebRequest::kGET, BattleServerCodec::kConfirmPath, nullptr, this,
                                    callfuncO_selector(SceneBattle::_Callback_HttpPvPBattleFirst));
            break;
    }
    if (isQuest()) tutorial_.flag = gd->tutorialInProgress ? 1 : 0;
}

void SceneBattle::_Callback_HttpPvPBattleFirst(kite::Ref* reply) { _Set_PvPBattle(true, textOf(reply)); }

void SceneBattle::_Callback_HttpPvPBattleChange(kite::Ref* reply) { _Set_PvPBattle(false, textOf(reply)); }

void SceneBattle::_Set_PvPBattle(bool first, const char* text) {
    if (text) _Set_PvPBattleRes(first, text);
    Next_Mode(MODE_PRE_BATTLE);
}

void SceneBattle::_Set_PvPBattleRes(bool first, const char* text) {
    const picojson::object reply = JSON::JSONParse(text);
    const bool read = BattleServerCodec::readPreBattle(reply, preBattle_);
    if (first) {
        _Create_PvPMenu();
        // The header, when the scene shows one, takes the player's record again.
        if (kite::Node* bars = getChildByTag(kTagHeaderFooter))
            if (auto* header = dynamic_cast<r4StatusBar*>(bars->getChildByTag(kTagHeader))) header->Get_HttpUserInfo(false);
    }
    if (r4BattlePvPMenu* panel = Get_PvPMenu()) {
        panel->setInfo(preBattle_);
        panel->startButtonEnable();
        panel->changeButtonEnable(preBattle_.change_count > 0);
        panel->setTouchEnabled(true);
    }
    if (r4Counter* c = enemy_.counters[0]) c->targetValue = preBattle_.target_user.level;
    if (read) _Save_PreBattleFile(reply);
}

void SceneBattle::_Create_PvPMenu() {
    kite::Node* layer = getChildByTag(kTagPanelLayer);
    if (!layer) return;
    layer->removeChildByTag(0, true);
    r4BattlePvPMenu* panel = r4BattlePvPMenu::create();
    if (!panel) return;
    panel->Create_UI();
    panel->setInfo(preBattle_);
    layer->addChild(panel, 0, 0);
}

r4BattlePvPMenu* SceneBattle::Get_PvPMenu() const {
    kite::Node* layer = getChildByTag(kTagPanelLayer);
    return layer ? dynamic_cast<r4BattlePvPMenu*>(layer->getChildByTag(0)) : nullptr;
}

// ---- the start call

bool SceneBattle::isStartKept() const { return ReplayCall::pending(ReplayCall::kBattleStart); }

void SceneBattle::_To_BattleStart() {
    AppSoundPlayer::stopBGM();
    if (r4BattlePvPMenu* panel = Get_PvPMenu()) {
        // A start already sent plays the deck it named.
        ReplayCall::Stored kept;
        const int keptDeck = ReplayCall::load(ReplayCall::kBattleStart, kept)
                                 ? BattleServerCodec::startBodyDeck(kept.body)
                                 : -1;
        userDeckNo_ = keptDeck >= 0 ? keptDeck : panel->getCurrentDeck();
        removeChildByTag(kTagPanelLayer, true);
    }
    if (kite::Node* bars = getChildByTag(kTagHeaderFooter)) bars->setVisible(false);
    _Get_HttpStart();
}

void SceneBattle::_Get_HttpStart() {
    startSent_ = true;
    const kite::SEL_CallFuncO callback = callfuncO_selector(SceneBattle::_Callback_HttpStart);
    // A start that went out before a restart goes out again as it was.
    if (ReplayCall::send(this, ReplayCall::kBattleStart, this, callback)) return;
    gameData* gd = gameData::getInstance();
    const QuestInfo_& quest = gd->questResume;
    const BattleServerCodec::Request rq =
        isQuest() ? BattleServerCodec::questStart(quest.leaveReason, userDeckNo_, quest.bossId, quest.supporterUserId,
                                                  gd->stageId)
                  : BattleServerCodec::arenaStart(preBattle_, userDeckNo_);
    // The resume state already says the start is awaited (17 from the
    // map, 18 from the panel): kept, then sent.
    if (!ReplayCall::call(this, ReplayCall::kBattleStart, WebRequest::kPOST, gameData::Get_HostUrl() + rq.path,
                          rq.body.c_str(), this, callback))
        return;
    if (!ReplayCall::pending(ReplayCall::kBattleStart)) _Tell_StorageFailure();
}

void SceneBattle::_Callback_HttpStart(kite::Ref* reply) {
    const char* text = textOf(reply);
    if (text) {
        const picojson::object o = JSON::JSONParse(text);
        std::string why;
        if (!BattleServerCodec::checkStartReply(o, why)) {
            _Refuse_StartReply(why);
            return;
        }
        // A start call sent again (the dialog's Retry) reads into fresh sides.
        for (PLAYER_INFO* side : {&player_, &enemy_}) {
            side->cards.clear();
            side->hp = side->maxHp = 0.0f;
            for (int l = 0; l < PLAYER_INFO::kLines; ++l) side->lineHp[l] = side->lineMaxHp[l] = 0.0f;
        }
        for (bool& flag : enemySlots_) flag = false;
        _Set_CardInfo(o, &player_, "attack_deck");
        _Set_CardInfo(o, &enemy_, "defense_deck");
        skillEffects_ = JSON::getObject(o, "skill_effects");
        _Set_StartupSkill(skillEffects_, &player_);
        _Set_StartupSkill(skillEffects_, &enemy_);
        supportJson_ = JSON::getObject(o, "support_master");
        _Set_SupportData(supportJson_);
        finishUrl_ = JSON::getString(o, "url");
        continueUrl_ = JSON::getString(o, "continue_url");
        bgm_ = JSON::getString(o, "bgm");
        r4BattleCal::Read_Tuning(o, tuning_, &player_, &enemy_);
    } else {
        Print_Msg(2, kPath, 933, "Callback_HttpStart = NULL");
    }
    // Once the battle holds the reply the start is done with; if the save
    // failed the resume state still says the start is awaited, and a
    // restart sends the kept start again.
    if (_Save_BattleFile(12)) ReplayCall::forget(ReplayCall::kBattleStart);
    Next_Mode(MODE_DOWNLOAD);
}

void SceneBattle::_Refuse_StartReply(const std::string& reason) {
    Print_Msg(2, kPath, __LINE__, "start reply refused: %s", reason.c_str());
    // The reply is answered like a failed call: the client's dialog, whose
    // Retry sends the same start call again and whose Cancel leaves for the
    // title.
    const kite::SEL_CallFuncO callback = callfuncO_selector(SceneBattle::_Callback_HttpStart);
    if (ReplayCall::refuse(this, ReplayCall::kBattleStart, this, callback)) return;
    const gameData* gd = gameData::getInstance();
    const QuestInfo_& quest = gd->questResume;
    const BattleServerCodec::Request rq =
        isQuest() ? BattleServerCodec::questStart(quest.leaveReason, userDeckNo_, quest.bossId, quest.supporterUserId,
                                                  gd->stageId)
                  : BattleServerCodec::arenaStart(preBattle_, userDeckNo_);
    HttpConnection::refuseReply(this, WebRequest::kPOST, (gameData::Get_HostUrl() + rq.path).c_str(), rq.body.c_str(),
                                this, callback);
}

void SceneBattle::_Set_CardInfo(const picojson::object& reply, PLAYER_INFO* side, const char* key) {
    if (!side) return;
    const bool player = side == &player_;
    BattleServerCodec::CardRules rules;
    rules.playerSide = player;
    rules.attackUp = player && Check_MasuNo(MASU_EFFECT_ATTACK_UP);
    rules.noUniqueSkill = player && Check_MasuNo(MASU_EFFECT_NO_UNIQUE_SKILL);
    rules.noUniqueName = r4MessageManager::Get_Message(1145);
    AppDatabase::DB_Open();
    const picojson::array cards = JSON::getArray(reply, key);
    for (size_t i = 0; i < cards.size() && i < static_cast<size_t>(BattleServerCodec::kMaxSideCards); ++i) {
        if (!cards[i].is<picojson::object>()) continue;
        const picojson::object& e = cards[i].get<picojson::object>();
        SB_CARD_INFO card;
        card.card() = *UtilFunc::Get_MasterFairy(JSON::getInteger(e, "fairy_id"));
        BattleServerCodec::readStartCard(e, static_cast<int>(i), rules, card);
        card.mivetMessage = AppDatabase::Get_MivetMessage(card.card().mivetId);
        side->cards.push_back(card);
        if (!player) {
            hpBar_->Increase_HP(side, card.hp, card.line, false);
            if (card.place >= 0 && card.place < 9) enemySlots_[card.place] = true;
        } else {
            const int hp = BattleServerCodec::playerLineHp(card.hp, Check_MasuNo(MASU_EFFECT_HP_UP),
                                                           Check_MasuNo(MASU_EFFECT_HP_DOWN),
                                                           Check_MasuNo(MASU_EFFECT_HP_DOWN_LIGHT));
            hpBar_->Increase_HP(side, hp, card.line, false);
        }
    }
    for (SB_CARD_INFO& card : side->cards)
        if (card.place == 1) skill_->Set_LeaderSkill(card.leaderSkill.type, card.leaderSkill.params, side, &card, false);
    AppDatabase::DB_Close();
}

void SceneBattle::_Set_StartupSkill(const picojson::object& skillEffects, PLAYER_INFO* side) {
    if (!side) return;
    if (side == &player_ && Check_MasuNo(MASU_EFFECT_NO_STARTUP_SKILL)) return;
    BattleServerCodec::readStartupSkills(skillEffects, side == &player_, side->startupSkills);
}

void SceneBattle::_Set_SupportData(const picojson::object& supportMaster) {
    BattleServerCodec::readSupport(supportMaster, supporter_);
}

// ---- the finish call

void SceneBattle::_Send_Finish() {
    const bool won = _Is_Win();
    const std::string body = BattleServerCodec::finishBody(won, gaveUp_, phase_, log_->Get_LogJson());
    const kite::SEL_CallFuncO callback = callfuncO_selector(SceneBattle::_Callback_FinishEnd);
    result_.received = false;
    // Kept first, then the verdict saved (the state that says the finish
    // is out and its reply awaited), then sent: a restart at that state
    // sends the kept finish again; one before it finds the verdict unsaved
    // and the kept finish never sent.
    const bool kept = ReplayCall::store(ReplayCall::kBattleFinish, WebRequest::kPOST, finishUrl_, body.c_str());
    const bool saved = _Save_BattleFile(won ? RESTORE_BATTLE_WON : RESTORE_BATTLE_LOST);
    if (!kept || !saved) _Tell_StorageFailure();
    if (kept) {
        ReplayCall::send(this, ReplayCall::kBattleFinish, this, callback);
        return;
    }
    HttpConnection::requestUrl(this, WebRequest::kPOST, finishUrl_.c_str(), body.c_str(), this, callback);
}

void SceneBattle::_Resend_Finish() {
    result_.received = false;
    ReplayCall::send(this, ReplayCall::kBattleFinish, this, callfuncO_selector(SceneBattle::_Callback_FinishEnd));
}

void SceneBattle::_Callback_FinishEnd(kite::Ref* reply) {
    const char* text = textOf(reply);
    resultText_ = text ? text : "";
    if (text) _Set_ResultResponse(text);
    result_.received = true;
}

void SceneBattle::_Set_ResultResponse(const char* text) {
    BattleServerCodec::readFinishReply(JSON::JSONParse(text), gameData::getInstance()->userProfile.level, result_);
}


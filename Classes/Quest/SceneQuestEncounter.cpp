// The quest map's encounters and departures: the chip events of event
// squares, the rival and NPC battles, the raid event, the symbols that
// lead to a battle or a page, and leaving the map (the suspend call, the
// home refresh, the hand-off). The decisions of leaving are
// QuestLeaveRules'.
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestLeaveRules.h"
#include "Quest/SceneQuest.h"
#include "Quest/Symbol.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace mivet {

using zephraBase::Net::WebRequest;

namespace {

constexpr int kAnimRival = 34, kAnimRivalEvent = 43;
constexpr int kAnimRaidEvent = 35;
constexpr int kSlotEncounter = 2;
constexpr int kZEncounter = 3;
constexpr int kZBlackCover = 10;
constexpr int kGuideRival1 = 17, kGuideRival2 = 18, kGuideRival3 = 19;

// The stage data's "user_id" with every digit, whatever JSON kind it came as.
std::string userIdText(const picojson::object& stage) {
    // A missing id gives 0 as text. Strings and 64-bit integers are taken directly, so an id such
    // as 3000000000, too large for a signed 32-bit integer, keeps its digits; other kinds go
    // through getInteger.
    auto it = stage.find("user_id");
    if (it == stage.end()) return "0";
    if (it->second.is<std::string>()) return it->second.get<std::string>();
    if (it->second.is<int64_t>()) return std::to_string(it->second.get<int64_t>());
    return std::to_string(JSON::getInteger(stage, "user_id"));
}

}  // namespace

// ---------------------------------------------------------------- readers and dispatch

bool SceneQuest::_Get_RivalEncount() {
    const RivalInfo r = _Get_RivalInfo();
    // An encounter of 0 means no rival. The comparison is strict: a rival set for 5 is due once
    // the move counter reaches 6, not at 5.
    return r.encounter != 0 && r.encounter < questInfo->moveCounter;
}

// Returns 0 when an event was started, whose own callbacks then carry on, and 1 when the square
// has none and the caller must continue. The piece must exist, as its position is read without a
// test.
int SceneQuest::_Get_ChipEvent() {
    const int x = chip->current->x, y = chip->current->y;
    const ChipInfo here = _Get_Chip(x, y);
    if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
    // A rival that is due comes whatever the square holds.
    const int kind = _Get_RivalEncount() ? static_cast<int>(ChipInfo::EVENT_NPC_BATTLE) : here.eventKind;
    switch (kind) {
        case ChipInfo::EVENT_GREETING: setFriendEncount(2, x, y); return 0;
        case ChipInfo::EVENT_RANDOM: _Chip_RandEffect(); return 0;
        case ChipInfo::EVENT_NPC_BATTLE: setNpcBattleEncount(x, y); return 0;
        case ChipInfo::EVENT_RAID: setEventRaidEffect(); return 0;
        default: return 1;
    }
}

// ---------------------------------------------------------------- rival and NPC battles

void SceneQuest::setNpcBattleEncount(int, int) {
    // In the tutorial the encounter is queued behind the guide's three lines and started by the
    // guide. The return matters: falling through would start it a second time.
    if (tutorialRunning && tutorialGuide) {
        tutorialGuide->setMesRequest(guideCharacterId, kGuideRival1);
        tutorialGuide->setMesRequest(guideCharacterId, kGuideRival2);
        tutorialGuide->setMesRequest(guideCharacterId, kGuideRival3);
        tutorialGuide->setFuncRequest(this, callfunc_selector(SceneQuest::setRivalEcffect));
        tutorialGuide->start();
        return;
    }
    setRivalEcffect();
}

// A kagami symbol still standing on the player's square fights in the
// rival's place.
const MapObj* SceneQuest::kagamiHere() const {
    // Null also covers a map without symbols or without a piece. setRivalEcffect then takes the
    // rival, and gotoBattleScene looks at the rival's start script.
    if (!chip || !chip->symbol || !chip->current) return nullptr;
    const MapObj* s = chip->symbol->getCurrentObjectDataFromXY(chip->current->x, chip->current->y);
    return s && s->visible && s->type == Symbol::kKagami ? s : nullptr;
}

// Stores the opponent in questInfo, where the battle finds it after the map is left, and plays the
// encounter animation. Level, id and symbol id are written on both paths, so nothing of an earlier
// encounter remains in them.
void SceneQuest::setRivalEcffect() {
    if (mapContainer) mapContainer->removeChildByTag(kTagExpAnimation);
    const int animation = getEventID() >= 1 ? kAnimRivalEvent : kAnimRival;
    std::string opponent;
    SSPlayer* p = nullptr;
    if (const MapObj* kagami = kagamiHere()) {
        const SymbolInfo s = symbolCheck(kagami->id);
        questInfo->encounterLevel = s.user.level;
        questInfo->bossId = s.user.id;
        questInfo->symbolId = 0;
        // A kagami met in this way brings no drops, so the count is reset and entries of an
        // earlier encounter are not taken for its own.
        questInfo->battleCount = 0;
        opponent = s.user.nickname;
        p = SSController::load(kSlotEncounter, animation, nullptr);
    } else {
        const RivalInfo r = _Get_RivalInfo();
        questInfo->encounterLevel = r.level;
        questInfo->bossId = r.id;
        questInfo->symbolId = 0;
        opponent = r.name;
        // A rival may name its own animation data; otherwise the common one is used, which depends
        // on whether an event is running.
        if (!r.ssd.empty()) {
            std::vector<const char*> names;
            for (const std::string& f : r.files) names.push_back(f.c_str());
            // The image list ends with a null pointer. Its entries point into r.files, so r must
            // outlive the load. An empty list is passed as null, not as an array holding just the
            // end mark.
            names.push_back(nullptr);
            p = SSController::load(kSlotEncounter, r.ssd.c_str(), r.files.empty() ? nullptr : names.data());
        } else {
            p = SSController::load(kSlotEncounter, animation, nullptr);
        }
        // What the battle can give, and whether it brings a badge.
        int count = 0;
        for (const std::string& text : r.drops) {
            // The arrays in questInfo have kMaxBattleDrops places; further drops are left out.
            if (count >= QuestInfo_::kMaxBattleDrops) break;
            const picojson::object d = JSON::JSONParse(text.c_str());
            questInfo->battleValues[count] = JSON::getInteger(d, "id");
            questInfo->setBattleContentType(count, JSON::getString(d, "type").c_str());
            questInfo->setBattleDropName(count, JSON::getString(d, "name").c_str());
            ++count;
        }
        // Written after the loop, so it equals the number of entries filled, and is 0 for a rival
        // without drops.
        questInfo->battleCount = count;
        // Needs a badge on the rival and at most two won so far: with 0, 1 or 2 the chance stands,
        // with 3 it does not.
        questInfo->badgeChance = questInfo->badgesWon <= 2 && !r.badge.empty();
    }
    // The level and the name are set before the balloon message and the player that show them.
    SSUserDataManager::setWorkData(1, questInfo->encounterLevel);
    SSUserDataManager::setWorkData(2, opponent.c_str());
    SSUserDataManager::Set_WindowTag(kTagWhiteBalloon);
    _Pop_MessageHalf(1);
    if (!p || !mapContainer) {
        // Without its animation the encounter goes on at once.
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        rivalEcffectEnd();
        return;
    }
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    p->Set_EndCallback(this, callfunc_selector(SceneQuest::rivalEcffectEnd));
    const kite::Size size = mapContainer->getContentSize();
    // A container without a size would put the player in the corner, so fixed coordinates stand in
    // for the middle.
    p->setPosition(size.width > 0 ? size.width / 2 : 160, size.height > 0 ? size.height / 2 : 102.5f);
    mapContainer->removeChildByTag(kTagEncounter);
    mapContainer->addChild(p, kZEncounter, kTagEncounter);
}

void SceneQuest::rivalEcffectEnd() {
    if (kite::Node* balloon = getChildByTag(kTagBlueBalloon)) balloon->runAction(kite::FadeOut::create(0.3f));
    // Set here and not by the next step, so it holds however the battle is reached.
    mapTouch = true;
    npcBattleEncountEnd();
}

// Fades the screen to black in one second and then goes on to the battle. If the cover cannot be
// created, the fade is left out and the battle follows at once.
void SceneQuest::npcBattleEncountEnd() {
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    kite::LayerColor* cover = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), win.width, win.height);
    if (!cover) {
        gotoBattleScene();
        return;
    }
    // The cover is created opaque, so it has to be made invisible before the fade to 255.
    cover->setOpacity(0);
    removeChildByTag(kTagEncounter);
    addChild(cover, kZBlackCover, kTagEncounter);
    cover->runAction(kite::Sequence::create(
        kite::FadeTo::create(1.0f, 255),
        kite::CallFunc::create(this, callfunc_selector(SceneQuest::gotoBattleScene)), nullptr));
}

void SceneQuest::gotoBattleScene() {
    // The start script belongs to the rival, so it is skipped when a kagami fights in the rival's
    // place.
    if (!kagamiHere() && !_Get_RivalInfo().startScript.empty()) {
        setScriptRun3();
        return;
    }
    // In the tutorial too: a home refresh without reason 2 would hand off
    // nowhere and the map would stand.
    leaveMap(QUEST_LEAVE_BATTLE);
}

void SceneQuest::setScriptRun3() {
    // A layer left from an earlier script is freed before its pointer is overwritten.
    freeScript(rivalScriptLayer);
    rivalScriptLayer = new ScriptLayer();
    rivalScriptLayer->create();
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // Centres the layer vertically: a height of 400 in a window of 480 puts it at 40.
    rivalScriptLayer->setPosition(0, (win.height - rivalScriptLayer->getContentSize().height) / 2);
    addChild(rivalScriptLayer, 6, kTagScript);
    show(this, kTagDarkMapCover, false);
    show(mapSprite(), kTagSquareLayer, true);
    startEncounterScript(rivalScriptLayer, _Get_RivalInfo().startScript);
    // The script has no end callback; scriptRun3Wait asks for its end at each step.
    state = State(&SceneQuest::scriptRun3Wait);
}

// Puts the script into the layer and starts it, then dims the title and locks the drop list and
// scrolling. The layer is started even if the script is absent. releaseEncounterScript undoes the
// dimming and the locks and must follow once the script ends; the music stays stopped.
void SceneQuest::startEncounterScript(ScriptLayer* layer, const std::string& name) {
    if (!name.empty() && ResourceManager::check(RESOURCE_TYPE_SCRIPT, name.c_str())) {
        int size = 0;
        if (unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, name.c_str(), size))
            layer->Load_Script(bytes, size);
    }
    layer->Start();
    if (kite::Node* title = getChildByTag(kTagTitle)) title->setOpacity(64);
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, false);
    if (mapScrollView) mapScrollView->setTouchEnabled(false);
    AppSoundPlayer::stopBGM();
}

void SceneQuest::releaseEncounterScript() {
    if (kite::Node* title = getChildByTag(kTagTitle)) title->setOpacity(255);
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, true);
    if (mapScrollView) mapScrollView->setTouchEnabled(true);
    show(this, kTagDarkMapCover, false);
    show(mapSprite(), kTagSquareLayer, true);
}

SceneQuest::State SceneQuest::scriptRun3Wait() {
    if (!rivalScriptLayer) return State();
    // Returning itself keeps the wait going; an empty State ends it.
    if (!rivalScriptLayer->Check_End()) return State(&SceneQuest::scriptRun3Wait);
    // The layer is freed only after Check_End reports the end. Leaving the map comes last, when
    // the controls are back as they were.
    freeScript(rivalScriptLayer);
    releaseEncounterScript();
    leaveMap(QUEST_LEAVE_BATTLE);
    return State();
}

// ---------------------------------------------------------------- the raid event and the symbols

void SceneQuest::setEventRaidEffect() {
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, true);
    SSPlayer* p = mapContainer ? SSController::load(kSlotEncounter, kAnimRaidEvent, nullptr) : nullptr;
    if (!p) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        // Without the animation the raid still goes ahead, directly from here.
        eventRaidEffectEnd();
        return;
    }
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    p->Set_EndCallback(this, callfunc_selector(SceneQuest::eventRaidEffectEnd));
    const kite::Size size = mapContainer->getContentSize();
    p->setPosition(size.width > 0 ? size.width / 2 : 160, size.height > 0 ? size.height / 2 : 102.5f);
    mapContainer->removeChildByTag(kTagEncounter);
    mapContainer->addChild(p, kZEncounter, kTagEncounter);
}

void SceneQuest::eventRaidEffectEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter);
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, true);
    setRaidBossEncount(chip->current->x, chip->current->y);
}

void SceneQuest::setKagamiBattleEncount(int x, int y) {
    mapTouch = false;
    const MapObj* s = chip->symbol ? chip->symbol->getCurrentObjectDataFromXY(x, y) : nullptr;
    // With no symbol on that square the lookup is made with -1, and questInfo takes whatever
    // symbolCheck gives for it.
    const SymbolInfo info = symbolCheck(s ? s->id : -1);
    questInfo->bossId = info.user.id;
    questInfo->encounterLevel = info.user.level;
    // Kept for httpUpdateOK, which builds the page's address from the symbol id and the level.
    questInfo->symbolId = info.symbolId;
    // A drop id of 0 means the symbol brings nothing. The count is then set to 0, so entry 0 of an
    // earlier encounter is not read.
    if (info.drop.id != 0) {
        questInfo->battleCount = 1;
        questInfo->battleValues[0] = info.drop.id;
        questInfo->setBattleContentType(0, info.drop.type.c_str());
        questInfo->setBattleDropName(0, info.drop.name.c_str());
    } else {
        questInfo->battleCount = 0;
    }
    gotoKagamiBattleScene();
}

void SceneQuest::setRaidBossEncount(int, int) {
    mapTouch = false;
    // The raid leaves by the same reason as a kagami battle, so the same hand-off serves both.
    gotoKagamiBattleScene();
}

void SceneQuest::gotoKagamiBattleScene() { leaveMap(QUEST_LEAVE_KAGAMI_BATTLE); }

void SceneQuest::setMikoShopEncount(int, int) {
    mapTouch = false;
    mikoShopEncountEnd();
}

void SceneQuest::mikoShopEncountEnd() { leaveMap(QUEST_LEAVE_MIKO_SHOP); }

// ---------------------------------------------------------------- leaving

void SceneQuest::leaveMap(int reason) {
    gameData* gd = gameData::getInstance();
    questInfo->leaveReason = reason;
    // The map's own position must be in questInfo before questInfo is handed to gameData in the
    // next step.
    _Set_MapResumeData();
    gd->Set_QuestResumeData(questInfo.get());
    if (QuestLeaveRules::questBattleFlag(reason)) gd->battleFromQuest = true;
    // An empty state keeps the map from taking further steps while the two requests are under way.
    state = State();
    httpSendSuspend();
}

QuestLeaveRules::SuspendIn SceneQuest::progressNumbers() const {
    QuestLeaveRules::SuspendIn in;
    in.userId = userIdText(SQJson);
    in.stageId = JSON::getInteger(SQJson, "stage_id");
    in.supporterUserId = questInfo->supporterUserId;
    in.deckIndex = questInfo->deckIndex;
    in.challengeCount = getChallengeCount();
    in.totalExp = questInfo->totalExp;
    in.totalPoint = questInfo->totalPoint;
    // Held between 0 and kMaxRoutes, so a bad count cannot read outside routeA: -1 gives no ids,
    // and a count above the limit gives kMaxRoutes.
    const int routes = questInfo->routeCount < 0 ? 0 : std::min(questInfo->routeCount, QuestInfo_::kMaxRoutes);
    for (int i = 0; i < routes; ++i) in.checkIds.push_back(static_cast<uint32_t>(questInfo->routeA[i]));
    return in;
}

void SceneQuest::httpSendSuspend() {
    const QuestLeaveRules::SuspendIn in = progressNumbers();
    // Kept in a member, so the body last sent can still be read after this call.
    lastSuspendBody = QuestLeaveRules::suspendBody(in);
    HttpConnection::request(this, WebRequest::kPOST, QuestLeaveRules::suspendPath(in.stageId).c_str(),
                            lastSuspendBody.c_str(), this, callfuncO_selector(SceneQuest::httpResponse3));
}

void SceneQuest::httpResponse3(kite::Ref*) {
    gameData* gd = gameData::getInstance();
    // The gains are zeroed in questInfo and, below, in the resume data too, before Save_QuestData
    // writes anything.
    questInfo->expGainA = 0;
    questInfo->expGainB = 0;
    gd->Reset_QuestResumeDataExp();
    const int save = QuestLeaveRules::suspendSaveState(questInfo->leaveReason, tutorialRunning, gd->Get_RestoreState());
    // A negative result means nothing is to be saved for this way of leaving.
    if (save >= 0) gd->Save_QuestData(save);
    // The hand-off waits for this second reply, so the next scene starts after the user data was
    // refreshed.
    HttpConnection::request(this, WebRequest::kGET, "users/home.json", nullptr, this,
                            callfuncO_selector(SceneQuest::httpUpdateOK));
}

void SceneQuest::httpUpdateOK(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    // A reply that is not a string, or an empty one, leaves the user data as it was; the hand-off
    // below happens all the same.
    if (text && text->getCString() && *text->getCString()) UtilFunc::Set_UserData(text->getCString(), false);
    switch (QuestLeaveRules::handoff(questInfo->leaveReason)) {
        case QuestLeaveRules::TO_BATTLE: SceneRoutes::replace(SceneId::Battle); break;
        case QuestLeaveRules::TO_KAGAMI_PAGE:
            UtilFunc::callWebView(QuestLeaveRules::kagamiPageUrl(gameData::Get_HostUrl(), questInfo->encounterLevel,
                                                                 questInfo->stageId, questInfo->symbolId)
                                      .c_str(),
                                  UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
            break;
        case QuestLeaveRules::TO_MIKO_PAGE:
            UtilFunc::callWebView(QuestLeaveRules::mikoPageUrl(gameData::Get_HostUrl(), questInfo->stageId).c_str(),
                                  UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
            break;
        case QuestLeaveRules::TO_NOWHERE: break;
    }
}

}  // namespace mivet

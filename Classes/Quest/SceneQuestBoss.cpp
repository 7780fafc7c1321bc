// The quest map's stage boss and the story scripts that close an
// encounter: the boss met on the goal (its pictures, its animation, its
// script, then the boss battle), and the finish scripts of a rival and of a
// met symbol, after which the encounter's rewards follow. The reward each
// leave reason brings is QuestLeaveRules'.
#include <cstdio>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Graphic/ScriptLayer.h"
#include "Http/r4CCData.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestLeaveRules.h"
#include "Quest/SceneQuest.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ScrollView.h"
#include "engine/Node.h"

namespace mivet {

namespace {

constexpr int kAnimBoss = 33, kAnimBossEvent = 42;
constexpr int kSlotBoss = 2;
constexpr int kZBoss = 3;
constexpr int kZScript = 3;
// Silent resends of a boss picture before the animation goes on without it.
constexpr int kBossPictureRetries = 3;
const char* const kBossPlaceholderC = "boss_00000_c.png";
const char* const kBossPlaceholderN = "boss_00000_n.png";

}  // namespace

std::string SceneQuest::bossPicture(int bossId, char kind) {
    char name[40];
    std::snprintf(name, sizeof name, "boss_%05d_%c.png", bossId, kind);
    return name;
}

// ---------------------------------------------------------------- the boss

void SceneQuest::callStageBoss() {
    if (!chip || !chip->current) return;
    setStageBossEncount(chip->current->x, chip->current->y);
}

void SceneQuest::setStageBossEncount(int, int) {
    mapTouch = false;
    setMenuItemEnabled(this, kTagHeaderMenu, kTagDropListButton, false);
    removeDeckChara();
    const picojson::object boss = JSON::getObject(SQJson, "boss");
    questInfo->bossId = JSON::getInteger(boss, "id");
    questInfo->encounterLevel = JSON::getInteger(boss, "level");
    questInfo->symbolId = 0;
    questInfo->battleCount = 0;
    // Fetched off the game thread, one after the other: the animation waits
    // for both to be in or to have failed.
    bossFetches.clear();
    for (char kind : {'c', 'n'}) {
        const std::string name = bossPicture(questInfo->bossId, kind);
        if (!ResourceManager::check(RESOURCE_TYPE_BOSS, name.c_str())) bossFetches.push_back(name);
    }
    fetchBossPicture();
}

void SceneQuest::fetchBossPicture() {
    while (!bossFetches.empty()) {
        const std::string& name = bossFetches.front();
        if (ResourceManager::DownloadEx(RESOURCE_TYPE_BOSS, name.c_str(), this,
                                        callfuncO_selector(SceneQuest::bossPictureArrived), true,
                                        kBossPictureRetries))
            return;
        Print_Msg(2, kSourcePath, __LINE__, "boss picture %s not requested",
                  ResourceManager::printable(name.c_str()).c_str());
        bossFetches.erase(bossFetches.begin());
    }
    playStageBossEncount();
}

void SceneQuest::bossPictureArrived(kite::Ref* reply) {
    auto* data = dynamic_cast<r4CCData*>(reply);
    if (!bossFetches.empty()) {
        const std::string name = bossFetches.front();
        bossFetches.erase(bossFetches.begin());
        const bool got = data && data->tag == 200 && data->data && data->length > 0;
        if (!got || !ResourceManager::save(RESOURCE_TYPE_BOSS, name.c_str(), data->data,
                                           static_cast<int>(data->length - 1)))
            Print_Msg(2, kSourcePath, __LINE__, "boss picture %s not fetched",
                      ResourceManager::printable(name.c_str()).c_str());
    }
    if (data) data->release();
    fetchBossPicture();
}

void SceneQuest::playStageBossEncount() {
    const int number = getEventID() >= 1 ? kAnimBossEvent : kAnimBoss;
    SSPlayer* p = nullptr;
    if (mapContainer) {
        // A picture that could not be had leaves the animation's own.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(number));
        const std::string c = bossPicture(questInfo->bossId, 'c'), n = bossPicture(questInfo->bossId, 'n');
        if (ResourceManager::check(RESOURCE_TYPE_BOSS, c.c_str())) SSimageListTemp::Replace_Name(kBossPlaceholderC, c.c_str());
        if (ResourceManager::check(RESOURCE_TYPE_BOSS, n.c_str())) SSimageListTemp::Replace_Name(kBossPlaceholderN, n.c_str());
        p = SSController::load(kSlotBoss, number, SSimageListTemp::Get_ImageList());
    }
    if (!p) {
        // Without its animation the boss's script comes at once.
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        stageBossEncountEnd();
        return;
    }
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
    p->Set_EndCallback(this, callfunc_selector(SceneQuest::stageBossEncountEnd));
    const kite::Size size = mapContainer->getContentSize();
    p->setPosition(size.width > 0 ? size.width / 2 : 160, size.height > 0 ? size.height / 2 : 102.5f);
    mapContainer->removeChildByTag(kTagEncounter2);
    mapContainer->addChild(p, kZBoss, kTagEncounter2);
}

void SceneQuest::stageBossEncountEnd() {
    if (mapContainer) mapContainer->removeChildByTag(kTagEncounter2);
    setScriptRun2(1);
}

// ---------------------------------------------------------------- the scripts that close an encounter

void SceneQuest::setScriptRun2(int kind) {
    scriptKind = kind;
    freeScript(scriptLayer);
    scriptLayer = new ScriptLayer();
    scriptLayer->create();
    scriptLayer->setPosition(0, -9);
    if (mapContainer) mapContainer->addChild(scriptLayer, kZScript, kTagScript);
    show(this, kTagDarkMapCover, false);
    show(mapSprite(), kTagSquareLayer, true);
    std::string name;
    switch (kind) {
        case 1: name = questInfo->questTexts[4]; break;  // the stage's "boss_script"
        case 2: name = _Get_RivalInfo().finishScript; break;
        case 3: name = symbolHere().finishScript; break;
        default: break;
    }
    startEncounterScript(scriptLayer, name);
    state = State(&SceneQuest::scriptRun2Wait);
}

SceneQuest::State SceneQuest::scriptRun2Wait() {
    if (!scriptLayer) return State();
    if (!scriptLayer->Check_End()) return State(&SceneQuest::scriptRun2Wait);
    freeScript(scriptLayer);
    releaseEncounterScript();
    if (scriptKind == 1) {
        leaveMap(QUEST_LEAVE_STAGE_BOSS);
        return State();
    }
    switch (QuestLeaveRules::afterFinishScript(questInfo->leaveReason, questInfo->badgeChance)) {
        case QuestLeaveRules::REWARD_BADGE: setGetBadge(); break;
        case QuestLeaveRules::REWARD_BATTLE_DROPS: setGetBattleDrop(); break;
        case QuestLeaveRules::REWARD_KIZUNA: setKizunaUp(); break;
        case QuestLeaveRules::REWARD_NONE: break;
    }
    return State();
}

}  // namespace mivet

// The quest map's scene: life cycle, the frame, touches, reading the game
// state, the record's route and moving state.
#include "Quest/SceneQuest.h"

#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSUserDataManager.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4SkeExpBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestMapRules.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ScrollView.h"
#include "Widgets/SimpleAnimation.h"
#include "Widgets/SpriteManager.h"
#include "Widgets/TutorialLayer.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace mivet {

picojson::object SceneQuest::SQJson;
UserDeck SceneQuest::userDeck;
kite::Node* SceneQuest::mapContainer = nullptr;
kite::Layer* SceneQuest::effectLayer = nullptr;
kite::Node* SceneQuest::mapLayer = nullptr;
ScrollView* SceneQuest::topScrollView = nullptr;
ScrollView* SceneQuest::mapScrollView = nullptr;
bool SceneQuest::tutorialRunning = false;
TutorialLayer* SceneQuest::tutorialGuide = nullptr;
int SceneQuest::guideCharacterId = 0;
int SceneQuest::guideCardId = 0;
ScriptLayer* SceneQuest::scriptLayer = nullptr;
ScriptLayer* SceneQuest::rivalScriptLayer = nullptr;
int SceneQuest::scriptKind = 0;
float SceneQuest::legDuration = 0.4f;
float SceneQuest::gimmickTurnDuration = 0.1f;
float SceneQuest::symbolMoveDuration = 0.1f;

namespace {

// A text of the stage data as a raw array: its bytes and a zero byte; a
// value that is no text, or an empty one, leaves the array absent.
void copyArray(const picojson::object& stage, const char* key, std::vector<uint8_t>& out) {
    out.clear();
    auto it = stage.find(key);
    if (it == stage.end() || !it->second.is<std::string>()) return;
    const std::string& text = it->second.get<std::string>();
    if (text.empty()) return;
    out.assign(text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

SceneQuest::SceneQuest()
    : questInfo(new QuestInfo_()),
      animation(new SimpleAnimation(this)),
      sprites(new SpriteManager(this)),
      touchLock(new zephraBase::ZPInteractionControl<void>()) {
    clearFileLevel();
    owner_ = this;
    _Init_Quest();
}

SceneQuest::~SceneQuest() {
    freeScript(scriptLayer);
    freeScript(rivalScriptLayer);
    if (owner_ == this) {
        clearFileLevel();
        owner_ = nullptr;
    }
}

void SceneQuest::clearFileLevel() {
    SQJson.clear();
    userDeck = UserDeck();
    mapContainer = nullptr;
    effectLayer = nullptr;
    mapLayer = nullptr;
    topScrollView = nullptr;
    mapScrollView = nullptr;
    tutorialRunning = false;
    tutorialGuide = nullptr;
    guideCharacterId = 0;
    guideCardId = 0;
    scriptLayer = nullptr;
    rivalScriptLayer = nullptr;
    scriptKind = 0;
}

void SceneQuest::freeScript(ScriptLayer*& layer) {
    if (!layer || owner_ != this) return;
    layer->removeFromParentAndCleanup(true);
    layer->release();
    delete layer;
    layer = nullptr;
}

// ---------------------------------------------------------------- life cycle

void SceneQuest::initScene() { scheduleOnce(schedule_selector(SceneQuest::_Init_Scene), 0.1f); }

void SceneQuest::termScene() {
    expBar = nullptr;
    AppSoundPlayer::stopBGM();
    SSUserDataManager::setFunction(5, nullptr);  // the happy voice goes with the map
    HttpConnection::cancel();
    SSController::release();
}

void SceneQuest::visit(kite::RenderState& rs) {
    if (!isVisible()) return;
    for (kite::Node* child : getChildren()) {
        if (!child) break;
        child->visit(rs);
    }
}

void SceneQuest::updateScene(float) {
    if (expBar && profile) {
        expBar->updateExpBar(QuestMapRules::expBarPercent(*profile));
        expBar->Update_SkbBar(static_cast<float>(profile->skbGauge));
    }
    if (kite::Node* list = getChildByTag(kTagDropList)) {
        if (kite::Node* bar = list->getChildByTag(kTagDropListBar)) {
            for (kite::Node* child : list->getChildren())
                if (auto* view = dynamic_cast<ScrollView*>(child)) {
                    UtilFunc::setScrollBar(bar, view->getScrollPersent());
                    break;
                }
        }
    }
    animation->update();
    // A callback the handler sets off at once (a turn arrow's end, a chip
    // event's next state) installs its state while the handler runs: an
    // empty result then keeps it, or the map would wait for ever.
    const State running = state;
    state = State();
    const State next = running.updateScene(this);
    if (!next.empty() || state.empty()) state = next;
}

// ---------------------------------------------------------------- touches

void SceneQuest::ccTouchesBegan(const kite::TouchSet& touches) {
    for (kite::Touch* t : touches) {
        const kite::Vec2 p = t->getLocation();
        if (mapTouch && hitMaskingInside(p)) {
            dragging = true;
            if (waitTap) {
                waitTap = false;
                state = State(&SceneQuest::_Set_MovePoint);
            } else if ((!tutorialGuide || tutorialGuide->checkEnd() != TUTORIAL_STATE_RUNNING) && !rivalScriptLayer) {
                AppSoundPlayer::playSE(kSeMapTouch);
            }
        }
        touchStart = p;
    }
}

void SceneQuest::ccTouchesEnded(const kite::TouchSet& touches) {
    for (kite::Touch* t : touches) {
        touchPoint = t->getLocation();
        if (QuestMapRules::movedBeyondTap(touchStart, touchPoint)) moved = true;
        if (mapTouch && dragging) {
            dragging = false;
            if (state.compareProcess(&SceneQuest::setIdle) && !moved && questInfo->diceLeft < 1) {
                _Dice_AnimeStart();
                _Go_AnimeEnd();
            }
        }
        moved = false;
        if (!tutorialGuide || tutorialGuide->checkEnd() != TUTORIAL_STATE_RUNNING) SSController::touchEnded();
        if (mapContainer && mapContainer->getChildByTag(kTagGreetingLeader)) SkipFriendEncount();
        if (state.compareProcess(&SceneQuest::setClear)) state = State(&SceneQuest::setClearEnd);
    }
}

// ---------------------------------------------------------------- the game state

void SceneQuest::_Init_Quest() {
    *questInfo = QuestInfo_();
    finishing = false;
}

bool SceneQuest::_Get_GameData() {
    gameData* gd = gameData::getInstance();
    // 1. The stage data and the player.
    SQJson = gd->questJson[0];
    stage = QuestStageData(SQJson);
    questInfo->questTexts[0] = gd->stageName;
    profile = &gd->userProfile;
    // 2. The record of an earlier visit.
    resuming = gd->Copy_QuestResumeData(questInfo.get());
    // 3. The decks and the stage's numbers.
    userDeck = gd->userDeck;
    questInfo->stageId = gd->stageId;
    questInfo->deckIndex = gd->questDeckIndex;
    questInfo->supporterUserId = gd->supporterUserId;
    questInfo->levelKey = gd->questStartLevel;
    // The deck index picks a deck of userDeck: from a resume file it is
    // outside input.
    if (!UserDeck::validDeck(questInfo->deckIndex)) return false;
    // 4. The tutorial.
    tutorialRunning = gd->tutorialInProgress;
    // 5. Badges at a fresh start.
    if (!resuming) questInfo->badgesWon = tutorialRunning ? 0 : stage.badge();
    // 6. The stage's texts.
    static const char* const kTexts[6] = {"image", "bgm", "start_script", "boss_script", "map_bg_bottom", "map_bg_tile"};
    for (int i = 0; i < 6; ++i) questInfo->questTexts[i + 1] = JSON::getString(SQJson, kTexts[i]);
    // 7. The deck's voices.
    voiceCardInfosSetting();
    // 8. The map arrays.
    copyArray(SQJson, "stage_dat", mapRaw);
    copyArray(SQJson, "gimmick_dat", gimmickRaw);
    copyArray(SQJson, "symbol_dat", symbolRaw);
    // 9. By the resume state: music off at a start, the gains since the
    // last suspend into the player at a step's resume (state 4 is read here
    // as the map always read it, though nothing writes it).
    const int restore = gd->Get_RestoreState();
    if (restore == RESTORE_NONE || restore == RESTORE_STAGE_STARTED) {
        AppSoundPlayer::stopBGM();
    } else if (restore == RESTORE_MAP_STEP || restore == 4) {
        profile->exp += questInfo->expGainA;
        profile->money += questInfo->expGainB;
        _Check_LevelUp();
    }
    return true;
}

RawWords SceneQuest::wordsOf(const std::vector<uint8_t>& raw) {
    return raw.empty() ? RawWords() : RawWords(raw.data(), raw.size() - 1);
}

void SceneQuest::_Init_Scene(float) {
    // 1.
    SSController::release();
    if (!_Get_GameData()) {
        _Refuse_Stage("deck index " + std::to_string(questInfo->deckIndex));
        return;
    }
    setTouchEnabled(true);
    // 2. The area view above the map, moved only by code.
    mapContainer = kite::Node::create();
    mapContainer->setPosition(0, 0);
    mapContainer->setTag(kTagMapContainer);
    topScrollView = ScrollView::create(kite::Size(320, 205), mapContainer);
    if (topScrollView) {
        topScrollView->setContentSize(kite::Size(320, 205));
        topScrollView->setPosition(0, 247);
        topScrollView->setContentOffset(kite::Vec2(0, 0));
        topScrollView->setTouchEnabled(false);
        addChild(topScrollView);
    }
    // 3. The area picture and its copy.
    if (kite::Sprite* picture = makeResourceSprite(2, questInfo->questTexts[1])) {
        picture->setPosition(160, 103);
        mapContainer->addChild(picture, 0, kTagAreaPicture);
        _Copy_TexInfo(picture);
    }
    // 4. The screen, then the frame.
    _Create_MemuBase();
    _Create_Map();
    if (refused_) return;
    _Create_Other1();
    _Create_Other2();
    schedule(schedule_selector(SceneQuest::updateScene));
}

void SceneQuest::_Copy_TexInfo(kite::Sprite* picture) {
    const kite::Size size = picture->getContentSize();
    kite::RenderTexture* copy = kite::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!copy) return;
    copy->setPosition(picture->getPosition());
    mapContainer->addChild(copy, 0, kTagAreaTexture);
    // Drawn within the copy's own frame: the picture's centre at the copy's.
    const kite::Vec2 at = picture->getPosition();
    picture->setPosition(size.width / 2, size.height / 2);
    copy->begin();
    picture->visit();
    copy->end();
    picture->setPosition(at);
}

void SceneQuest::_Refuse_Stage(const std::string& why) {
    Print_Msg(2, kSourcePath, __LINE__, "quest map refused: %s", why.c_str());
    refused_ = true;
    gameData* gd = gameData::getInstance();
    gd->resumeStored = false;
    gd->Save_QuestData(RESTORE_NONE);
    state = State();
    // Its OK leaves for my page (the start scene in the tutorial).
    setErrorDialog();
}

// ---------------------------------------------------------------- states

SceneQuest::State SceneQuest::setQuitEnd() {
    SceneRoutes::replace(SceneId::Mypage);
    return State();
}

// ---------------------------------------------------------------- route and moving state

void SceneQuest::_Set_RouteData(uint32_t chipId, int x, int y) {
    QuestInfo_& q = *questInfo;
    if (q.routeCount >= QuestInfo_::kMaxRoutes) {
        Print_Msg(1, kSourcePath, __LINE__, "Route num > ROUTES_MAX");
        return;
    }
    const int n = q.routeCount < 0 ? 0 : q.routeCount;
    q.routeA[n] = static_cast<int32_t>(chipId);
    q.routeB[n] = x;
    q.routeC[n] = y;
    q.routeCount = n + 1;
}

void SceneQuest::_Set_MapResumeData() {
    if (!chip) return;
    QuestInfo_& q = *questInfo;
    for (std::size_t i = 0; i < chip->gimmick->count() && i < QuestInfo_::kObjects; ++i) {
        const MapObj& g = *chip->gimmick->at(i);
        q.objectTableB[i] = g.counter("reverse");
        q.objectTableA[i] = g.counter("count");
    }
    for (std::size_t j = 0; j < chip->symbol->count() && j < QuestInfo_::kObjects; ++j) {
        const MapObj& s = *chip->symbol->at(j);
        q.objectTableC[j] = s.counter("count");
        q.objectStates[j] = s.visible;
    }
}

// ---------------------------------------------------------------- counts

int SceneQuest::getItemNum() const { return QuestMapRules::getItemNum(*questInfo); }
int SceneQuest::getNormalCardNum() const { return QuestMapRules::getNormalCardNum(*questInfo); }
int SceneQuest::getRareCardNum() const { return QuestMapRules::getRareCardNum(*questInfo); }
int SceneQuest::getEventItemNum() const {
    return QuestMapRules::getEventItemNum(*questInfo, stage.eventItemId(), stage.eventItemQuantity());
}

kite::Rect SceneQuest::getMaskingRect() { return QuestMapRules::getMaskingRect(); }
bool SceneQuest::hitMaskingInside(const kite::Vec2& point) { return QuestMapRules::hitMaskingInside(point); }

kite::Sprite* SceneQuest::mapSprite() const {
    return mapLayer ? dynamic_cast<kite::Sprite*>(mapLayer->getChildByTag(kTagMapSprite)) : nullptr;
}

kite::Node* SceneQuest::squareLayer() const {
    kite::Sprite* s = mapSprite();
    return s ? s->getChildByTag(kTagSquareLayer) : nullptr;
}

}  // namespace mivet

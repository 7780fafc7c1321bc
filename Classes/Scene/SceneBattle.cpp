// The battle scene's spine: construction, the scene template's steps, the
// per-frame mode machine with its entry actions, the pre-battle step, the
// downloads, the opening and the ways out. (The later modes' bodies are in
// SceneBattlePhases.cpp, the give-up menu and touches in SceneBattleMenu.cpp,
// the server calls in SceneBattleServer.cpp, saving and resuming in
// SceneBattleSave.cpp, what the battle shows in SceneBattleScreen.cpp.)
#include "Scene/SceneBattle.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Battle/r4BattleSkill.h"
#include "Battle/r4BattleSkillWindow.h"
#include "Battle/r4BattleVoice.h"
#include "Common/DarkLayer.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/ReplayCall.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/SpriteManager.h"
#include "Widgets/TutorialLayer.h"
#include "Widgets/r4Counter.h"
#include "Widgets/r4DamageCounter.h"
#include "engine/kite.h"

namespace {

const char* const kPath = SceneBattle::kSourcePath;

// The opening's card animations by deck slot (lane-major: thumbL, leaderC, thumbR).
const int kPlayerIn[9] = {245, 247, 246, 252, 254, 253, 259, 261, 260};
// Each idle number is the entrance number of the same slot plus 3: slot 4 enters with 254 and
// idles with 257. The enemy tables below keep the same rule, so an entrance and its idle have to
// be renumbered together.
const int kPlayerIdl[9] = {248, 250, 249, 255, 257, 256, 262, 264, 263};
// The lanes do not rise in order here: slots 0 to 2 use 360 to 362, slots 3 to 5 use 366 to 368
// and slots 6 to 8 go back to 354 to 356. Sorting the table would put the cards in the wrong
// lanes.
const int kEnemyIn[9] = {360, 362, 361, 366, 368, 367, 354, 356, 355};
const int kEnemyIdl[9] = {363, 365, 364, 369, 371, 370, 357, 359, 358};

// The head-up counters: rows 0..9 of the player, 0..3 of the enemy.
struct CounterSpec {
    // Index into the side's counters array. The tables below are not sorted by it, so the position
    // of an entry in its table says nothing about the row it fills.
    int row;
    int digits;
    const char* image;
    int glyph;
    // Decides which way a number grows from x: 1 ends it at x, 0 starts it there and 0.5 centres
    // it.
    float anchorX;
    float scale;
    bool yellow;
    float x, y;
};
// Row 0 receives the player's level. The other nine form three groups of three, rows 1 to 3, 4 to
// 6 and 7 to 9, set out from left to right. Within a group the large number ends left of the small
// ones: in the first group row 1 ends at x 56, while the single digit of row 3 ends at x 63, just
// where row 2 begins.
const CounterSpec kPlayerCounters[] = {
    {0, 3, "font22.png", 9, 0.5f, 1.0f, false, 300, 41},   {1, 6, "font30.png", 14, 1.0f, 0.6f, true, 56, 22},
    {4, 6, "font30.png", 14, 1.0f, 0.6f, true, 162, 22},   {7, 6, "font30.png", 14, 1.0f, 0.6f, true, 267, 22},
    {2, 6, "font22.png", 9, 0.0f, 0.75f, false, 63, 22},   {5, 6, "font22.png", 9, 0.0f, 0.75f, false, 169, 22},
    {8, 6, "font22.png", 9, 0.0f, 0.75f, false, 274, 22},  {3, 1, "font22.png", 9, 1.0f, 0.75f, false, 63, 22},
    {6, 1, "font22.png", 9, 1.0f, 0.75f, false, 169, 22},  {9, 1, "font22.png", 9, 1.0f, 0.75f, false, 274, 22},
};
// The enemy has a level counter and a single group, built like one of the player's: row 1 ends at
// x 165, row 3 ends at 175 and row 2 begins at 178.
const CounterSpec kEnemyCounters[] = {
    {0, 3, "font22.png", 9, 0.5f, 1.0f, false, 22, 454},     {1, 5, "font30_q.png", 14, 1.0f, 1.0f, true, 165, 464},
    {2, 5, "font22_q.png", 9, 0.0f, 1.0f, false, 178, 464}, {3, 1, "font22.png", 9, 1.0f, 1.0f, false, 175, 464},
};

const int kWhite[3] = {255, 255, 255};
const int kYellow[3] = {255, 228, 0};

// Returns a hidden counter already added to the parent, or null when none could be created, so
// callers test the pointer before use. The anchor and scale belong to the label at child tag 1 and
// are applied after Initial; a caller that runs Initial again has to apply them again, as
// createCounters does for the phase counter.
r4Counter* makeCounter(kite::Node* parent, const CounterSpec& s) {
    r4Counter* c = r4Counter::create();
    if (!c) return nullptr;
    c->Initial(0, s.digits, 1.0f, s.yellow ? kYellow : kWhite, s.image, s.glyph, s.glyph, '*');
    if (kite::Node* label = c->getChildByTag(1)) {
        label->setAnchorPoint(kite::Vec2(s.anchorX, 0.5f));
        label->setScale(s.scale);
    }
    c->setPosition(s.x, s.y);
    c->setVisible(false);
    parent->addChild(c, SceneBattle::kZCounter);
    return c;
}

// Placed one z step above the head-up counters (8 + 1 = 9), so a damage or heal number is drawn
// over them. Like makeCounter, it gives null on failure and leaves the new node hidden.
r4DamageCounter* makeDamageCounter(kite::Node* parent, const char* image, float x, float y) {
    r4DamageCounter* d = r4DamageCounter::create();
    if (!d) return nullptr;
    d->Initial(0, image);
    d->setPosition(x, y);
    d->setVisible(false);
    parent->addChild(d, SceneBattle::kZCounter + 1);
    return d;
}

}  // namespace

// Indexed by timeline slot and strictly rising. The distance to the next entry is the room a slot
// has: slot 0 runs from 235 to 254, 20 numbers, and slot 5 from 385 to 484, 100 numbers. Raising
// one base takes room from its own slot and gives it to the one before.
const int SceneBattle::kTimelineBase[TIMELINE_COUNT] = {235, 255, 275, 295, 335, 385, 485, 535, 585};

// ---- construction

SceneBattle::SceneBattle() {
    player_.line = -1;
    SSController::release();
    sprites_ = new SpriteManager(this);
    touchLock_ = new zephraBase::ZPInteractionControl<void>();
    log_ = new r4BattleLog();
    // The components receive the addresses of the scene's own player_ and enemy_, so one pair of
    // records serves the log, the calculation, the skills, the bars, the voice and the exchange. A
    // change made through the scene is a change to the records they were given.
    log_->Set_PlayerInfo(&player_, &enemy_);
    log_->Set_Scene(this);
    // Made before hpBar_ and exchange_ are set up, since both are handed this pointer further
    // down.
    cal_ = new r4BattleCal();
    cal_->Set_PlayerInfo(&player_, &enemy_);
    cal_->Set_Scene(this);
    skill_ = new r4BattleSkill();
    skill_->Set_PlayerInfo(&player_, &enemy_);
    skill_->Set_Scene(this);
    skill_->Set_View(this);
    hpBar_ = new r4BattleHPBar(this, &player_, &enemy_);
    hpBar_->Set_Cal(cal_);
    hpBar_->Set_AttrCallback(this, callfuncND_selector(SceneBattle::User_AttrCallback));
    voice_ = new r4BattleVoice(this, &player_, &enemy_);
    skillWindow_ = new r4BattleSkillWindow(this);
    exchange_.Set_PlayerInfo(&player_, &enemy_);
    exchange_.Set_Cal(cal_);
    exchange_.Set_Tuning(&tuning_);
    exchange_.Set_Scene(this);
    // The lambda holds the scene's bare pointer; exchange_ is a member and goes with the scene.
    // The line is passed as an argument to "%s", so a percent sign in it is printed and not read
    // as a format.
    exchange_.Set_Debug([this](const std::string& line) { _Debug_Label("%s", line.c_str()); });
}

SceneBattle::~SceneBattle() {
    // Left without its termScene (the engine torn down): the timelines are
    // still held.
    for (SSTimelineManager*& tl : timelines_) {
        if (!tl) continue;
        tl->release();
        // The cast selects kite::Ref's release, which gives back a reference, as distinct from the
        // timeline's own release called just before it. The same cast is used for hpBar_ and
        // voice_ below.
        static_cast<kite::Ref*>(tl)->release();
        tl = nullptr;
    }
    if (tutorialLayer_) {
        tutorialLayer_->release();
        tutorialLayer_->removeFromParentAndCleanup(true);
        tutorialLayer_ = nullptr;
    }
    if (download_) {
        download_->release();
        // The layer has to leave the tree before the delete, or its parent would keep a pointer to
        // freed memory. It was made with new and is not autoreleased, so the scene deletes it
        // itself.
        download_->removeFromParentAndCleanup(true);
        delete download_;
        download_ = nullptr;
    }
    delete sprites_;
    delete touchLock_;
    delete log_;
    delete cal_;
    delete skill_;
    // The bars and the voice are reference counted, so the scene gives back its reference instead
    // of deleting them as it does the plain components.
    static_cast<kite::Ref*>(hpBar_)->release();
    static_cast<kite::Ref*>(voice_)->release();
    delete skillWindow_;
}

bool SceneBattle::init() { return zephraBase::ZPScene<SceneBattle>::init(); }

void SceneBattle::visit(kite::RenderState& rs) { kite::LayerColor::visit(rs); }

void SceneBattle::createCounters() {
    gameData* gd = gameData::getInstance();
    for (const CounterSpec& s : kPlayerCounters) player_.counters[s.row] = makeCounter(this, s);
    for (const CounterSpec& s : kEnemyCounters) enemy_.counters[s.row] = makeCounter(this, s);
    if (r4Counter* c = player_.counters[0]) c->targetValue = gd->userProfile.level;
    // An arena opponent's level is filled in later, by _Start_Battle from the pre-battle data; a
    // quest's encounter level is already in the game state here.
    if (isQuest())
        if (r4Counter* c = enemy_.counters[0]) c->targetValue = gd->questResume.encounterLevel;
    player_.damageCounter = makeDamageCounter(this, "number_battle.png", 200, 100);
    player_.criticalCounter = makeDamageCounter(this, "number_battle_critical.png", 200, 100);
    player_.healCounter = makeDamageCounter(this, "number_battle_heal.png", 200, 100);
    enemy_.damageCounter = makeDamageCounter(this, "number_battle.png", 200, 300);
    enemy_.criticalCounter = makeDamageCounter(this, "number_battle_critical.png", 200, 300);
    enemy_.healCounter = makeDamageCounter(this, "number_battle_heal.png", 200, 300);

    const CounterSpec phase = {0, 2, "font30.png", 14, 0.5f, 0.75f, false, 186, 41};
    phaseCounter_ = makeCounter(this, phase);
    if (phaseCounter_) {
        // A second Initial replaces the setup made by makeCounter: the value starts at 1 instead
        // of 0 and the third argument is 0 instead of 1. The label's anchor and scale are then set
        // once more.
        phaseCounter_->Initial(1, 2, 0.0f, kWhite, "font30.png", 14, 14, '*');
        if (kite::Node* label = phaseCounter_->getChildByTag(1)) {
            label->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
            label->setScale(0.75f);
        }
    }
    hpBar_->Set_PhaseCounter(phaseCounter_);
}

void SceneBattle::createMenuButton() {
    kite::Sprite* normal = kite::Sprite::create();
    kite::Sprite* pressed = kite::Sprite::create();
    // Both pictures are fully transparent 46 by 22 rectangles, so the item is a touch area and
    // draws nothing itself. The visible button is the "btn_menu" part of an HP bar's frame, which
    // initScene hides in a tutorial.
    for (kite::Sprite* s : {normal, pressed}) {
        s->setTextureRect(kite::Rect(0, 0, 46, 22));
        s->setOpacity(0);
    }
    MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, pressed, this, menu_selector(SceneBattle::_Menu_Button));
    item->setPosition(26, 43);
    MenuEx* menu = MenuEx::create(item, nullptr);
    menu->setPosition(0, 0);
    menu->setVisible(false);
    menu->setEnabled(false);
    addChild(menu, kTagMenuButton, kTagMenuButton);
}

void SceneBattle::initScene() {
    gameData* gd = gameData::getInstance();
    gaveUp_ = false;
    // A copy, not a reference to the game's deck: changes made during the battle stay in the scene
    // until termScene writes them back, which it does for a quest battle.
    userDeck_ = *gd->getUserDeck();
    userDeckNo_ = isQuest() ? gd->questResume.deckIndex : userDeck_.offensiveDeckIndex;
    if (!UserDeck::validDeck(userDeckNo_)) {
        // The index came from a file or a reply; a deck outside the set has
        // no slots to read.
        Print_Msg(3, kPath, __LINE__, "deck index %d out of range", userDeckNo_);
        userDeckNo_ = 0;
    }

    tutorialLayer_ = new TutorialLayer();
    tutorialLayer_->create(0);
    tutorialLayer_->autorelease();
    addChild(tutorialLayer_, kZTutorial);

    setColor(kite::Color3B(0, 0, 0));
    setOpacity(255);
    setTouchEnabled(true);

    // These layers are created once, hidden, and later found by tag: _Pre_Battle does nothing
    // without kTagPanelLayer, and Next_Mode looks up kTagFadeOut for the reward screen. Tag and z
    // are separate numbers, and kTagFadeOut is the one layer that starts opaque.
    const struct {
        int tag, z;
        uint8_t alpha;
    } fades[] = {{kTagPanelLayer, 10, 0}, {kTagResultLayer, 11, 0}, {kTagHeaderFooter, 12, 0},
                 {kTagOverlay, 10000, 0},  {kTagDialog, kZDialog, 0}, {kTagFadeOut, 16, 255}};
    for (const auto& f : fades) {
        FadeLayer* fade = FadeLayer::create(kite::Color4B(255, 255, 255, f.alpha));
        fade->setVisible(false);
        addChild(fade, f.z, f.tag);
    }
    DarkLayer* dark = DarkLayer::create();
    dark->setVisible(false);
    addChild(dark, 14, kTagDark);

    for (int type = 0; type < 4; ++type) hpBar_->Create_HPBar(type);
    createCounters();

    // An exit decided during this call is not taken at once: it waits in pendingExit_ until the
    // first updateScene, when the set-up has finished.
    _Get_HttpPvPBattle(true);

    createMenuButton();
    if (Is_Tutorial())
        if (SSPlayer* frame = hpBar_->Get_HPBar(1).base) frame->setChildVisible(false, "btn_menu");

    schedule(schedule_selector(SceneBattle::updateScene));
}

void SceneBattle::termScene() {
    gameData* gd = gameData::getInstance();
    // The frame update stops first, so no mode work runs against the timelines and layers taken
    // down below.
    unschedule(schedule_selector(SceneBattle::updateScene));
    SSController::release();
    if (isQuest()) {
        // The deck the quest battle was fought with becomes the offensive deck. If initScene had
        // to fall back to deck 0, it is 0 that is stored.
        userDeck_.offensiveDeckIndex = userDeckNo_;
        gd->updateUserDeck(userDeck_);
    }
    for (int i = 0; i < TIMELINE_COUNT; ++i) _Remove_TimeLine(i);
    if (tutorialLayer_) {
        tutorialLayer_->release();
        tutorialLayer_->removeFromParentAndCleanup(true);
        tutorialLayer_ = nullptr;
    }
    setVisible(false);
    // Leaving an arena battle drops its resume state here. A trip to the shop keeps it, and a
    // quest battle's state is cleared on its own way out, in _To_QuestSelect.
    if (!gd->battleFromShop && !isQuest()) gd->Save_RestoreState(0);
}

// ---- the frame

void SceneBattle::updateScene(float) {
    // The value is reset before the exit runs, so it is taken once, and the frame ends there
    // without any mode work.
    if (pendingExit_ >= 0) {
        const int exit = pendingExit_;
        pendingExit_ = -1;
        if (exit == BattleRouting::EXIT_QUEST_SELECT) _To_QuestSelect();
        else _To_ArenaTop();
        return;
    }
    // Outside the switch, so the bars go on moving in modes that have no work of their own, such
    // as the menu.
    hpBar_->Update_HP();
    switch (mode_) {
        case MODE_PRE_BATTLE: _Pre_Battle(); break;
        case MODE_DOWNLOAD:
            _Download();
            Next_Mode(MODE_RESOURCE_WAIT);
            break;
        case MODE_RESOURCE_WAIT: _Resource_Wait(); break;
        case MODE_SAVE: _Save_Start(); break;
        case MODE_OPENING: _Start_Battle(); break;
        case MODE_STARTUP_SKILL: _Startup_Skill(); break;
        case MODE_SUPPORT: _Support_Attack(); break;
        case MODE_SELECT_LINE: _Select_Line(); break;
        case MODE_EXCHANGE:
            // Until _Display_Attack answers true the mode stays. Then a decided battle goes to the
            // result and an undecided one to the turn check; with judging off both tests are
            // false, so the turn check follows.
            if (_Display_Attack(&player_)) Next_Mode(_Is_Win() || _Is_Lose() ? MODE_PRE_RESULT : MODE_TURN_CHECK);
            break;
        case MODE_TURN_CHECK: _Check_Turn(); break;
        case MODE_PRE_RESULT: _Pre_Result(); break;
        case MODE_DEAD_EFFECT: _Dead_Effect(); break;
        case MODE_RESULT: _Result(); break;
        case MODE_RESULT_ITEM: _Result_Item(); break;
        default: break;  // idle, the menu, the continue's wait, and the unused values
    }
    // Cleared after the mode has read it, so one move event counts for one frame. A finger that
    // rests gives a delta of zero in the next frame instead of repeating its last move.
    touch_.delta = kite::Vec2(0, 0);
}

void SceneBattle::Next_Mode(int mode) {
    // Entry actions run while mode_ still holds the mode being left. If one of them calls
    // Next_Mode itself, the assignments at the end of this outer call have the last word. Because
    // subStep_ goes back to 0 there, a caller that wants another step has to set it after this
    // call.
    switch (mode) {
        case MODE_PRE_RESULT:
            // The exchange may decide the battle from inside a callback that
            // the entry's own work sets off; the entry runs once.
            if (enteringPreResult_) return;
            enteringPreResult_ = true;
            // Depends on the mode the battle is decided in, so it has to be read before mode_ is
            // overwritten at the end.
            endKind_ = BattleRouting::endKindOf(mode_, _Is_Win(), _Is_Lose());
            _Battle_End();
            AppSoundPlayer::playSE(151);
            enteringPreResult_ = false;
            break;
        case MODE_DEAD_EFFECT: _Create_DeadAction(); break;
        case MODE_RESULT: _Startup_EffVisible(false); break;
        case MODE_RESULT_ITEM: {
            if (auto* fade = dynamic_cast<FadeLayer*>(getChildByTag(kTagFadeOut))) fade->end();
            if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagMenuButton))) {
                menu->setVisible(false);
                menu->setEnabled(false);
            }
            break;
        }
        default: break;
    }
    mode_ = mode;
    subStep_ = 0;
}

// ---- data

bool SceneBattle::isQuest() const { return gameData::getInstance()->battleFromQuest; }

// A plain search through the stored effects. _To_SceneQuest clears them to 0, so asking for 0
// would match a cleared entry.
bool SceneBattle::Check_MasuNo(int n) const {
    for (int effect : gameData::getInstance()->questResume.masuEffects)
        if (effect == n) return true;
    return false;
}

bool SceneBattle::Has_QuestSupporter() const {
    return isQuest() && gameData::getInstance()->questResume.supporterUserId > 0;
}

// A place is a card's position on the board, not its index in the vector, hence the search. With
// no side or no such card the answer is -1, which callers must test before converting it to
// size_t.
int SceneBattle::Get_CardListIndex(PLAYER_INFO* side, int place) const {
    if (!side) return -1;
    for (size_t i = 0; i < side->cards.size(); ++i)
        if (side->cards[i].place == place) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the cards vector, so it is good only until cards are added to or removed
// from that side. Null means that no card stands at the place.
SB_CARD_INFO* SceneBattle::_Get_EnemyCardInfo(int place) {
    const int i = Get_CardListIndex(&enemy_, place);
    return i < 0 ? nullptr : &enemy_.cards[static_cast<size_t>(i)];
}

SB_CARD_INFO* SceneBattle::_Get_PlayerCardInfo(int place) {
    const int i = Get_CardListIndex(&player_, place);
    return i < 0 ? nullptr : &player_.cards[static_cast<size_t>(i)];
}

SSTimelineManager* SceneBattle::Get_Timeline(int slot) const {
    return slot >= 0 && slot < TIMELINE_COUNT ? timelines_[slot] : nullptr;
}

bool SceneBattle::_Is_Win() const { return judging_ && BattleExchange::Is_Win(phase_, player_, enemy_); }

bool SceneBattle::_Is_Lose() const { return judging_ && BattleExchange::Is_Lose(phase_, player_, enemy_); }

void SceneBattle::_Battle_End() {
    SSTimelineManager* tl = timelines_[TIMELINE_EXCHANGE];
    if (!tl) return;
    // Walks the whole record range and passes over entries without a player or a parent. With the
    // callbacks removed, an animation still running out can no longer apply a hit to a battle that
    // is already decided. The timeline itself stays in its slot.
    for (int i = 0; i < SSTimelineManager::kMaxRecords; ++i) {
        SSPlayer* p = tl->getSSPlayer(i);
        if (!p || !tl->getParent(i)) continue;
        p->setStep(0.5f);
        p->setCallbackForUserdata(nullptr, nullptr);
    }
    tl->stop();
}

void SceneBattle::_Play_BGM() {
    AppSoundPlayer::stopBGM();
    const BattleRouting::Music m =
        BattleRouting::battleMusic(bgm_, isQuest(), gameData::getInstance()->questResume.leaveReason);
    // A track is named either by file or by table entry, and a file name wins when there is one.
    if (!m.file.empty()) AppSoundPlayer::playBGM(m.file.c_str());
    else AppSoundPlayer::playBGM(m.table);
}

void SceneBattle::_Debug_Label(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut to fit the buffer and still terminated. The line
    // number logged below is the one in this function, not the caller's.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Print_Msg(4, kPath, __LINE__, "%s", text);
}

int SceneBattle::_Get_EventID() const {
    // Text that does not begin with a number gives 0.
    return std::atoi(JSON::getString(gameData::getInstance()->questJson[0], "event_id").c_str());
}

// ---- pre-battle and downloads

void SceneBattle::_Pre_Battle() {
    kite::Node* panelLayer = getChildByTag(kTagPanelLayer);
    if (!panelLayer) return;
    // Step 0 shows the arena panel or skips it, step 1 polls its buttons, and steps 2 and 3 wait
    // for the reply to a change of opponent or to the start call. A quest battle, or one whose
    // start call is kept, goes from 0 straight to 3.
    switch (subStep_) {
        case 0:
            if (isQuest() || isStartKept()) {
                _To_BattleStart();
                subStep_ = 3;
                return;
            }
            if (kite::Node* bars = getChildByTag(kTagHeaderFooter)) {
                // The bars are shown but do not take touches, so the player cannot leave through
                // them while the panel is open.
                bars->setVisible(true);
                for (int tag : {kTagFooter, kTagHeader})
                    if (auto* l = dynamic_cast<kite::Layer*>(bars->getChildByTag(tag))) l->setTouchEnabled(false);
            }
            panelLayer->setVisible(true);
            subStep_ = 1;
            return;
        case 1: {
            r4BattlePvPMenu* panel = Get_PvPMenu();
            if (!panel) return;
            if (panel->isStartRequested()) {
                _To_BattleStart();
                subStep_ = 3;
            } else if (panel->isChange()) {
                // The panel is locked before the request goes out, so a second tap cannot ask for
                // another opponent, or start the battle, while the reply is awaited.
                panel->startButtonEnable(false);
                panel->changeButtonEnable(false);
                panel->setTouchEnabled(false);
                _Get_HttpPvPBattle(false);
                subStep_ = 2;
            }
            return;
        }
        default: return;  // 2 and 3: a reply moves on
    }
}

void SceneBattle::_Download() {
    gameData* gd = gameData::getInstance();
    const QuestInfo_& quest = gd->questResume;
    // For an arena battle background_ is left as it stands.
    if (isQuest()) {
        background_ = quest.leaveReason == 6
                          ? JSON::getString(JSON::getObject(gd->questJson[0], "boss"), "image")
                          : quest.questTexts[1];
    }
    BattleRouting::DownloadSources s;
    s.deck = &userDeck_;
    s.deckNo = userDeckNo_;
    s.enemy = &enemy_;
    s.supporterFairyId = supporter_.fairyId;
    s.supporterLimitBreak = supporter_.limitBreakCount;
    s.quest = isQuest();
    s.leaveReason = quest.leaveReason;
    s.bgm = bgm_;
    s.background = background_;
    // Limits the count to 0 to 5 before it is used as an index: -1 becomes 0 and 7 becomes 5. An
    // entry without a kind is then skipped.
    const int drops = quest.battleCount < 0 ? 0 : quest.battleCount > 5 ? 5 : quest.battleCount;
    for (int i = 0; i < drops; ++i) {
        const char* kind = quest.battleContentType(i);
        if (kind && *kind) s.drops.push_back({kind, quest.battleValues[i]});
    }
    prepareDeckVoices();

    // A layer left from an earlier download is taken down first, since the pointer is about to be
    // overwritten.
    if (download_) {
        download_->release();
        download_->removeFromParentAndCleanup(true);
        delete download_;
    }
    download_ = new ResourcesDownloadLayer();
    download_->create(4);
    for (const BattleRouting::Download& d : BattleRouting::downloadList(s))
        download_->Add_QueueRequest(d.type, d.name.c_str());
    // Started after the whole queue is filled. Its z keeps the layer above the battle, though
    // still below the tutorial.
    download_->start();
    download_->setPosition(0, 0);
    addChild(download_, kZDownload);
}

void SceneBattle::prepareDeckVoices() { voice_->Set_VoiceCardInfo(); }

void SceneBattle::_Resource_Wait() {
    if (!download_) return;
    gameData* gd = gameData::getInstance();
    // The last argument is true while the battle's finish is still open: the finish call is
    // pending, or a resumed battle outside the tutorial has no finish reply stored.
    const BattleRouting::WaitRoute route =
        BattleRouting::resourceWait(download_->checkEnd(), restoreState_, isQuest(), gd->questResume.leaveReason,
                                    ReplayCall::pending(ReplayCall::kBattleFinish) ||
                                        (restored_ && resultText_.empty() && !Is_Tutorial()));
    if (route == BattleRouting::WAIT_STAY) return;
    // The layer is gone before the route is acted on, so neither the next mode nor an exit finds
    // it on the screen. While the route is to stay, this point is not reached.
    download_->release();
    download_->removeFromParentAndCleanup(true);
    delete download_;
    download_ = nullptr;
    // A resumed battle takes its tutorial flag from the game state. This comes before the switch
    // because the modes entered there ask Is_Tutorial; the two leaving routes have no need of it.
    if (restoreState_ != 0 && route != BattleRouting::WAIT_LEAVE_ARENA_TOP &&
        route != BattleRouting::WAIT_LEAVE_QUEST_SELECT)
        tutorial_.flag = gd->tutorialInProgress ? 1 : 0;
    switch (route) {
        case BattleRouting::WAIT_SAVE: Next_Mode(MODE_SAVE); break;
        case BattleRouting::WAIT_LINE_SELECT:
            // This route passes over _Save_Start and _Start_Battle, so the music, the bars, the
            // counters, the HP fill, the element roll and the return timeline are set up here
            // instead.
            _Play_BGM();
            hpBar_->Set_RootHPBar(true);
            hpBar_->Set_RootHPBar(false);
            hpBar_->Set_PlCounter();
            _Fill_UserHP();
            _Fill_EnemyHP();
            _Set_EnemyAttrRoll();
            skill_->Recal_DamageDown(&player_);
            skill_->Recal_DamageDown(&enemy_);
            _Create_TimeLineReturnSelect();
            Next_Mode(MODE_SELECT_LINE);
            break;
        case BattleRouting::WAIT_RESULT:
            resultRestored_ = true;
            Next_Mode(MODE_RESULT);
            break;
        case BattleRouting::WAIT_RESULT_ITEM:
            resultRestored_ = true;
            Next_Mode(MODE_RESULT_ITEM);
            break;
        case BattleRouting::WAIT_LEAVE_QUEST_SELECT: _To_QuestSelect(); break;
        case BattleRouting::WAIT_LEAVE_ARENA_TOP: _To_ArenaTop(); break;
        case BattleRouting::WAIT_STAY: break;
    }
}

void SceneBattle::_Save_Start() {
    _Save_BattleFile(12);
    // Written for a newly started quest battle, not for a resumed or a tutorial one.
    if (isQuest() && !restored_ && !Is_Tutorial()) gameData::getInstance()->Save_QuestData(12);
    _Create_TimeLineSelectline();
    // The line-choice screen is built ahead of need and kept hidden while the opening plays.
    if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) tl->setVisible(false);
    Next_Mode(MODE_OPENING);
}

// ---- the opening

void SceneBattle::_Start_Battle() {
    if (subStep_ == 0) {
        draggedLine_ = -1;
        // Cut to a whole number, as is the time waitTapToLineSelect compares with it.
        openingStartTime_ = static_cast<int>(kite::Director::getInstance()->getTotalTime());
        _Play_BGM();
        _Set_EnemyAttrRoll();
        // A resumed battle keeps the enemy level it already has.
        if (!restored_) {
            if (r4Counter* c = enemy_.counters[0])
                c->targetValue =
                    isQuest() ? gameData::getInstance()->questResume.encounterLevel : preBattle_.target_user.level;
        }
        _Remove_TimeLine(TIMELINE_OPENING);
        SSTimelineManager* tl = _Create_TimeLine(TIMELINE_OPENING, "SS_battle_startBattle");
        if (tl) {
            // The strings are the names by which the timeline calls these functions, so they must
            // match the names in its data. Each function's answer says whether the timeline may go
            // on.
            FuncData funcs[] = {
                {this, timeline_selector(SceneBattle::waitTapToLineSelect), "waitTapToLineSelect"},
                {this, timeline_selector(SceneBattle::startLineSelectPhase), "startLineSelectPhase"},
                {this, timeline_selector(SceneBattle::setEnemyDeck_L), "setEnemyDeck_L"},
                {this, timeline_selector(SceneBattle::setEnemyDeck_C), "setEnemyDeck_C"},
                {this, timeline_selector(SceneBattle::setEnemyDeck_R), "setEnemyDeck_R"},
                {this, timeline_selector(SceneBattle::fillEnemyHP), "fillEnemyHP"},
                {this, timeline_selector(SceneBattle::setUserDeck_L), "setUserDeck_L"},
                {this, timeline_selector(SceneBattle::setUserDeck_C), "setUserDeck_C"},
                {this, timeline_selector(SceneBattle::fillUserHP), "fillUserHP"},
            };
            // The count must follow the number of entries in the table above.
            tl->setFuncTable(funcs, 9);
            tl->start();
            tl->setVisible(true);
            addChild(tl, 2);
            _Set_LeaderTex(TIMELINE_OPENING, kPlayerIdl, Get_NameTable(false, "IDL"));
            _Set_LeaderTex(TIMELINE_OPENING, kPlayerIn, Get_NameTable(false, "IN"));
            _Set_EnemyTexture(TIMELINE_OPENING, kEnemyIdl, Get_NameTable(true, "IDL"), 0, false);
            _Set_EnemyTexture(TIMELINE_OPENING, kEnemyIn, Get_NameTable(true, "IN"), 0, false);
            if (!background_.empty())
                _TimeLine_ChangeBGTex("SelectLineBG_IN", TIMELINE_OPENING, 240, "bg_000.jpg", background_.c_str());
        } else {
            Print_Msg(3, kPath, __LINE__, "no opening timeline");
        }
        hpBar_->Set_RootHPBar(true);
        hpBar_->Set_RootHPBar(false);
        hpBar_->Set_PlCounter();
        _Create_TimeLineReturnSelect();
        subStep_ = 1;
        return;
    }

    SSTimelineManager* tl = timelines_[TIMELINE_OPENING];
    // A timeline that could not be made counts as finished, so the battle goes on to the startup
    // skills instead of hanging in the opening.
    if (!tl || tl->isEnded()) {
        Next_Mode(MODE_STARTUP_SKILL);
        return;
    }
    const int waitFrame = tl->Get_FunctionFrame("waitTapToLineSelect");
    // A touch before the wait point skips the entrance. The jump passes over functions that would
    // have run on the way, so the line-choice start and both HP fills are called by hand, the card
    // animations are put on their last frames and the title goes to its idle form. Once the wait
    // point is reached, waitTapToLineSelect handles the touch instead.
    if (touch_.pressed && waitFrame >= 0 && tl->getFrame() < waitFrame) {
        tl->jumpToFunctionFrame("waitTapToLineSelect");
        startLineSelectPhase();
        _Fill_UserHP();
        _Fill_EnemyHP();
        // Two sides, two states and nine slots make 36 lookups; names without a player are passed
        // over.
        for (bool enemy : {false, true})
            for (const char* state : {"IN", "IDL"})
                for (int slot = 0; slot < 9; ++slot)
                    if (SSPlayer* p = tl->getSSPlayer(Get_NameTable(enemy, state)[slot]))
                        p->setFrameNo(p->getMaxFrameNo());
        if (SSPlayer* p = tl->getSSPlayer("startBattleTitle_in")) p->setVisible(false);
        if (SSPlayer* p = tl->getSSPlayer("startBattleTitle_idl")) {
            p->setVisible(true);
            p->setStep(1);
        }
    }
    tl->update();
}

bool SceneBattle::waitTapToLineSelect() {
    const int now = static_cast<int>(kite::Director::getInstance()->getTotalTime());
    // Both times are whole numbers, so the real wait varies. An opening begun at 10.9 is stored as
    // 10 and goes on at 13.0, after 2.1; one begun at 10.0 waits the full 3.0. A touch ends the
    // wait at once.
    return touch_.pressed || now - openingStartTime_ > 2;
}

// The voice's own answer goes back to the timeline, so it decides whether the opening moves on.
// The other deck functions just let it continue.
bool SceneBattle::setEnemyDeck_L() { return voice_->vo_btlStart(); }
bool SceneBattle::setEnemyDeck_C() { return true; }
bool SceneBattle::setEnemyDeck_R() { return true; }
bool SceneBattle::setUserDeck_L() { return true; }
bool SceneBattle::setUserDeck_C() { return true; }

bool SceneBattle::fillEnemyHP() {
    _Fill_EnemyHP();
    return true;
}

bool SceneBattle::fillUserHP() {
    _Fill_UserHP();
    return true;
}

// ---- ways out

void SceneBattle::_To_SceneQuest() {
    // The first way out wins. The flag is shared by the three exits, so a later call, even to a
    // different scene, does nothing.
    if (leaving_) return;
    leaving_ = true;
    // Cleared so that the effects of this battle's square are not found by Check_MasuNo in the
    // next one.
    for (int32_t& effect : gameData::getInstance()->questResume.masuEffects) effect = 0;
    SceneRoutes::replace(SceneId::Quest);
}

void SceneBattle::_To_ArenaTop() {
    if (leaving_) return;
    leaving_ = true;
    // The resume state is not touched here; termScene clears it for an arena battle.
    SceneRoutes::replace(SceneId::BattleArena);
}

void SceneBattle::_To_QuestSelect() {
    if (leaving_) return;
    leaving_ = true;
    gameData* gd = gameData::getInstance();
    // The resume marks are cleared and the event id is stored before the scene is replaced, so the
    // quest select finds them already up to date.
    gd->resumeStored = false;
    gd->Save_RestoreState(0);
    gd->eventId = _Get_EventID();
    SceneRoutes::replace(SceneId::QuestSelect);
}

void SceneBattle::_GiveUp() {
    if (BattleRouting::normalExit(isQuest()) == BattleRouting::EXIT_QUEST_SELECT) _To_QuestSelect();
    else _To_ArenaTop();
}

// The end of a stage: cleared (the finish animation, the finish call, the
// finish page or the hint window, then the quest result) or retired (the
// white cover, the finish call with status 2, then my page).
//
// The cleared reply is stored before the quest is saved with state 10, and
// the record with it: a restart at the hint then reaches the quest result
// with every drop of the stage.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/AppDatabase.h"
#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestLeaveRules.h"
#include "Quest/SceneQuest.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/scene/ZPInteractionControl.h"

namespace mivet {

using zephraBase::Net::WebRequest;

namespace {

// Each pair feeds one playRepeating call, which takes the slot first and the animation data
// second, the reverse of the order here.
constexpr int kAnimCleared = 9, kSlotCleared = 2;
constexpr int kAnimTutorialCleared = 10, kSlotTutorialCleared = 3;
constexpr int kJingleCleared = 4, kJingleEventCleared = 6;
constexpr int kHintCategory = 2;
// Used for a direct child of the scene, as is kZWhiteCover, so the hint window sorts far above the
// retire cover's 100.
constexpr int kZHint = 1000000;
constexpr int kZWhiteCover = 100;

// A repeating animation in the effect layer; logged and skipped without it.
void playRepeating(SceneQuest* scene, int slot, int data, const kite::Vec2& at, int z, int tag) {
    // Without an effect layer the load is not even tried, so both failures end in the same log
    // line.
    SSPlayer* p = SceneQuest::effectLayer ? SSController::load(slot, data, nullptr) : nullptr;
    if (!p) {
        Print_Msg(2, SceneQuest::kSourcePath, __LINE__, "Create sprite error");
        return;
    }
    p->setLoop(0);
    p->setCallbackForUserdata(scene, callfuncND_selector(SceneQuest::userDataCallback));
    p->setPosition(at);
    // Clears whatever holds the tag first, so a repeated call replaces the animation instead of
    // stacking a second one under the same tag.
    SceneQuest::effectLayer->removeChildByTag(tag);
    SceneQuest::effectLayer->addChild(p, z, tag);
}

}  // namespace

// ---------------------------------------------------------------- clearing

bool SceneQuest::finishEdgeStage() const { return JSON::getBool(SQJson, "finish_edge"); }

// Nothing here waits for the animation or the jingle: the finish call goes out in the same pass.
// The empty state returned leaves the next step to httpResponse. A stage with finish_edge set gets
// the jingle and voice but no animation.
SceneQuest::State SceneQuest::_Set_FinishEffect() {
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    if (!finishEdgeStage())
        playRepeating(this, kSlotCleared, kAnimCleared, kite::Vec2(win.width / 2, win.height / 2 + 95), 0,
                      kTagEncounter);
    AppSoundPlayer::stopBGM();
    // Event ids from 1 up take jingle 6; zero or below takes jingle 4.
    AppSoundPlayer::playJINGLE(getEventID() >= 1 ? kJingleEventCleared : kJingleCleared);
    vo_quest_end();
    _Set_FinishEffectEnd();
    return State();
}

void SceneQuest::_Set_FinishEffectEnd() { httpSendFinish(1); }

// The status picks the reply handler as well as the body: 1 goes to httpResponse and on to the
// result, any other value to httpResponse2 and the retire ending. Only status 1 sets finishing and
// closes an open menu; the retire path resets menuOpen itself before it calls this.
void SceneQuest::httpSendFinish(int status) {
    const QuestLeaveRules::SuspendIn in = progressNumbers();
    lastFinishBody = QuestLeaveRules::finishBody(in, status, *questInfo);
    if (status == 1) {
        finishing = true;
        if (chip && chip->menuOpen) _Menu_SelClose();
    }
    HttpConnection::request(this, WebRequest::kPOST, QuestLeaveRules::finishPath(in.stageId).c_str(),
                            lastFinishBody.c_str(), this,
                            status == 1 ? callfuncO_selector(SceneQuest::httpResponse)
                                        : callfuncO_selector(SceneQuest::httpResponse2));
}

// A reply that does not parse is logged but does not stop the ending; the steps below run with
// whatever parsed holds. The tutorial is tested before the finish page, so a tutorial stage opens
// neither that page nor the hint window.
void SceneQuest::httpResponse(kite::Ref* reply) {
    gameData* gd = gameData::getInstance();
    auto* text = dynamic_cast<kite::String*>(reply);
    picojson::object parsed;
    if (!text || !text->getCString() || !JSON::JSONParse(text->getCString(), parsed))
        Print_Msg(2, kSourcePath, __LINE__, "finish reply is no JSON object");
    gd->Set_QuestJson(2, parsed);
    // Kept in the scene because _Is_FinishEdge and the page's url are both read from it below.
    finishReply = parsed;
    // The record as it ends, with the reply: a restart from state 10
    // reaches the quest result with every drop.
    _Set_MapResumeData();
    gd->Set_QuestResumeData(questInfo.get());
    gd->Save_QuestData(RESTORE_STAGE_FINISHED);
    setMenuItemEnabled(this, kTagHeaderMenu, kTagMenuButton, false);
    // This animation has its own tag, so it does not remove the one _Set_FinishEffect started
    // under kTagEncounter.
    if (tutorialRunning) {
        const kite::Size win = kite::Director::getInstance()->getWinSize();
        playRepeating(this, kSlotTutorialCleared, kAnimTutorialCleared, kite::Vec2(win.width / 2, win.height / 2 + 17),
                      kZEffectLayer, kTagEncounter2);
        state = setClear();
        return;
    }
    if (_Is_FinishEdge()) {
        const std::string url = JSON::getString(JSON::getObject(finishReply, "finish_edge"), "url");
        UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
        state = State();
        return;
    }
    resultRarudHint();
    state = State();
}

// Both sides must agree: the stage data sets the flag and the reply carries an object with a
// non-empty url. A missing key, another JSON type or an empty url gives false, and the hint window
// is shown instead.
bool SceneQuest::_Is_FinishEdge() const {
    if (!finishEdgeStage()) return false;
    const auto it = finishReply.find("finish_edge");
    if (it == finishReply.end() || !it->second.is<picojson::object>()) return false;
    return !JSON::getString(it->second.get<picojson::object>(), "url").empty();
}

// The reply's content is ignored. The stored resume mark is dropped before saving with
// RESTORE_NONE, and only then does the scene move to its quit state.
void SceneQuest::httpResponse2(kite::Ref*) {
    gameData* gd = gameData::getInstance();
    gd->resumeStored = false;
    gd->Save_QuestData(RESTORE_NONE);
    state = setQuitEnd();
}

void SceneQuest::resultRarudHint() {
    kite::Layer* window = UtilFunc::makeWindow(150, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) {
        toClearEnd(nullptr);
        return;
    }
    const kite::Size s = window->getContentSize();
    // Starts at x 320 and, after one second, slides left to the middle of a 320-wide area: a
    // window 300 wide stops at (320 - 300) / 2 = 10. The height stays the same throughout.
    window->setPosition(320, 120 - s.height / 2);
    addChild(window, kZHint, kTagHintWindow);
    window->runAction(kite::Sequence::create(
        kite::DelayTime::create(1.0f), kite::MoveTo::create(0.15f, kite::Vec2((320 - s.width) / 2, 120 - s.height / 2)),
        nullptr));
    // Each picture is optional: one that cannot be made is skipped, and the OK button is still
    // added.
    if (kite::Sprite* title = makeSprite("btl_hint_ttl.png")) {
        title->setPosition(s.width / 2, s.height - 21);
        window->addChild(title);
    }
    if (kite::Sprite* face = makeSprite("btl_hint_rarud.png")) {
        face->setAnchorPoint(kite::Vec2(0, 0));
        face->setPosition(0, 10);
        window->addChild(face);
    }
    // Shared by the bubble and the label so that the text stays centred on its bubble.
    const kite::Vec2 hintAt(s.width / 2 + 25, s.height - 70);
    if (kite::Sprite* bubble = makeSprite("btl_hint_bg1.png")) {
        bubble->setPosition(hintAt);
        window->addChild(bubble);
    }
    // A master database without such hints shows none.
    const std::vector<std::string> hints = AppDatabase::Get_HintMessage(kHintCategory);
    // Also guards the remainder below, which would divide by zero on an empty list. lrand48 is
    // never negative, so the index stays in range: a draw of 7 with 3 hints picks index 1.
    if (!hints.empty()) {
        const std::string& hint = hints[static_cast<std::size_t>(lrand48()) % hints.size()];
        if (kite::LabelTTF* label = kite::LabelTTF::create(hint.c_str(), "Arial", 13, kite::Size(193, 60),
                                                           kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter)) {
            label->setPosition(hintAt);
            window->addChild(label, 0, kTagHintText);
        }
    }
    if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                      menu_selector(SceneQuest::toClearEnd))) {
        UtilFunc::setButtonSetting(ok);
        ok->setPosition(s.width / 2, 25);
        MenuEx* menu = MenuEx::create(ok, nullptr);
        menu->setPosition(0, 0);
        window->addChild(menu);
    }
}

// Only sets the next state and ignores its argument, which lets it serve as the OK button's
// callback.
void SceneQuest::toClearEnd(kite::Ref*) { state = State(&SceneQuest::setClearEnd); }

// The leave reason is written before the record is handed to gameData again, because httpResponse
// stored it without this step, and the scene is replaced last.
SceneQuest::State SceneQuest::setClearEnd() {
    questInfo->leaveReason = QUEST_LEAVE_STAGE_CLEARED;
    _Set_MapResumeData();
    gameData::getInstance()->Set_QuestResumeData(questInfo.get());
    SceneRoutes::replace(SceneId::QuestResult);
    return State();
}

// ---------------------------------------------------------------- retiring

void SceneQuest::menuSelRetireOK() {
    // Map touches go off first, since the cover takes a full second to fade in and the finish call
    // waits for it.
    mapTouch = false;
    show(this, kTagArrowMenu, false);
    removeChildByTag(kTagDarkLayer);
    if (kite::Node* dialog = getChildByTag(kTagDialog)) {
        // Stops any action still running on the dialog so that it cannot work against the shrink.
        dialog->stopAllActions();
        dialog->runAction(kite::ScaleTo::create(0.2f, 0.0f));
    }
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    kite::LayerColor* cover = kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), win.width, win.height);
    // With no cover there is no fade to trigger the callback, so the end step is called directly.
    if (!cover) {
        menuSelRetireOKEnd();
        return;
    }
    // FadeIn needs a clear start; the layer is created fully opaque.
    cover->setOpacity(0);
    removeChildByTag(kTagRetireCover);
    addChild(cover, kZWhiteCover, kTagRetireCover);
    cover->runAction(kite::Sequence::create(
        kite::FadeIn::create(1.0f), kite::CallFunc::create(this, callfunc_selector(SceneQuest::menuSelRetireOKEnd)),
        nullptr));
}

// Runs once the cover is white. The dialog was only scaled to zero and is removed here. The
// exclusive touch control must already be held, as this ends it before sending status 2.
void SceneQuest::menuSelRetireOKEnd() {
    if (chip) chip->menuOpen = 0;
    removeChildByTag(kTagDialog);
    touchLock->endInteractionExclusiveControl();
    httpSendFinish(2);
}

}  // namespace mivet

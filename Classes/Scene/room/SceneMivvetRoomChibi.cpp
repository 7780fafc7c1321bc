// The room's mini character: one animated figure (slot 1, top layer child
// 9998) that plays a random behaviour whenever the last one ends, walks
// inside the floor band 130 to 260, greets, reacts to taps (angry after
// too many), to collected data and to a rank-up, idles after the taps, and
// plays the bath roulette. One voice at a time.
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneMivvetRoom.h"
#include "engine/ActionInterval.h"

namespace {

constexpr float kFigureScale = 1.1f;
constexpr int kZFigure = 2;
constexpr float kWalkSeconds = 3.5f;
constexpr float kTapLeft = 30;
// The tap area is 60 wide and 120 high, starting 30 left of the box's origin. An origin of (160,
// 200) gives x 130 to 190 and y 200 to 320.
constexpr float kTapWidth = 60;
constexpr float kTapHeight = 120;
constexpr int kZBathGo = 299;

}  // namespace

SSPlayer* SceneMivvetRoom::loadChibiAnimation(int slot, int animation, int miniId) {
    // The list belongs to the class, not to this call, so the order counts: copy the animation's
    // images, put the mini character's file in place of the placeholder, then load from the
    // result.
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(animation));
    SSimageListTemp::Replace_Name(RoomFiles::kChibiPlaceholder, getChibiMivetFilename(miniId));
    return SSController::load(slot, animation, SSimageListTemp::Get_ImageList());
}

void SceneMivvetRoom::startChibichara(const kite::Vec2& point, bool greeting) {
    const long r = lrand48();
    currentKind_ = 0;
    charaPos_ = point;
    kite::Node* top = getMivettopLayer();
    if (!top) return;
    top->removeChildByTag(kTagFigure, true);
    SSPlayer* figure = loadChibiAnimation(kSlotFigure, greeting ? kAnimAppear : kAnimIdle, miniId_);
    if (!figure) return;
    figure->setPosition(point);
    figure->setScale(kFigureScale);
    // A greeting plays once, the idle animation 3 to 5 times: r = 7 leaves 1 and gives 4 loops.
    figure->setLoop(greeting ? 1 : 3 + static_cast<int>(std::labs(r) % 3));
    // This callback starts the chain: setChibichara installs itself again on nearly every figure
    // it makes, and the roulette alone ends elsewhere.
    figure->Set_EndCallback(this, callfunc_selector(SceneMivvetRoom::setChibichara));
    figure->setCallbackForUserdata(this, callfuncND_selector(SceneMivvetRoom::userDataCallback));
    top->addChild(figure, kZFigure, kTagFigure);
}

void SceneMivvetRoom::requestChibichara(int kind) {
    requestedKind_ = kind;
    setChibichara();
}

void SceneMivvetRoom::setChibichara() {
    kite::Node* top = getMivettopLayer();
    // Leaving here keeps requestedKind_, so the request is served by the next call that finds the
    // top layer.
    if (!top) return;
    charaTouched_ = false;
    // A request of 1 or more wins; otherwise a random kind from 0 to 4 is taken. The request is
    // then cleared, so it holds for one behaviour.
    const int kind = requestedKind_ >= 1 ? requestedKind_ : static_cast<int>(lrand48() % 5);
    requestedKind_ = 0;
    lastKind_ = currentKind_ = kind;
    const int c = static_cast<int>(std::labs(lrand48() % 10));

    float x = 160;
    if (kite::Node* old = top->getChildByTag(kTagFigure)) {
        // The old figure may be in the middle of a walk, so its present x is carried over and the
        // new one does not jump. Without an old figure x is 160, half of the 320 wide screen.
        x = old->getPosition().x;
        old->stopAllActions();
        top->removeChild(old, true);
    }
    charaPos_.x = x;
    const int e = RoomRules::walkOffset(static_cast<int>(lrand48() % 60), x);

    bool annoyed = false;
    if (kind == RoomRules::kKindTapped) {
        charaTouched_ = true;
        // Only taps that led to a reaction are counted here, since charaTouched_ shuts out others
        // until the next behaviour begins.
        annoyed = taps_.tap(UtilFunc::getCurrentTime(false));
    }
    // The same e goes into the choice of behaviour and into the walk below, so the two agree. With
    // x 160 and e 20 the figure walks to 180 in 3.5 seconds.
    const RoomRules::Behaviour b = RoomRules::behaviour(kind, e, c, annoyed);
    SSPlayer* figure = loadChibiAnimation(kSlotFigure, b.animation, miniId_);
    if (figure) {
        figure->setPosition(charaPos_);
        figure->setScale(kFigureScale);
        figure->setLoop(b.loops);
        figure->Set_EndCallback(this, b.roulette ? callfunc_selector(SceneMivvetRoom::endChibiRoulette)
                                                 : callfunc_selector(SceneMivvetRoom::setChibichara));
        figure->setCallbackForUserdata(this, callfuncND_selector(SceneMivvetRoom::userDataCallback));
        top->addChild(figure, kZFigure, kTagFigure);
        if (b.walk) figure->runAction(kite::MoveBy::create(kWalkSeconds, kite::Vec2(static_cast<float>(e), 0)));
    }
    if (b.voiceCategory) playChibiVoice(b.voiceCategory);
}

void SceneMivvetRoom::procChibichara() {
    kite::Node* top = getMivettopLayer();
    kite::Node* figure = top ? top->getChildByTag(kTagFigure) : nullptr;
    if (!figure) return;
    const kite::Rect box = figure->boundingBox();
    const kite::Rect area(box.origin.x - kTapLeft, box.origin.y, kTapWidth, kTapHeight);
    if (area.containsPoint(touchPoint_) && !charaTouched_) {
        requestChibichara(RoomRules::kKindTapped);
        charaTouched_ = true;
    }
    // Checked on each call that finds a figure, whether or not the touch point hit it.
    if (taps_.idleDue(UtilFunc::getCurrentTime(false))) requestChibichara(RoomRules::kKindIdleReaction);
}

void SceneMivvetRoom::playChibiVoice(int category) {
    // A voice asked for while another plays is dropped, not queued.
    if (voicePlaying_) return;
    const int list = VoiceMivetInfo::listOfCategory(category);
    if (list < 0) return;
    const std::string file = RoomRules::pickVoice(voices_.lists[list], lrand48());
    // Must return before the flag is set: with no voice started, no finish callback would clear it
    // and the character would stay silent.
    if (file.empty()) return;
    voicePlaying_ = true;
    lastVoice_ = file;
    AppSoundPlayer::playVOICE(file.c_str());
    AppSoundPlayer::setVoiceCallFinish(this, callfunc_selector(SceneMivvetRoom::callFuncVoiceEnd));
}

void SceneMivvetRoom::callFuncVoiceEnd() { voicePlaying_ = false; }

void SceneMivvetRoom::endChibiRoulette() {
    setTouchEnabled(true);
    removeChildByTag(kTagBathGo, true);
    SSPlayer* go = SSController::load(kSlotEffect, kAnimBathGo, nullptr);
    // If the animation cannot be loaded there is no end callback to wait for, so the way to the
    // bath is taken directly.
    if (!go) {
        toBathRoom();
        return;
    }
    go->setPosition({0, 0});
    go->setLoop(1);
    go->Set_EndCallback(this, callfunc_selector(SceneMivvetRoom::toBathRoom));
    addChild(go, kZBathGo, kTagBathGo);
}

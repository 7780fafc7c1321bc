// The quest map's drop list: what the stage gave so far, over the dark
// layer, touches held to it until it closes. The frame's bar (tag 76)
// follows the list in updateScene.
#include <string>

#include "Common/DarkLayer.h"
#include "Quest/SceneQuest.h"
#include "Manager/AppSoundPlayer.h"
#include "Widgets/DropListWindow.h"
#include "Widgets/ScrollView.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"

namespace mivet {

namespace {
constexpr float kFrameW = 320, kFrameH = 480;
constexpr float kListX = kFrameW / 2 - 141.5f;
constexpr float kListY = kFrameH / 2 - 182;
constexpr float kListOutX = kFrameW + kListX;
constexpr float kListCloseY = kFrameH / 2 - 195;
constexpr float kSlide = 0.15f;
constexpr int kZDropList = 6;

const DropListWindow::Layout& listLayout() {
    static const DropListWindow::Layout l = [] {
        DropListWindow::Layout d;  // the list 218 x 214 at (25, 45), its bar at (257, 42)
        d.cardText = "カード";
        d.ovalText = "オーバルカード";
        d.nameBytes = 255;
        d.logPath = SceneQuest::kSourcePath;
        return d;
    }();
    return l;
}
}  // namespace

ScrollView* SceneQuest::dropListView() const { return DropListWindow::listOf(getChildByTag(kTagDropList)); }

void SceneQuest::pushListButton(kite::Ref*) {
    if (getChildByTag(kTagDropList)) return;
    AppSoundPlayer::playSE(2);
    kite::Layer* frame = DropListWindow::create(*questInfo, listLayout(), this,
                                                menu_selector(SceneQuest::listSelClose), kTagDropListBar);
    if (!frame) return;
    frame->setPosition(kListOutX, kListY);
    // Locked before the frame joins the scene: the lock turns off every
    // layer it finds without the list's tag, the frame's close button and
    // list among them.
    touchLock->beginInteractionExclusiveControl(true, kTagDropList, this);
    addChild(frame, kZDropList, kTagDropList);
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDarkLayer))) dark->start();
    frame->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlide, kite::Vec2(kListX, kListY)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuest::listSlideEnd), nullptr), nullptr));
    const int drops = DropListWindow::rows(*questInfo);
    // Rows count from the list's bottom: the first drop is the top row.
    for (int i = 0; i < drops; ++i) setListData(questInfo->cards[i], drops - 1 - i);
}

void SceneQuest::setListData(const QuestInfo_::Card& drop, int row) {
    DropListWindow::addRow(getChildByTag(kTagDropList), drop, row, listLayout());
}

void SceneQuest::listSelClose(kite::Ref*) {
    kite::Node* frame = getChildByTag(kTagDropList);
    // Closed once: a second tap while it slides out changes nothing.
    if (!frame || listClosing) return;
    listClosing = true;
    frame->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlide, kite::Vec2(kListOutX, kListCloseY)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuest::listSlideEnd), frame), nullptr));
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDarkLayer))) dark->end();
    AppSoundPlayer::playSE(3);
}

void SceneQuest::listSlideEnd(kite::Node* node, void* kind) {
    if (!node) return;
    node->stopAllActions();
    if (!kind) return;
    node->removeFromParentAndCleanup(true);
    listClosing = false;
    touchLock->endInteractionExclusiveControl();
}

}  // namespace mivet

// My page's news: the button that drops in when there is news, and the list
// window of at most eleven entries whose taps open a page or a screen.
#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/DarkLayer.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Scene/SceneMypage.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/SpriteButton.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

// The news button waits this far above its place and drops down when there is news.
constexpr float kRaise = 38;
constexpr float kDropSeconds = 0.4f;
constexpr float kZoomSeconds = 0.1f;
constexpr float kZoomScale = 0.1f;
// The window grows out of this point when it opens and shrinks back to it when it closes.
const kite::Vec2 kZoomFrom(-100, 200);
constexpr int kFirstRow = 11;  // entry i: row 11 - i
constexpr int kTagNewsLayer = 1;
constexpr int kRowLowered1 = 13, kRowLowered2 = 14;
constexpr float kLowered = 5, kStretch = 1.05f;
constexpr float kCloseLower = 8;
constexpr int kSeEntry = 6;
constexpr int kSeClose = 3;
const kite::Color3B kSelected(185, 185, 185);

// The row's picture with the entry's text on it.
kite::Sprite* entryPicture(const char* file, const std::string& text, bool selected) {
    // Without its picture the entry is given up and null is returned; without a label the row is
    // still used, only blank.
    kite::Sprite* s = OrderTableDisplay::createSprite(file);
    if (!s) return nullptr;
    if (kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", 11)) {
        l->setHorizontalAlignment(kite::kTextAlignmentLeft);
        l->setAnchorPoint(kite::Vec2(0, 0));
        l->setPosition(kite::Vec2(18, 9));
        if (selected) l->setColor(kSelected);
        s->addChild(l);
    }
    if (selected) s->setColor(kSelected);
    return s;
}

}  // namespace

// Removes an earlier button first, so that only one carries this tag. The new one starts hidden
// and without touch, and newsUpdate shows it.
void SceneMypage::buildNewsButton() {
    removeChildByTag(kRowNews, true);
    SpriteButton::Data data;
    data.target = this;
    data.selector = menu_selector(SceneMypage::toNews);
    SpriteButton* button = SpriteButton::createUI(this, table_.Data[kRowNews], data);
    // Stored before the null test, so a failed build leaves null here and not a pointer to the
    // removed button.
    newsButton_ = button;
    if (!button) return;
    button->setVisible(false);
    button->setTouchEnable(false, false);
}

void SceneMypage::newsUpdate(bool force) {
    const int count = static_cast<int>(info_.news.size());
    // The entrance plays only when the number of entries changed, unless forced; new texts with
    // the same count do not trigger it.
    if (!force && count == newsShown_) return;
    // Leaves newsShown_ as it was, so the change is still noticed once a button exists.
    if (!newsButton_) return;
    const kite::Vec2 place = table_.Get_Position(kRowNews);
    // A drop still under way would work against the new position set next.
    newsButton_->stopAllActions();
    newsButton_->setPosition(place + kite::Vec2(0, kRaise));
    newsButton_->removeChildByTag(kTagNewsAnim, true);
    SSPlayer* anim = SSController::load(kAnimNews, kAnimNews, nullptr);
    if (anim) {
        anim->setLoop(0);
        newsButton_->addChild(anim, 1, kTagNewsAnim);
    }
    // With news the button drops 38 to its place. With none it stays at the raised position, still
    // visible, and the animation stands at step 0.
    if (count >= 1) {
        newsButton_->runAction(kite::MoveTo::create(kDropSeconds, place));
        if (anim) anim->setStep(1);
    } else if (anim) {
        anim->setStep(0);
    }
    newsButton_->setVisible(true);
    newsShown_ = count;
}

void SceneMypage::toNews(kite::Ref*) {
    // Works only from the idle mode after the leader's entrance, so the window cannot be opened
    // over another mode.
    if (!leaderEntered_ || mode_ != kModeIdle) return;
    _Set_MyMode(kModeNews);
}

void SceneMypage::createNews() {
    // 1.
    removeChildByTag(kTagNews, true);
    // Keeps touches with the window under kTagNews; rootOutNewsEnd is the counterpart that gives
    // them back.
    touchLock_->beginInteractionExclusiveControl(true, kTagNews, this);
    // 2.
    DarkLayer* dark = DarkLayer::create();
    if (!dark) return;
    dark->start();
    addChild(dark, kZNews, kTagNews);
    kite::Layer* layer = kite::Layer::create();
    // The layer starts at a tenth of its size at kZoomFrom and reaches full size at the origin in
    // 0.1 s. Everything added below is its child and zooms along.
    layer->setPosition(kZoomFrom);
    layer->setScale(kZoomScale);
    layer->runAction(kite::Spawn::create(kite::MoveTo::create(kZoomSeconds, kite::Vec2(0, 0)),
                                         kite::ScaleTo::create(kZoomSeconds, 1.0f), nullptr));
    dark->addChild(layer, 0, kTagNewsLayer);
    // 3.
    OrderTable news;
    news.Load_IniFile(kNewsLayout);
    OrderTableDisplay::Display(news, layer);
    // Display has put the rows on the layer under their row numbers, so single rows can be found
    // and adjusted afterwards.
    for (int row : {kRowLowered1, kRowLowered2})
        if (kite::Node* n = layer->getChildByTag(row)) n->setPositionY(n->getPositionY() - kLowered);
    if (kite::Node* n = layer->getChildByTag(kRowLowered1)) n->setScaleY(n->getScaleY() * kStretch);
    // 4. The texts are the server's, shown as they are.
    kite::Menu* menu = kite::Menu::create();
    menu->setPosition(kite::Vec2(0, 0));
    const int shown = static_cast<int>(info_.news.size()) < kMaxNews ? static_cast<int>(info_.news.size()) : kMaxNews;
    for (int i = 0; i < shown; ++i) {
        // Entries fill the rows downwards in number: three entries take rows 11, 10 and 9.
        const int row = kFirstRow - i;
        const OT_INFO& r = news.Data[row];
        kite::Sprite* normal = entryPicture(r.Filename, info_.news[static_cast<size_t>(i)].text, false);
        kite::Sprite* selected = entryPicture(r.Filename, info_.news[static_cast<size_t>(i)].text, true);
        // A menu item needs both pictures. If one is missing the entry is skipped, and the
        // layout's own row stays in place.
        if (!normal || !selected) continue;
        MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, selected, this, menu_selector(SceneMypage::tapNewsInfo1));
        if (!item) continue;
        item->m_SE = kSeEntry;
        // The tag is the index into info_.news, which tapNewsInfo1 reads back from the tapped
        // item.
        item->setTag(i);
        item->setPosition(news.Get_Position(row));
        menu->addChild(item, 0, i);
        // The item now stands in for the layout's picture of this row; rows without an entry keep
        // theirs.
        layer->removeChildByTag(row, true);
    }
    layer->addChild(menu, 300, kTagNewsMenu);
    // 5.
    if (MenuItemSpriteEx* close = UtilFunc::setButtonOnLayer(layer, 300, kTagNewsClose, kTagNewsClose)) {
        close->setPosition(close->getPosition() - kite::Vec2(0, kCloseLower));
        close->m_SE = kSeClose;
        // Replaces the button's target, so that closing runs the zoom out in rootOutNews.
        close->setTarget(this, menu_selector(SceneMypage::rootOutNews));
    }
}

void SceneMypage::rootOutNews(kite::Ref*) {
    kite::Node* dark = getChildByTag(kTagNews);
    kite::Node* layer = dark ? dark->getChildByTag(kTagNewsLayer) : nullptr;
    // With no window to shrink, the ending runs at once, so mode and touches are still restored.
    if (!layer) {
        rootOutNewsEnd();
        return;
    }
    // Both menus go deaf before the zoom, so a second tap cannot start another close or open an
    // entry meanwhile.
    for (int tag : {kTagNewsMenu, kTagNewsClose})
        if (auto* menu = dynamic_cast<kite::Menu*>(layer->getChildByTag(tag))) menu->setTouchEnabled(false);
    // Stops an opening zoom that is still running, which would pull against the closing one.
    layer->stopAllActions();
    layer->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::MoveTo::create(kZoomSeconds, kZoomFrom), kite::ScaleTo::create(kZoomSeconds, kZoomScale),
                            nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneMypage::rootOutNewsEnd)), nullptr));
}

void SceneMypage::rootOutNewsEnd() {
    _Set_MyMode(kModeIdle);
    // The window is only hidden here; the next createNews removes it before building a new one.
    if (kite::Node* dark = getChildByTag(kTagNews)) dark->setVisible(false);
    if (touchLock_) touchLock_->endInteractionExclusiveControl();
}

void SceneMypage::tapNewsInfo1(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (item) tapNewsInfoSub(item->getTag());
}

void SceneMypage::tapNewsInfoSub(int index) {
    // A tag that names no entry of the list does nothing.
    if (index < 0 || index >= static_cast<int>(info_.news.size())) return;
    // The entry is looked up at the time of the tap, which is why the index is checked against the
    // list as it is now.
    go(MypageRules::newsTap(gameData::Get_HostUrl(), info_.news[static_cast<size_t>(index)]));
}

}  // namespace mivet

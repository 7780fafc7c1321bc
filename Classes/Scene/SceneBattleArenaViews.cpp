// The arena hub's views and windows. These bodies hold the hub's flow
// together until the views are built; each is marked where it stands in.
#include "Scene/SceneBattleArena.h"

#include "Widgets/ScrollView.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace mivet {

// _Minimal
void SceneBattleArena::createBattleArenaTop() {
    kite::Node* holder = fadeLayer(kTagFadeTop);
    if (!holder) return;
    holder->removeChildByTag(kTagTopView, true);
    kite::Layer* top = kite::Layer::create();
    holder->addChild(top, 0, kTagTopView);
    comboTimerLabel_ = kite::LabelTTF::create("", "Arial", 11);
    comboTimerLabel_->setAnchorPoint({0, 0});
    comboTimerLabel_->setPosition({226, 188});
    top->addChild(comboTimerLabel_, 1000);
}
// _Minimal
void SceneBattleArena::visibleBattleArenaTop(bool visible) {
    kite::Node* holder = fadeLayer(kTagFadeTop);
    if (holder && holder->getChildByTag(kTagTopView)) holder->getChildByTag(kTagTopView)->setVisible(visible);
}
// _Minimal
kite::Node* SceneBattleArena::createNumber(int value, int font) { return nullptr; }
// _Minimal
void SceneBattleArena::rankUpAnimSet(kite::Node* node) {}
// _Minimal
void SceneBattleArena::rankDownAnimSet(kite::Node* node) {}
// _Minimal
void SceneBattleArena::rankUpAnimEnd() {}
// _Minimal
void SceneBattleArena::rankDownAnimEnd() {}
// _Minimal
kite::Sprite* SceneBattleArena::getSpriteByContentIdAndType(int contentId, const std::string& type) { return nullptr; }
// _Minimal
void SceneBattleArena::toRank(kite::Ref* sender) {}
// _Minimal
void SceneBattleArena::toReward(kite::Ref* sender) {}
// _Minimal
void SceneBattleArena::toHistory(kite::Ref* sender) {}
// _Minimal
void SceneBattleArena::toRewardDetail(kite::Ref* sender) {}
// _Minimal
void SceneBattleArena::backReward(kite::Ref* sender) {}
// _Minimal
void SceneBattleArena::backArenaTopSub(kite::Ref* sender) { setBackFunc(0); }
// _Minimal
void SceneBattleArena::backArenaTop(kite::Ref* sender) { setBackFunc(0); }
// _Minimal
void SceneBattleArena::visibleRank(bool visible) {}
// _Minimal
void SceneBattleArena::visibleReward(bool visible) {}
// _Minimal
void SceneBattleArena::visibleRewardDetail(bool visible) {}
// _Minimal
void SceneBattleArena::visibleHistory(bool visible) {}
// _Minimal
void SceneBattleArena::invisibleRank() { visibleRank(false); }
// _Minimal
void SceneBattleArena::invisibleReward() { visibleReward(false); }
// _Minimal
void SceneBattleArena::invisibleRewardDetail() { visibleRewardDetail(false); }
// _Minimal
void SceneBattleArena::invisibleHistory() { visibleHistory(false); }
// _Minimal
ScrollView* SceneBattleArena::getRankScrollView() { return nullptr; }
// _Minimal
ScrollView* SceneBattleArena::getRewardDetailView() { return nullptr; }
// _Minimal
ScrollView* SceneBattleArena::getHistoryView() { return nullptr; }
// _Minimal
void SceneBattleArena::layerBaseDark(bool dark) {}
// _Minimal
void SceneBattleArena::createWindowClose(kite::Node* layer, kite::SEL_MenuHandler callback) {}
// _Minimal
int SceneBattleArena::rewardDetailSwitchTag(int tag) { return tag; }
// _Minimal
void SceneBattleArena::rewardDetailSelectedTab(int tab) {}
// _Minimal
void SceneBattleArena::checkRewardDetailCellTouch(const kite::Vec2& point) {}
// _Minimal
void SceneBattleArena::createRewardDetail() {}
// _Minimal
void SceneBattleArena::createRank() {}
// _Minimal
void SceneBattleArena::createReward() {}
// _Minimal
void SceneBattleArena::createHistory() {}
// _Minimal
void SceneBattleArena::changeHistoryContents(bool attack) {}
// _Minimal
void SceneBattleArena::changeHistoryContentsAttack(kite::Ref* sender) { changeHistoryContents(true); }
// _Minimal
void SceneBattleArena::changeHistoryContentsDeffence(kite::Ref* sender) {
    changeHistoryContents(false);
    if (newDefCount_ > 0) markDefencesSeen();
}
// _Minimal
void SceneBattleArena::transitionWindowZoom(bool open, int type) {}
// _Minimal
void SceneBattleArena::transitionWindowZoomCallback() {}
// _Minimal
void SceneBattleArena::fitRankScrollView() {}
// _Minimal
void SceneBattleArena::updateWindowScrollBars() {}
// _Minimal
void SceneBattleArena::tintNextRankEmblem() {}
// _Minimal
kite::Node* SceneBattleArena::getWindowNode(int type) { return nullptr; }

}  // namespace mivet

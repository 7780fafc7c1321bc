// The reinforce scene's base list (mode 1) and material list (mode 2): the
// two views, their lazily built grids, the choice of materials, the card
// panels shared with the top screen and the card detail panel.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/r4MessageManager.h"
#include "Scene/ReainforceScrollViewMenu.h"
#include "Scene/ReinforceLayout.h"
#include "Scene/SceneReinforce.h"
#include "Widgets/CardDetail.h"
#include "Widgets/CardPicture.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RarityLimitBreak.h"
#include "Widgets/ScrollBar.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

constexpr kite::Color3B kWhite{255, 255, 255};
constexpr kite::Color3B kOrange{255, 127, 1};
constexpr kite::Color3B kPink{255, 102, 153};
const kite::Vec2 kLeft(0, 0.5f);
const kite::Vec2 kRight(1, 0.5f);
const kite::Vec2 kCentre(0.5f, 0.5f);
const kite::Vec2 kLowerLeft(0, 0);

// Places shared by both list views.
const kite::Vec2 kSortAt(80, 75);
// The sort button has no picture to take a size from, so its touch area is fixed here. The filter
// indicators are drawn in the same corner.
const kite::Size kSortSize(140, 40);
const kite::Vec2 kDecideAt(215, 75);
const kite::Vec2 kBackAt(288, 75);
constexpr float kScrollBarX = 312;
// The base view.
const kite::Vec2 kBaseDetailAt(50, 345);
const kite::Size kBaseDetailSize(80, 100);
const kite::Vec2 kBasePictureAt(10.5f, 294);
constexpr float kBasePictureWidth = 83;
const kite::Vec2 kBaseGridLabelAt(160, 193);
constexpr float kBaseEntryWidth = 57;
const kite::Vec2 kBasePlateAt(11, 31);
// The material view.
const kite::Vec2 kSozaiPictureAt(45, 372);
constexpr float kSozaiPictureWidth = 66;
const kite::Vec2 kSozaiDetailAt(45, 370);
const kite::Size kSozaiDetailSize(65, 65);
const kite::Vec2 kAllSelectAt(283, 112);
const kite::Vec2 kCountCaptionAt(84, 112), kCountAt(89, 112);
const kite::Vec2 kCostCaptionAt(200, 112);
constexpr float kCostGap = 5;
const kite::Vec2 kSozaiGridLabelAt(160, 230);
// Material pictures shrink by a fixed factor, while base entries are scaled to a set width, so
// makeEntry asks cardPicture for an unscaled picture in the material case.
constexpr float kSozaiEntryScale = 0.8f;
const kite::Vec2 kSozaiPlateAt(10, 21);
// The skill icons of the base panels (top screen 8 points lower).
const kite::Vec2 kSkillIconAt[3] = {{110, 331}, {110, 316}, {110, 301}};  // leader, unique, free

const char* message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

std::string number(int64_t value) { return std::to_string(value); }

kite::Node* nodeOf(kite::Ref* sender) { return dynamic_cast<kite::Node*>(sender); }

// The card's picture of a size, scaled to a width (0: unscaled); null when
// it is not cached (the scene's download queue fetched every candidate's).
kite::Sprite* cardPicture(const FairyCardInfo& card, int size, float width) {
    // The scale is uniform, so the height follows the width: a picture 166 wide asked for at 83
    // gets scale 0.5. A picture of width 0 is left unscaled, which avoids a division by zero.
    kite::Sprite* s = CardPicture::sprite(UtilFunc::getFairyFilename(card, size), false);
    if (!s || width <= 0) return s;
    const float w = s->getContentSize().width;
    if (w > 0) s->setScale(width / w);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

kite::LabelTTF* SceneReinforce::addLabel(kite::Node* parent, const std::string& text, float size, const kite::Vec2& at,
                                         const kite::Vec2& anchor, int tag, int z) {
    // The label is already a child of the parent when it is returned, so callers use the pointer
    // just to recolour or hide it, and may ignore it. It is null without a parent or when the
    // label can't be made.
    if (!parent) return nullptr;
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(kWhite);
    parent->addChild(l, z, tag);
    return l;
}

// Two fully transparent layers give the item its touch size without drawing anything, as the
// visible button is a separate picture in the view. No target is set here: callers that want a
// callback set one, and the grid entries go without.
MenuItemSpriteEx* SceneReinforce::createDummyButton(const kite::Vec2& position, const kite::Size& size) {
    kite::LayerColor* normal = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), size.width, size.height);
    kite::LayerColor* pressed = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), size.width, size.height);
    if (!normal || !pressed) return nullptr;
    MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, pressed);
    if (item) item->setPosition(position);
    return item;
}

void SceneReinforce::setHeaderForLists() {
    if (r4StatusBar* header = getHeader()) {
        header->Back_ButtonEnabled(false);
        header->Set_ButtonEnable(true, false);
    }
}

// The grid is looked up by tag on each call because the views are thrown away and rebuilt, so a
// kept pointer could outlive its grid. A missing view or grid gives null, which callers have to
// check.
ReainforceScrollViewMenu* SceneReinforce::gridOf(bool base) const {
    kite::Node* view = getChildByTag(base ? kTagBaseView : kTagSozaiView);
    return view ? dynamic_cast<ReainforceScrollViewMenu*>(view->getChildByTag(base ? kTagBaseGrid : kTagSozaiGrid))
                : nullptr;
}

kite::Node* SceneReinforce::gridContainer(bool base) const {
    ReainforceScrollViewMenu* grid = gridOf(base);
    return grid ? grid->getContainer() : nullptr;
}

// Any mode but MODE_BASE yields the material grid, so the tap handlers check mode_ as well before
// they use the result.
ReainforceScrollViewMenu* SceneReinforce::getGrid() const { return gridOf(mode_ == MODE_BASE); }

// These members point at children of a grid's container, or count them, and both lists share them.
// They must be reset whenever those children go, or the next marker update would use deleted nodes
// and the lazy building would skip entries.
void SceneReinforce::forgetGridNodes() {
    made_ = 0;
    markers_.fill(nullptr);
    focus_ = nullptr;
    baseMarker_ = nullptr;
}

void SceneReinforce::emptyGrid(kite::Node* view, int gridTag) {
    auto* grid = view ? dynamic_cast<ReainforceScrollViewMenu*>(view->getChildByTag(gridTag)) : nullptr;
    if (grid && grid->getContainer()) grid->getContainer()->removeAllChildrenWithCleanup(true);
    forgetGridNodes();
}

// ---------------------------------------------------------------- the list protocol

void SceneReinforce::slideView(kite::Node* view, float toX, bool in) {
    // Callers poll slidIn_ or slidOut_, so the flag is cleared here before the move and set again
    // by the action's last part. That way a true left from an earlier slide can't end this one at
    // once.
    if (!view) return;
    (in ? slidIn_ : slidOut_) = false;
    view->setVisible(true);
    // Drops a slide that is still running, so that two moves don't pull the view in different
    // directions.
    view->stopAllActions();
    view->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlideSeconds, kite::Vec2(toX, 0)),
        kite::CallFunc::create(this, in ? callfunc_selector(SceneReinforce::viewSlidIn)
                                        : callfunc_selector(SceneReinforce::viewSlidOut)),
        nullptr));
}

void SceneReinforce::viewSlidIn() { slidIn_ = true; }
void SceneReinforce::viewSlidOut() { slidOut_ = true; }

void SceneReinforce::updateScrollBar(kite::Node* view, int gridTag) {
    if (!view) return;
    auto* grid = dynamic_cast<ReainforceScrollViewMenu*>(view->getChildByTag(gridTag));
    auto* bar = dynamic_cast<ScrollBar*>(view->getChildByTag(kTagScrollBar));
    // A list that fits its view needs no bar, and this return then leaves it hidden as the build
    // step set it. For a longer list the bar first appears in the idle step, after the slide.
    if (!grid || !bar || !gridTaller_) return;
    bar->setVisible(true);
    bar->updateCursor(grid->getScrollPersent());
}

// Steps 1, 99 and 100, the same for both lists.
void SceneReinforce::listStep(bool base) {
    // STEP_BUILD and STEP_IDLE are handled by KyokaBase and KyokaSozai, which pass the other steps
    // on to here. A tap sets exit_ and STEP_LEAVE, the view slides out, and STEP_SWITCH waits for
    // the slide before leaveList changes the mode.
    kite::Node* view = getChildByTag(base ? kTagBaseView : kTagSozaiView);
    switch (step_) {
        case STEP_SLIDE_IN:
            if (!slidIn_) return;
            if (view) view->setPositionX(0);
            step_ = STEP_IDLE;
            return;
        case STEP_LEAVE:
            // The request goes out as the slide starts, so the wait for the answer overlaps the
            // movement.
            if (base && exit_ == EXIT_TOP) httpCoinset();
            // The way out shows the target: the view leaves to the left for the top screen and to
            // the right for the filter window.
            slideView(view, exit_ == EXIT_TOP ? -320.0f : 320.0f, false);
            step_ = STEP_SWITCH;
            return;
        case STEP_SWITCH:
            if (!slidOut_) return;
            // Going from the base list to the top screen also waits for costsReceived_, even when
            // the slide is already over. The other exits depend on the slide alone.
            if (base && exit_ == EXIT_TOP && !costsReceived_) return;
            leaveList(base);
            return;
        default:
            return;
    }
}

void SceneReinforce::leaveList(bool base) {
    kite::Node* view = getChildByTag(base ? kTagBaseView : kTagSozaiView);
    if (view) {
        view->setVisible(false);
        // A view that left to the left stands at -320, so it is put back at 320, the side from
        // which the lists slide in.
        view->setPositionX(320);
        emptyGrid(view, base ? kTagBaseGrid : kTagSozaiGrid);
    }
    // The entries' tags are indexes into model_.shown, so the grid is emptied before the list
    // goes.
    model_.shown.clear();
    // The next mode finds STEP_BUILD and sets itself up from scratch on its first call.
    step_ = STEP_BUILD;
    if (exit_ == EXIT_TOP) {
        mode_ = MODE_TOP;
    } else {
        mode_ = MODE_FILTER;
        // The filter window edits this copy. Its form was set when the list was built and later
        // tells KyokaFilter which list to return to.
        model_.filter = base ? filter_base : filter_sozai;
    }
}

// ---------------------------------------------------------------- the base list

void SceneReinforce::KyokaBase() {
    // The build step makes the view, fills the list and starts the slide in one call. After the
    // slide each idle call adds the entries that scrolling has brought near and moves the scroll
    // bar.
    kite::Node* view = getChildByTag(kTagBaseView);
    switch (step_) {
        case STEP_BUILD: {
            step_ = STEP_SLIDE_IN;
            // The choice starts as the current base, so deciding without a tap keeps it. Taps
            // change chosenBase alone, which lets the back button leave model_.base as it was.
            model_.chosenBase = model_.base;
            createKyokaView();
            // createKyokaView removes the old view, so the pointer fetched at the top must be
            // replaced before it is used again.
            view = getChildByTag(kTagBaseView);
            exit_ = EXIT_NONE;
            setKyokaBaseTop();
            filter_base.form = FilterState::FORM_BASE;
            model_.filter = filter_base;
            // The list comes before the grid: updateKyokaScrollView takes the content height from
            // model_.shown, and emptying the grid resets made_ so that building starts at entry 0.
            updateKyokaList();
            updateKyokaScrollView(true);
            slideView(view, 0, true);
            setHeaderForLists();
            if (view) {
                if (kite::Node* bar = view->getChildByTag(kTagScrollBar)) bar->setVisible(false);
                if (kite::Node* none = view->getChildByTag(kTagNoBase)) none->setVisible(model_.shown.empty());
            }
            setSortVisible(true);
            return;
        }
        case STEP_IDLE:
            updateKyokaScrollView(false);
            updateScrollBar(view, kTagBaseGrid);
            return;
        default:
            listStep(true);
            return;
    }
}

void SceneReinforce::createKyokaView() {
    removeChildByTag(kTagBaseView, true);
    // Removing the old view has just destroyed the nodes that the shared markers point at, so they
    // are forgotten before anything new is built.
    forgetGridNodes();
    kite::Layer* view = kite::Layer::create();
    if (!view) return;
    // The view starts hidden to the right of its final place, and slideView shows it and brings it
    // to x 0.
    view->setPosition(kite::Vec2(320, 0));
    view->setVisible(false);
    addChild(view, kZView, kTagBaseView);
    addPicture(view, "kyouka_bace_bg.jpg", kite::Vec2(160, 240), 0, kite::kNodeTagInvalid);
    const char* const icons[3] = {"kyouka_top_skil_l1.png", "kyouka_top_skil_h1.png", "kyouka_top_skil_s1.png"};
    const int iconTags[3] = {kTagSkillLeader, kTagSkillUnique, kTagSkillFree};
    for (int i = 0; i < 3; ++i)
        if (kite::Node* n = addPicture(view, icons[i], kSkillIconAt[i], 6, iconTags[i])) n->setVisible(false);
    addPicture(view, "kyouka_btn_fix0.png", kDecideAt, 1, kTagDecide);
    addPicture(view, "kyouka_btn_fix1.png", kDecideAt, 2, kTagDecideActive);
    addPicture(view, "kyouka_btn_back.png", kBackAt, 1, kTagBack);
    addIndicators(view, true);
    if (kite::Menu* menu = kite::Menu::create()) {
        menu->setPosition(kite::Vec2(0, 0));
        // The touch areas copy the size of the visible pictures, with fixed sizes to fall back on
        // when a picture is missing.
        const kite::Node* fix = view->getChildByTag(kTagDecide);
        const kite::Node* back = view->getChildByTag(kTagBack);
        const struct {
            int tag;
            kite::Vec2 at;
            kite::Size size;
        } buttons[] = {
            {kButtonBaseSort, kSortAt, kSortSize},
            {kButtonBaseDecide, kDecideAt, fix ? fix->getContentSize() : kite::Size(90, 40)},
            {kButtonBaseBack, kBackAt, back ? back->getContentSize() : kite::Size(56, 40)},
            {kButtonBaseDetail, kBaseDetailAt, kBaseDetailSize},
        };
        for (const auto& b : buttons) {
            if (MenuItemSpriteEx* item = createDummyButton(b.at, b.size)) {
                item->setTarget(this, menu_selector(SceneReinforce::pushKyokaBt));
                menu->addChild(item, 0, b.tag);
            }
        }
        view->addChild(menu, kZPopup, kTagBaseMenu);
    }
    if (kite::LabelTTF* none = addLabel(view, message(kMsgNoBase), 14, kBaseGridLabelAt, kCentre, kTagNoBase, 20))
        none->setVisible(false);
    const ReinforceLayout::Grid& g = ReinforceLayout::baseGrid();
    kite::Layer* container = kite::Layer::create();
    // The grid needs its container first. If either can't be made the view has no grid, gridOf
    // returns null, and the list methods check for that.
    if (ReainforceScrollViewMenu* grid = container ? ReainforceScrollViewMenu::create(container, viewSizeBase) : nullptr) {
        grid->setPosition(kite::Vec2(0, g.viewY));
        grid->setDirection(kite::kScrollViewDirectionVertical);
        grid->setTappedCallback(this, callfunc_selector(SceneReinforce::pushKyokaScrollView));
        view->addChild(grid, 3, kTagBaseGrid);
    }
    if (ScrollBar* bar = ScrollBar::create(static_cast<int>(g.viewH - 20), true)) {
        bar->setPosition(kite::Vec2(kScrollBarX, g.viewY + 10));
        bar->setVisible(false);
        view->addChild(bar, 4, kTagScrollBar);
    }
}

void SceneReinforce::updateKyokaList() {
    model_.updateKyokaList();
    emptyGrid(getChildByTag(kTagBaseView), kTagBaseGrid);
}

void SceneReinforce::updateKyokaScrollView(bool initial) { updateScrollView(true, initial); }

void SceneReinforce::pushKyokaBt(kite::Ref* sender) {
    kite::Node* node = nodeOf(sender);
    // Taps are ignored during slides. Without this check a second tap could change exit_ while the
    // view is already on its way to the other target.
    if (!node || mode_ != MODE_BASE || step_ != STEP_IDLE) return;
    switch (node->getTag()) {
        case kButtonBaseSort:
            exit_ = EXIT_FILTER;
            step_ = STEP_LEAVE;
            return;
        case kButtonBaseDecide:
            // The choice is taken over just when it is a real card. With none chosen the button
            // still leads to the top screen and the former base stays.
            if (model_.chosenBase.userFairyId > 0) model_.base = model_.chosenBase;
            exit_ = EXIT_TOP;
            step_ = STEP_LEAVE;
            return;
        case kButtonBaseBack:
            exit_ = EXIT_TOP;
            step_ = STEP_LEAVE;
            return;
        case kButtonBaseDetail:
            setCardDetail(model_.chosenBase);
            return;
        default:
            return;
    }
}

void SceneReinforce::pushKyokaScrollView() {
    ReainforceScrollViewMenu* grid = getGrid();
    if (!grid || mode_ != MODE_BASE || step_ != STEP_IDLE) return;
    const int i = grid->getSelectedID();
    // Rejects IDs that don't name an entry of the current list before the index is used on
    // model_.shown.
    if (i < 0 || i > 9999 || i >= static_cast<int>(model_.shown.size())) return;
    model_.chosenBase = model_.shown[static_cast<size_t>(i)];
    setKyokaBaseTop();
    placeBaseMarker(i);
}

void SceneReinforce::placeBaseMarker(int i) {
    // The marker is a child of the grid's container and so scrolls with the entries. It is made on
    // first use and then just moved, and it must be made again after emptyGrid, which is why
    // forgetGridNodes clears the pointer.
    kite::Node* container = gridContainer(true);
    if (!container) return;
    if (!baseMarker_) {
        baseMarker_ = addPicture(container, "kyouka_mivet_select.png", kite::Vec2(0, 0), 10, kTagBaseMarker);
        if (!baseMarker_) return;
    }
    const ReinforceLayout::Grid& g = ReinforceLayout::baseGrid();
    // Uses the same centre and content height as makeEntry, so the marker falls exactly on entry
    // i.
    baseMarker_->setPosition(ReinforceLayout::entryCentre(g, i, ReinforceLayout::contentHeight(g, static_cast<int>(model_.shown.size()))));
    baseMarker_->setVisible(true);
}

void SceneReinforce::setKyokaBaseTop() {
    kite::Node* view = getChildByTag(kTagBaseView);
    const FairyCardInfo& card = model_.chosenBase;
    // Without a card nothing is touched: no panel is drawn and the skill icons keep their state.
    if (!view || card.userFairyId <= 0) return;
    view->removeChildByTag(kTagBasePanel, true);
    if (kite::Node* panel = addLayerBaseMivet(card)) {
        if (kite::Sprite* picture = cardPicture(card, UtilFunc::CARD_SIZE_L2, kBasePictureWidth)) {
            picture->setAnchorPoint(kLowerLeft);
            picture->setPosition(kBasePictureAt);
            panel->addChild(picture, 1);
        }
        view->addChild(panel, 5, kTagBasePanel);
    }
    // The icons belong to the view and not to the panel, so they survive the panel's replacement
    // and are shown or hidden for each new card.
    const bool skills[3] = {card.leaderSkillId > 0, card.uniqueSkillId > 0, card.freeSkillId > 0};
    const int tags[3] = {kTagSkillLeader, kTagSkillUnique, kTagSkillFree};
    for (int i = 0; i < 3; ++i)
        if (kite::Node* icon = view->getChildByTag(tags[i])) icon->setVisible(skills[i]);
}

// ---------------------------------------------------------------- the material list

void SceneReinforce::KyokaSozai() {
    // Works like KyokaBase, with the count and cost on top. Taps change the model's material
    // slots, calcCoin and checkBox follow, and the idle step keeps the two white labels up to
    // date.
    kite::Node* view = getChildByTag(kTagSozaiView);
    switch (step_) {
        case STEP_BUILD: {
            exit_ = EXIT_NONE;
            model_.materialCount = 0;
            filter_sozai.form = FilterState::FORM_MATERIAL;
            model_.filter = filter_sozai;
            step_ = STEP_SLIDE_IN;
            createSozaiView();
            view = getChildByTag(kTagSozaiView);
            // checkBox compares this amount with the cost, so it has to be in place before the
            // first check below.
            model_.money = gameData::getInstance()->userProfile.money;
            updateSozaiList();
            updateSozaiScrollView(true);
            // checkBox reads model_.cost to choose between the normal and the short label, so it
            // follows calcCoin here as it does in allSelect.
            calcCoin();
            checkBox();
            slideView(view, 0, true);
            setHeaderForLists();
            if (view) {
                if (kite::Node* bar = view->getChildByTag(kTagScrollBar)) bar->setVisible(false);
                if (kite::Node* none = view->getChildByTag(kTagNoSozai)) none->setVisible(model_.shown.empty());
            }
            setSortVisible(false);
            return;
        }
        case STEP_IDLE: {
            updateSozaiScrollView(false);
            updateScrollBar(view, kTagSozaiGrid);
            if (!view) return;
            // For three materials the text is "3/20". It is compared with the label first, so an
            // unchanged text isn't set again on each idle call.
            const std::string count = number(model_.materialCount) + "/20";
            if (auto* l = dynamic_cast<kite::LabelTTF*>(view->getChildByTag(kTagCountLabel)))
                if (l->getString() != count) l->setString(count);
            auto* caption = view->getChildByTag(kTagCostCaption);
            if (auto* l = dynamic_cast<kite::LabelTTF*>(view->getChildByTag(kTagCostLabel))) {
                const std::string cost = number(model_.cost);
                if (l->getString() != cost) l->setString(cost);
                l->setColor(kWhite);
                // The caption is anchored at its right end and the cost at its left, so the number
                // starts 5 points after the caption, at 200 + 5 = 205, however long either text
                // is.
                if (caption) l->setPositionX(caption->getPositionX() + kCostGap);
            }
            return;
        }
        default:
            listStep(false);
            return;
    }
}

void SceneReinforce::createSozaiView() {
    removeChildByTag(kTagSozaiView, true);
    forgetGridNodes();
    kite::Layer* view = kite::Layer::create();
    if (!view) return;
    view->setPosition(kite::Vec2(320, 0));
    view->setVisible(false);
    addChild(view, kZView, kTagSozaiView);
    addPicture(view, "kyouka_energy_bg.jpg", kite::Vec2(160, 240), 0, kite::kNodeTagInvalid);
    // This picture fills the slot until a material has been tapped. The card panel goes over it at
    // z 5, at the same place and scaled to the same width.
    if (kite::Node* slot = addPicture(view, "fairy_00010_t.png", kSozaiPictureAt, 1, kTagSlotPicture)) {
        const float w = slot->getContentSize().width;
        if (w > 0) slot->setScale(kSozaiPictureWidth / w);
    }
    addPicture(view, "kyouka_btn_fix0.png", kDecideAt, 1, kTagDecide);
    addPicture(view, "kyouka_btn_fix1.png", kDecideAt, 2, kTagDecideActive);
    // The two pictures share one place, as do their buttons further down. switchAllBt keeps one
    // pair visible and the other hidden.
    addPicture(view, "kyouka_btn_allselect1.png", kAllSelectAt, 1, kTagClearAll);
    addPicture(view, "kyouka_btn_allselect0.png", kAllSelectAt, 1, kTagSelectAll);
    addPicture(view, "kyouka_btn_back.png", kBackAt, 1, kTagBack);
    addIndicators(view, false);
    if (kite::Menu* menu = kite::Menu::create()) {
        menu->setPosition(kite::Vec2(0, 0));
        auto sizeOf = [view](int tag, const kite::Size& fallback) {
            const kite::Node* n = view->getChildByTag(tag);
            return n ? n->getContentSize() : fallback;
        };
        const struct {
            int tag;
            kite::Vec2 at;
            kite::Size size;
        } buttons[] = {
            {kButtonSozaiSort, kSortAt, kSortSize},
            {kButtonSozaiDecide, kDecideAt, sizeOf(kTagDecide, kite::Size(90, 40))},
            {kButtonClearAll, kAllSelectAt, sizeOf(kTagClearAll, kite::Size(66, 24))},
            {kButtonSelectAll, kAllSelectAt, sizeOf(kTagSelectAll, kite::Size(66, 24))},
            {kButtonSozaiBack, kBackAt, sizeOf(kTagBack, kite::Size(56, 40))},
            {kButtonSozaiDetail, kSozaiDetailAt, kSozaiDetailSize},
        };
        for (const auto& b : buttons) {
            if (MenuItemSpriteEx* item = createDummyButton(b.at, b.size)) {
                item->setTarget(this, menu_selector(SceneReinforce::pushSozaiBt));
                menu->addChild(item, 0, b.tag);
            }
        }
        view->addChild(menu, kZPopup, kTagSozaiMenu);
    }
    if (kite::LabelTTF* l = addLabel(view, message(kMsgCount), 14, kCountCaptionAt, kRight, kTagCountCaption))
        l->setColor(kOrange);
    addLabel(view, "0/20", 14, kCountAt, kLeft, kTagCountLabel);
    // The full count is a second, pink label on the same spot. checkBox shows it in place of the
    // white one when all slots are filled, and treats the pink cost label in the same way when
    // money is short.
    if (kite::LabelTTF* full = addLabel(view, "20/20", 14, kCountAt, kLeft, kTagFullCount)) {
        full->setColor(kPink);
        full->setVisible(false);
    }
    if (kite::LabelTTF* l = addLabel(view, message(kMsgCost), 14, kCostCaptionAt, kRight, kTagCostCaption))
        l->setColor(kOrange);
    const kite::Vec2 costAt(kCostCaptionAt.x + kCostGap, kCostCaptionAt.y);
    addLabel(view, "0", 14, costAt, kLeft, kTagCostLabel);
    if (kite::LabelTTF* shortCost = addLabel(view, "0", 14, costAt, kLeft, kTagShortCost)) {
        shortCost->setColor(kPink);
        shortCost->setVisible(false);
    }
    if (kite::LabelTTF* none = addLabel(view, message(kMsgNoSozai), 14, kSozaiGridLabelAt, kCentre, kTagNoSozai, 20))
        none->setVisible(false);
    const ReinforceLayout::Grid& g = ReinforceLayout::materialGrid();
    kite::Layer* container = kite::Layer::create();
    if (ReainforceScrollViewMenu* grid = container ? ReainforceScrollViewMenu::create(container, viewSize) : nullptr) {
        grid->setPosition(kite::Vec2(0, g.viewY));
        grid->setDirection(kite::kScrollViewDirectionVertical);
        grid->setTappedCallback(this, callfunc_selector(SceneReinforce::pushSozaiScrollView));
        view->addChild(grid, 3, kTagSozaiGrid);
    }
    if (ScrollBar* bar = ScrollBar::create(static_cast<int>(g.viewH - 10), true)) {
        bar->setPosition(kite::Vec2(kScrollBarX, g.viewY + 5));
        bar->setVisible(false);
        view->addChild(bar, 4, kTagScrollBar);
    }
    // Must come last, since it looks up the pictures and buttons made above. A freshly built view
    // thus offers "select all".
    switchAllBt(true);
}

void SceneReinforce::updateSozaiList() {
    model_.updateSozaiList();
    emptyGrid(getChildByTag(kTagSozaiView), kTagSozaiGrid);
}

void SceneReinforce::updateSozaiScrollView(bool initial) { updateScrollView(false, initial); }

void SceneReinforce::pushSozaiBt(kite::Ref* sender) {
    kite::Node* node = nodeOf(sender);
    if (!node || mode_ != MODE_SOZAI || step_ != STEP_IDLE) return;
    switch (node->getTag()) {
        case kButtonSozaiSort:
            exit_ = EXIT_FILTER;
            step_ = STEP_LEAVE;
            return;
        case kButtonSozaiDecide:
            // Leaving is refused while the model reports NOT_READY, and the list simply stays
            // open.
            if (checkConfirm() == ReinforceModel::NOT_READY) return;
            exit_ = EXIT_TOP;
            step_ = STEP_LEAVE;
            return;
        case kButtonClearAll:
            allSelect(false);
            switchAllBt(true);
            return;
        case kButtonSelectAll:
            allSelect(true);
            switchAllBt(false);
            return;
        case kButtonSozaiBack:
            // Undoes the choices by putting the backup over the slots, so leaving with the back
            // button changes nothing, while the decide button keeps the slots as they are.
            model_.materials = model_.backup;
            exit_ = EXIT_TOP;
            step_ = STEP_LEAVE;
            return;
        case kButtonSozaiDetail:
            setCardDetail(model_.shownMaterial);
            return;
        default:
            return;
    }
}

void SceneReinforce::pushSozaiScrollView() {
    ReainforceScrollViewMenu* grid = getGrid();
    if (!grid || mode_ != MODE_SOZAI || step_ != STEP_IDLE) return;
    const int i = grid->getSelectedID();
    if (i < 0 || i > 9999 || i >= static_cast<int>(model_.shown.size())) return;
    // The model has to change first, because setCardSelect redraws the markers from its slots.
    const bool placed = setSozai(model_.shown[static_cast<size_t>(i)]);
    setCardSelect(i, placed);
}

// Selecting starts from an entry worked out from the scroll position, not always from the first
// one. Without a grid, height and offset stay 0. The model returns the list indexes it changed,
// and each is redrawn through setCardSelect.
void SceneReinforce::allSelect(bool select) {
    if (select) {
        float height = 0, offset = 0;
        if (ReainforceScrollViewMenu* grid = gridOf(false)) {
            height = grid->getContentSize().height;
            offset = grid->getContentOffset().y;
        }
        const int start = ReinforceLayout::selectAllStart(static_cast<int>(model_.shown.size()), height, offset);
        for (int i : model_.selectFrom(start)) setCardSelect(i, true);
    } else {
        for (int i : model_.clearAll()) setCardSelect(i, false);
    }
    // The loops may have had no index to redraw, so count, markers and cost are brought up to date
    // here in any case.
    calcCoin();
    checkBox();
}

// Picture and button are switched together. Both buttons lie on the same spot, so if they were out
// of step a tap could do the opposite of what the picture says.
void SceneReinforce::switchAllBt(bool showSelectAll) {
    kite::Node* view = getChildByTag(kTagSozaiView);
    if (!view) return;
    if (kite::Node* n = view->getChildByTag(kTagSelectAll)) n->setVisible(showSelectAll);
    if (kite::Node* n = view->getChildByTag(kTagClearAll)) n->setVisible(!showSelectAll);
    if (kite::Node* menu = view->getChildByTag(kTagSozaiMenu)) {
        if (kite::Node* b = menu->getChildByTag(kButtonSelectAll)) b->setVisible(showSelectAll);
        if (kite::Node* b = menu->getChildByTag(kButtonClearAll)) b->setVisible(!showSelectAll);
    }
}

void SceneReinforce::setCardSelect(int index, bool) {
    // Entries are built lazily, so an index at or beyond made_ has no picture yet and gets neither
    // panel nor focus frame. makeEntry calls this again once the entry of a chosen card exists.
    if (index >= 0 && index < made_ && index < static_cast<int>(model_.shown.size())) {
        addLayerSozaiTop(index);
        checkCursor(index);
    }
    // Runs for unbuilt entries too, because count, cost and the decide button depend on the choice
    // and not on what has been scrolled into view.
    checkBox();
}

// The focus frame marks the card shown in the top panel, whether or not it is chosen, while the
// slot markers from checkBox mark the chosen ones. It is made once per filled grid and then moved.
void SceneReinforce::checkCursor(int index) {
    kite::Node* container = gridContainer(false);
    if (!container) return;
    if (!focus_) {
        focus_ = addPicture(container, "deck-focus.png", kite::Vec2(0, 0), 10, kTagFocus);
        if (!focus_) return;
    }
    const ReinforceLayout::Grid& g = ReinforceLayout::materialGrid();
    focus_->setPosition(
        ReinforceLayout::entryCentre(g, index, ReinforceLayout::contentHeight(g, static_cast<int>(model_.shown.size()))));
    focus_->setVisible(true);
}

// Brings the whole material view in line with the model: one marker for each slot, then the count,
// the cost and the decide button. It works everything out anew, so it may be called at any time
// and as often as needed.
void SceneReinforce::checkBox() {
    const ReinforceLayout::Grid& g = ReinforceLayout::materialGrid();
    const float height = ReinforceLayout::contentHeight(g, static_cast<int>(model_.shown.size()));
    if (kite::Node* container = gridContainer(false)) {
        for (int slot = 0; slot < ReinforceModel::kSlots; ++slot) {
            // A reference to the array element, so a marker made below is kept for the next call
            // instead of being added again.
            kite::Node*& marker = markers_[static_cast<size_t>(slot)];
            if (!marker) {
                marker = addPicture(container, "kyouka_mivet_select.png", kite::Vec2(0, 0), 10, kTagSozaiMarker + slot);
                if (!marker) continue;
            }
            marker->setVisible(false);
            const FairyCardInfo& card = model_.materials[static_cast<size_t>(slot)];
            if (!ReinforceModel::isFilled(card)) continue;
            const std::vector<int> at = model_.shownIndexesOf(card.userFairyId);
            // A chosen card can be absent from the filtered list, or its entry may not be built
            // yet. Either way its marker stays hidden. For example, with 10 entries made, a card
            // at index 14 gets its marker once makeEntry reaches it.
            if (at.empty() || at.front() >= made_) continue;
            marker->setPosition(ReinforceLayout::entryCentre(g, at.front(), height));
            marker->setVisible(true);
        }
    }
    kite::Node* view = getChildByTag(kTagSozaiView);
    if (!view) return;
    const bool full = model_.materialCount >= ReinforceModel::kSlots;
    if (kite::Node* n = view->getChildByTag(kTagFullCount)) n->setVisible(full);
    if (kite::Node* n = view->getChildByTag(kTagCountLabel)) n->setVisible(!full);
    // Equal amounts are enough: money 600 against cost 600 isn't short, while 599 is. In that case
    // the pink cost replaces the white one and the active decide picture disappears.
    const bool shortOfMoney = static_cast<int64_t>(model_.money) < model_.cost;
    kite::Node* active = view->getChildByTag(kTagDecideActive);
    if (active) active->setVisible(!shortOfMoney);
    if (kite::Node* n = view->getChildByTag(kTagCostLabel)) n->setVisible(!shortOfMoney);
    if (auto* l = dynamic_cast<kite::LabelTTF*>(view->getChildByTag(kTagShortCost))) {
        l->setVisible(shortOfMoney);
        if (shortOfMoney) l->setString(number(model_.cost));
    }
    // Having enough money isn't sufficient: without a material the decide button looks inactive as
    // well.
    if (active && active->isVisible() && model_.materialCount == 0) active->setVisible(false);
}

// ---------------------------------------------------------------- the lazy grids

void SceneReinforce::updateScrollView(bool base, bool initial) {
    ReainforceScrollViewMenu* grid = gridOf(base);
    if (!grid) return;
    const ReinforceLayout::Grid& g = base ? ReinforceLayout::baseGrid() : ReinforceLayout::materialGrid();
    const int n = static_cast<int>(model_.shown.size());
    if (initial) {
        // The content offset is measured from the bottom, so the top of a tall list shows at viewH
        // - height. A view 200 high with 500 of content would start at -300. A list that fits
        // starts at 0.
        const float height = ReinforceLayout::contentHeight(g, n);
        grid->setContentSize(kite::Size(g.viewW, height));
        gridTaller_ = height > g.viewH;
        grid->setContentOffset(kite::Vec2(0, gridTaller_ ? g.viewH - height : 0), false);
        // Just the first entry is made with the view. The others follow from the idle step, which
        // keeps their cost out of the build call.
        if (made_ == 0 && n > 0) makeEntry(base, 0);
        return;
    }
    // Entries are made in order and kept when they scroll away, so made_ is both their number and
    // the next index to build. The loop ends because makeEntry raises made_.
    const int last = ReinforceLayout::lazyLast(n, grid->getContentOffset().y, g);
    while (made_ <= last) makeEntry(base, made_);
}

void SceneReinforce::makeEntry(bool base, int i) {
    kite::Node* container = gridContainer(base);
    if (!container || i < 0 || i >= static_cast<int>(model_.shown.size())) return;
    const ReinforceLayout::Grid& g = base ? ReinforceLayout::baseGrid() : ReinforceLayout::materialGrid();
    const FairyCardInfo& card = model_.shown[static_cast<size_t>(i)];
    const kite::Vec2 at = ReinforceLayout::entryCentre(g, i, ReinforceLayout::contentHeight(g, static_cast<int>(model_.shown.size())));
    kite::Sprite* picture = base ? cardPicture(card, UtilFunc::CARD_SIZE_L3, kBaseEntryWidth)
                                 : cardPicture(card, UtilFunc::CARD_SIZE_T1, 0);
    // A card without a cached picture still gets its touch item and is counted below, so it can be
    // chosen and the indexes that follow don't shift.
    if (picture) {
        if (!base) picture->setScale(kSozaiEntryScale);
        picture->setPosition(at);
        // The level plate rides on the picture: its place is in the picture's own frame.
        if (kite::Node* plate = addPicture(picture, "kyouka_mivet_lvbg.png", base ? kBasePlateAt : kSozaiPlateAt, 1,
                                           kite::kNodeTagInvalid)) {
            const kite::Size s = plate->getContentSize();
            addLabel(plate, ReinforceLayout::levelText(card), 9, kite::Vec2(s.width / 2, s.height / 2), kCentre,
                     kite::kNodeTagInvalid);
        }
        container->addChild(picture, 1, kTagEntryPicture + i);
    }
    if (kite::Menu* menu = kite::Menu::create()) {
        menu->setPosition(kite::Vec2(0, 0));
        // The menu takes no touches itself. Taps reach the scene through the grid's tapped
        // callback, so a drag that starts on an entry is left to the grid.
        menu->setTouchEnabled(false);
        if (MenuItemSpriteEx* item = createDummyButton(at, kite::Size(g.buttonW, g.buttonH))) menu->addChild(item, 0, 0);
        container->addChild(menu, 2, i);
    }
    // Must be raised before the calls below, since setCardSelect and checkBox pass over indexes
    // that aren't below made_. For i = 4 it becomes 5, and entry 4 can get its marker.
    made_ = std::max(made_, i + 1);
    if (base) {
        if (model_.chosenBase.userFairyId > 0 && card.userFairyId == model_.chosenBase.userFairyId) placeBaseMarker(i);
    } else if (model_.checkSozaiSetIndex(card.userFairyId) >= 0) {
        // Restores marker, focus frame and top panel for a material chosen earlier. When several
        // chosen cards are built in turn, the panel ends up showing the last of them.
        setCardSelect(i, true);
    }
}

// ---------------------------------------------------------------- panels

kite::Node* SceneReinforce::addLayerBaseMivet(const FairyCardInfo& card) {
    // The panel is returned without a parent. The caller adds its own picture and attaches it to a
    // view, or gets null and draws nothing.
    kite::Layer* panel = kite::Layer::create();
    if (!panel) return nullptr;
    panel->setPosition(kite::Vec2(0, 0));
    if (FairyNameLabel* name = FairyNameLabel::create(card, FairyNameLabel::kTwoLinesSmallSub, 10, 1, 0)) {
        name->setPosition(kite::Vec2(108, 395));
        panel->addChild(name, 2);
    }
    addLabel(panel, number(card.level) + "/" + number(card.maxLevel), 10, kite::Vec2(120, 368), kLeft, kite::kNodeTagInvalid);
    addLabel(panel, number(card.cost), 10, kite::Vec2(134, 352), kLeft, kite::kNodeTagInvalid);
    addLabel(panel, number(card.attack), 10, kite::Vec2(200, 352), kLeft, kite::kNodeTagInvalid);
    addLabel(panel, number(card.hp), 10, kite::Vec2(275, 352), kLeft, kite::kNodeTagInvalid);
    // The heights 331, 316 and 301 are those of kSkillIconAt, and the text starts 10 points right
    // of the icons. The free skill's name is asked for without its level, because the level is
    // drawn in a column of its own below.
    const struct {
        int kind;
        bool noLevel;
        float y;
    } skills[3] = {{UtilFunc::SKILL_TYPE_LEADER, false, 331}, {UtilFunc::SKILL_TYPE_UNIQUE, false, 316},
                   {UtilFunc::SKILL_TYPE_FREE, true, 301}};
    for (const auto& s : skills) {
        const char* text = UtilFunc::Get_FairySkillName(card, s.kind, s.noLevel);
        if (text && *text) addLabel(panel, text, 10, kite::Vec2(120, s.y), kLeft, kite::kNodeTagInvalid);
    }
    if (card.freeSkillId > 0)
        addLabel(panel, "Lv." + number(card.freeSkillLevel), 10, kite::Vec2(275, 301), kLeft, kite::kNodeTagInvalid);
    if (kite::Sprite* gauge = OrderTableDisplay::createSprite("kyouka_mivet_gauge.png")) {
        if (kite::ProgressTimer* bar = kite::ProgressTimer::create(gauge)) {
            bar->setType(kite::kProgressTimerTypeBar);
            // With the midpoint at the left edge and change along x alone, the gauge grows from
            // left to right, and percentExp is used directly as the filled share.
            bar->setMidpoint(kite::Vec2(0, 0.5f));
            bar->setBarChangeRate(kite::Vec2(1, 0));
            bar->setPercentage(static_cast<float>(card.percentExp));
            bar->setPosition(kite::Vec2(162.5f, 366));
            panel->addChild(bar, 1);
        }
    }
    // Both conditions are needed: a card with a full gauge that is still below its top level keeps
    // the plain bar.
    if (card.percentExp > 99 && card.level == card.maxLevel)
        addPicture(panel, "ssi_bar_max.png", kite::Vec2(234, 366), 2, kite::kNodeTagInvalid);
    if (kite::Node* rarity = RarityLimitBreak::create(card, kite::Vec2(270, 392), RarityLimitBreak::LAYOUT_ROW))
        panel->addChild(rarity, 2);
    return panel;
}

void SceneReinforce::addLayerSozaiTop(int index) {
    kite::Node* view = getChildByTag(kTagSozaiView);
    if (!view) return;
    view->removeChildByTag(kTagSozaiPanel, true);
    kite::Layer* panel = kite::Layer::create();
    if (!panel) return;
    panel->setPosition(kite::Vec2(0, 0));
    view->addChild(panel, 5, kTagSozaiPanel);
    // The old panel is already gone and an empty one stands in its place, so an index outside the
    // list clears the display.
    if (index < 0 || index >= static_cast<int>(model_.shown.size())) return;
    const FairyCardInfo& card = model_.shown[static_cast<size_t>(index)];
    if (kite::Sprite* picture = cardPicture(card, UtilFunc::CARD_SIZE_T1, kSozaiPictureWidth)) {
        picture->setPosition(kSozaiPictureAt);
        panel->addChild(picture, 1);
    }
    // Remembers the card on display, since the detail button opens this one and not a card from
    // the slots.
    model_.shownMaterial = card;
    if (FairyNameLabel* name = FairyNameLabel::create(card, FairyNameLabel::kTwoLinesSmallSub, 10, 1, 0)) {
        name->setPosition(kite::Vec2(82, 393));
        panel->addChild(name, 2);
    }
    addLabel(panel, "Lv." + number(card.level), 10, kite::Vec2(276, 400), kLeft, kite::kNodeTagInvalid);
    addLabel(panel, number(card.cost), 10, kite::Vec2(114, 371), kLeft, kite::kNodeTagInvalid);
    addLabel(panel, number(card.attack), 10, kite::Vec2(178, 371), kLeft, kite::kNodeTagInvalid);
    addLabel(panel, number(card.hp), 10, kite::Vec2(253, 371), kLeft, kite::kNodeTagInvalid);
    const struct {
        bool has;
        const char* picture;
        float x;
    } icons[3] = {{card.leaderSkillId > 0, "kyouka_energyskil_l1.png", 82.5f},
                  {card.uniqueSkillId > 0, "kyouka_energyskil_h1.png", 104.5f},
                  {card.freeSkillId > 0, "kyouka_energyskil_s1.png", 126.5f}};
    for (const auto& icon : icons)
        if (icon.has) addPicture(panel, icon.picture, kite::Vec2(icon.x, 341), 2, kite::kNodeTagInvalid);
    if (card.freeSkillId > 0)
        addLabel(panel, "Lv." + number(card.freeSkillLevel), 10, kite::Vec2(146, 350), kLeft, kite::kNodeTagInvalid);
}

// ---------------------------------------------------------------- card detail

void SceneReinforce::setCardDetail(const FairyCardInfo& card) {
    // An ID of 0 stands for no card, as before the first material has been shown, and then neither
    // dimming nor lock is started.
    if (card.userFairyId == 0) return;
    removeChildByTag(kTagCardDetail, true);
    setDimming(true);
    touchLock_->beginInteractionExclusiveControl(true, kTagDimming, this);
    CardDetail* detail = CardDetail::create();
    if (!detail) {
        // Both the dimming and the lock were started before the panel was made, so both must be
        // taken back here, or the scene would stay blocked.
        setDimming(false);
        touchLock_->endInteractionExclusiveControl();
        return;
    }
    detail->createUI(CardDetail::kCloseOnly, this, menu_selector(SceneReinforce::funcCardDetail));
    addChild(detail, kZPopup, kTagCardDetail);
    detail->setVisible(true);
    detail->moveIn();
    detail->updateInfo(card, 0);
}

// Closing takes two stages. The dimming goes at once, and the panel slides out before
// removeCardDetail deletes it, since removing it here would cut the movement short.
void SceneReinforce::funcCardDetail(kite::Ref*) {
    setDimming(false);
    auto* detail = dynamic_cast<CardDetail*>(getChildByTag(kTagCardDetail));
    if (!detail) return;
    detail->moveOut(kite::CallFunc::create(this, callfunc_selector(SceneReinforce::removeCardDetail)));
}

void SceneReinforce::removeCardDetail() {
    // The lock is kept until the panel has left, so the list below can't be tapped during the
    // slide. It pairs with the one begun in setCardDetail.
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagCardDetail, true);
}

}  // namespace mivet

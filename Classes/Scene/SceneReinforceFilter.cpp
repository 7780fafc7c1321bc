// The reinforce scene's filters: the stored filters' first-visit defaults,
// the filter window (mode 3) with its two choice windows, and the filter
// indicators on the list views.
#include <string>
#include <vector>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneReinforce.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/SortWindow.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

// The filter window's places (lower-left corners unless said).
const kite::Vec2 kBackgroundTop(160, 418);      // its top centre
// All four element pictures are stacked on this one point, and setFilterVisible leaves visible
// just the one that matches the chosen element.
const kite::Vec2 kElementPictureAt(160, 353);   // centred
// Lower-left corners of the four touch areas. createFilterView adds half of kElementTabSize to get
// a button's centre, so tab 0 is centred on (18 + 35, 332 + 22.5) = (53, 354.5).
const float kElementTabX[4] = {18, 91, 163, 237};
constexpr float kElementTabY = 332;
const kite::Size kElementTabSize(70, 45);
// This table, kElementTabX, kElementOfButton and kElementPictures are read with one shared index,
// so a change of order must be made in all four. Index 1, for example, is the power button,
// element 0, the power picture and x 91.
const int kElementButtons[4] = {SceneReinforce::kButtonElementAll, SceneReinforce::kButtonElementPower,
                                SceneReinforce::kButtonElementTechnique, SceneReinforce::kButtonElementSpeed};
const int kElementOfButton[4] = {3, 0, 1, 2};
const char* const kElementPictures[4] = {"kyouka_sort_allbtn.png", "kyouka_sort_powerbtn.png",
                                         "kyouka_sort_technicbtn.png", "kyouka_sort_speedbtn.png"};
const kite::Vec2 kOkAt(160, 90);  // centred
constexpr int kZWindow = 50;      // under the dimming layer, which covers it while a choice is open
constexpr int kZMenu = 5, kZElementPicture = 201;
constexpr int kRarityChoices = 4, kSortOrders = 16;
// The base view's two indicator rows and the material view's one.
const kite::Vec2 kIndicatorRow1(4, 53), kIndicatorRow2(4, 71);

// The result is put into std::string objects, which must not be built from a null pointer, so a
// missing text becomes an empty one.
const char* message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

kite::Node* nodeOf(kite::Ref* sender) { return dynamic_cast<kite::Node*>(sender); }

// The corner anchor lets callers add half the content size to the given place to find the centre
// for a label or a button. The sprite has no parent yet: the caller adds it, and has to cope with
// null when no picture could be made.
kite::Sprite* lowerLeft(const char* name, const kite::Vec2& at) {
    kite::Sprite* s = OrderTableDisplay::createSprite(name);
    if (!s) return nullptr;
    s->setAnchorPoint(kite::Vec2(0, 0));
    s->setPosition(at);
    return s;
}

struct Indicator {
    int tag;
    const char* picture;
    bool baseView, materialView;
};

// Every indicator picture and the views that carry it.
std::vector<Indicator> indicators() {
    static const char* const sortPictures[kSortOrders] = {
        "sort_select_01.png", "sort_select_02.png", "sort_select_03.png", "sort_select_04.png",
        "sort_select_05.png", "sort_select_06.png", "sort_select_07.png", "sort_select_08.png",
        "sort_select_09.png", "sort_select_10.png", "sort_select_11.png", "sort_select_12.png",
        "sort_select_13.png", "sort_select_14.png", "sort_select_15.png", "sort_select_16.png"};
    // setSortVisible adds 0 or 1 to a flag's first tag, so the two pictures of a flag need
    // neighbouring tags with the off state first, such as 505 for off and 506 for on.
    // addIndicators also relies on 517 being the first rarity tag.
    std::vector<Indicator> list = {
        {500, "sort_bg.png", true, true},         {501, "sort_all.png", true, true},
        {502, "sort_power.png", true, true},      {503, "sort_technic.png", true, true},
        {504, "sort_speed.png", true, true},      {505, "sort_elfy_0.png", false, true},
        {506, "sort_elfy_1.png", false, true},    {507, "sort_join_0.png", false, true},
        {508, "sort_join_1.png", false, true},    {509, "sort_lv01_0.png", false, true},
        {510, "sort_lv01_1.png", false, true},    {511, "sort_same_0.png", false, true},
        {512, "sort_same_1.png", false, true},    {513, "sort_skil_0.png", false, true},
        {514, "sort_skil_1.png", false, true},    {515, "sort_lvmax_0.png", true, false},
        {516, "sort_lvmax_1.png", true, false},   {517, "sort_rea_all1.png", true, true},
        {518, "sort_rea_hr1.png", true, true},    {519, "sort_rea_r1.png", true, true},
        {520, "sort_rea_sr1.png", true, true},
    };
    // The sort order is the offset from 521: order 0 gets sort_select_01.png under tag 521, and
    // order 15 gets sort_select_16.png under tag 536.
    for (int s = 0; s < kSortOrders; ++s) list.push_back({521 + s, sortPictures[s], true, true});
    return list;
}

}  // namespace

// ---------------------------------------------------------------- stored filters

void SceneReinforce::sozaiSettingInit() {
    // The form and the on/off flags keep their values here. Rarity choice 1 is the second rarity
    // text and lights indicator 519, whereas the base list starts from kRarityAll.
    filter_sozai.element = FilterState::kElementAll;
    filter_sozai.rarityChoice = 1;
    filter_sozai.sortOrder = FilterState::kSortAcquisition;
}

void SceneReinforce::motoSettingInit() {
    filter_base.element = FilterState::kElementAll;
    filter_base.rarityChoice = FilterState::kRarityAll;
    filter_base.sortOrder = FilterState::kSortAcquisition;
    model_.chosenBase = FairyCardInfo();
}

// ---------------------------------------------------------------- mode 3

void SceneReinforce::KyokaFilter() {
    // Each call does at most one step. Buttons change just model_.filter or step_, and the edited
    // copy reaches filter_base or filter_sozai in STEP_LEAVE. The form, set by the list that was
    // left, decides both the layout drawn and the list that comes back.
    switch (step_) {
        case STEP_BUILD:
            step_ = STEP_IDLE;
            createFilterView();
            if (kite::Node* window = getChildByTag(kTagFilterWindow)) window->setVisible(true);
            setFilterVisible();
            return;
        case STEP_LEAVE:
            if (model_.filter.form == FilterState::FORM_BASE) {
                filter_base = model_.filter;
                mode_ = MODE_BASE;
            } else {
                // Whatever changed (the sort order alone too), the chosen
                // materials no longer match what the list shows.
                if (!cmpFilter(filter_sozai)) allSelect(false);
                // The comparison above must be handed the old stored filter, so this overwrite has
                // to come after it.
                filter_sozai = model_.filter;
                mode_ = MODE_SOZAI;
            }
            step_ = STEP_BUILD;
            removeChildByTag(kTagFilterWindow, true);
            return;
        default:
            return;
    }
}

void SceneReinforce::createFilterView() {
    removeChildByTag(kTagFilterWindow, true);
    kite::Layer* window = kite::Layer::create();
    if (!window) return;
    window->setPosition(kite::Vec2(0, 0));
    window->setVisible(false);
    addChild(window, kZWindow, kTagFilterWindow);
    kite::Menu* menu = kite::Menu::create();
    if (!menu) return;
    menu->setPosition(kite::Vec2(0, 0));
    window->addChild(menu, kZMenu, kTagFilterMenu);
    addPicture(window, "kyouka_sort_bg.png", kBackgroundTop, 0, kTagFilterBackground, kite::Vec2(0.5f, 1));
    const bool base = model_.filter.form == FilterState::FORM_BASE;
    // Makes one tappable field: the picture, a centred label that setFilterVisible finds again by
    // labelTag, and an invisible button of the picture's size whose tag tells pushFilterBt which
    // choice window to open. Without the picture the field gets neither label nor button.
    auto field = [&](const char* picture, const kite::Vec2& at, int labelTag, const char* text, int buttonTag) {
        kite::Sprite* s = lowerLeft(picture, at);
        if (!s) return;
        window->addChild(s, 1);
        const kite::Size size = s->getContentSize();
        const kite::Vec2 centre(at.x + size.width / 2, at.y + size.height / 2);
        addLabel(window, text, 12, centre, kite::Vec2(0.5f, 0.5f), labelTag, 2);
        if (MenuItemSpriteEx* b = createDummyButton(centre, size)) {
            b->setTarget(this, menu_selector(SceneReinforce::pushFilterBt));
            menu->addChild(b, 0, buttonTag);
        }
    };
    // The base form's rarity field starts with this text of its own.
    field("kyouka_sort_reaselect.png", base ? kite::Vec2(165, 278) : kite::Vec2(165, 209), kTagRarityLabel,
          base ? "レアリテぃ" : message(kMsgRarityCaption), kButtonRarity);
    // The starting texts of both fields last until KyokaFilter calls setFilterVisible in the same
    // step, which writes in the current rarity choice and sort order.
    field("kyouka_sort_select.png", base ? kite::Vec2(17, 227) : kite::Vec2(17, 157), kTagSortLabel,
          message(kMsgSortCaption), kButtonSortOrder);
    if (base) {
        addFilterCheckBox(window, menu, kButtonHideMax, message(kMsgHideMax), kite::Vec2(17, 278));
    } else {
        addFilterCheckBox(window, menu, kButtonLevelOne, message(kMsgLevelOne), kite::Vec2(17, 278));
        addFilterCheckBox(window, menu, kButtonMaterialOnly, message(kMsgMaterialOnly), kite::Vec2(165, 278));
        addFilterCheckBox(window, menu, kButtonHideDeck, message(kMsgHideDeck), kite::Vec2(17, 243));
        addFilterCheckBox(window, menu, kButtonHideFree, message(kMsgHideFree), kite::Vec2(165, 243));
        addFilterCheckBox(window, menu, kButtonHideTwins, message(kMsgHideTwins), kite::Vec2(17, 209));
    }
    for (int i = 0; i < 4; ++i) {
        // The picture hangs on the window and the button on the menu, so both can carry the same
        // tag without getting in each other's way.
        addPicture(window, kElementPictures[i], kElementPictureAt, kZElementPicture, kElementButtons[i]);
        const kite::Vec2 centre(kElementTabX[i] + kElementTabSize.width / 2, kElementTabY + kElementTabSize.height / 2);
        if (MenuItemSpriteEx* b = createDummyButton(centre, kElementTabSize)) {
            b->setTarget(this, menu_selector(SceneReinforce::pushFilterBt));
            menu->addChild(b, 0, kElementButtons[i]);
        }
    }
    if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                      menu_selector(SceneReinforce::pushFilterBt))) {
        UtilFunc::setButtonSetting(ok);
        ok->setPosition(kOkAt);
        menu->addChild(ok, 0, kButtonFilterOk);
    }
}

// The box is stored under kTagCheckBoxBase + tag and its mark under kTagCheckOn inside it, the
// path setFilterVisible follows to switch the mark. Mark and text are placed in the box's own
// frame, but the button belongs to the menu and so needs the window position added.
void SceneReinforce::addFilterCheckBox(kite::Node* window, kite::Menu* menu, int tag, const char* text,
                                       const kite::Vec2& at) {
    kite::Sprite* box = lowerLeft("kyouka_sort_radio0.png", at);
    if (!box) return;
    window->addChild(box, 1, kTagCheckBoxBase + tag);
    const kite::Size size = box->getContentSize();
    if (kite::Sprite* on = OrderTableDisplay::createSprite("kyouka_sort_radio1.png")) {
        on->setPosition(kite::Vec2(size.width / 2, size.height / 2));
        on->setVisible(false);
        box->addChild(on, 0, kTagCheckOn);
    }
    addLabel(box, text ? text : "", 10, kite::Vec2(size.width / 2, size.height / 2), kite::Vec2(0.5f, 0.5f),
             kite::kNodeTagInvalid, 1);
    if (MenuItemSpriteEx* b = createDummyButton(kite::Vec2(at.x + size.width / 2, at.y + size.height / 2), size)) {
        b->setTarget(this, menu_selector(SceneReinforce::pushFilterBt));
        menu->addChild(b, 0, tag);
    }
}

void SceneReinforce::pushFilterBt(kite::Ref* sender) {
    kite::Node* node = nodeOf(sender);
    // Taps count just while the window is idle with no choice window over it. After OK the step is
    // STEP_LEAVE, so a second tap can't alter the filter before it is stored.
    if (!node || mode_ != MODE_FILTER || step_ != STEP_IDLE || choiceOpen_) return;
    FilterState& f = model_.filter;
    switch (node->getTag()) {
        // The work is left to KyokaFilter, so the window isn't removed from within the callback of
        // its own button.
        case kButtonFilterOk: step_ = STEP_LEAVE; break;
        case kButtonHideMax:
            if (f.form == FilterState::FORM_BASE) f.hideMaxLevel = !f.hideMaxLevel;
            break;
        case kButtonLevelOne: f.levelOneOnly = !f.levelOneOnly; break;
        case kButtonMaterialOnly: f.materialOnly = !f.materialOnly; break;
        case kButtonHideDeck: f.hideDeckCards = !f.hideDeckCards; break;
        case kButtonHideFree: f.hideFreeSkill = !f.hideFreeSkill; break;
        case kButtonHideTwins: f.hideTwins = !f.hideTwins; break;
        case kButtonRarity: openChoiceWindow(true); break;
        case kButtonSortOrder: openChoiceWindow(false); break;
        default:
            // The remaining tags are the element tabs. The tag's index in kElementButtons picks
            // the element, so the "all" tab at index 0 stores 3 and the speed tab at index 3
            // stores 2.
            for (int i = 0; i < 4; ++i)
                if (node->getTag() == kElementButtons[i]) f.element = kElementOfButton[i];
            break;
    }
    setFilterVisible();
}

void SceneReinforce::openChoiceWindow(bool rarity) {
    setDimming(true);
    removeChildByTag(kTagChoiceWindow, true);
    SortWindow* window = SortWindow::create();
    if (!window) {
        setDimming(false);
        return;
    }
    // The texts are the window's own copies: the message table's and the
    // sort orders' shared texts are read here, once.
    std::vector<std::string> texts;
    if (rarity) {
        for (int i = 0; i < kRarityChoices; ++i) texts.push_back(message(kMsgRarityFirst + i));
    } else {
        for (int i = 0; i < kSortOrders; ++i) texts.push_back(UtilFunc::getWebSortText(i));
    }
    // The pointers are taken once texts is complete, because a growing vector may move its strings
    // and leave earlier c_str() results dangling. Both vectors have to live until createUI
    // returns.
    std::vector<const char*> pointers;
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    window->createUI(this,
                     rarity ? menu_selector(SceneReinforce::pushSortRair) : menu_selector(SceneReinforce::pushSortType),
                     pointers.data(), static_cast<int>(pointers.size()));
    window->setVisible(false);
    touchLock_->beginInteractionExclusiveControl(true, kTagChoiceWindow, this);
    addChild(window, kZPopup, kTagChoiceWindow);
    window->setVisible(true);
    window->rootIn();
    // Records that the touch lock is held. It makes pushFilterBt ignore taps and tells
    // closeChoiceWindow that there is a lock to give back.
    choiceOpen_ = true;
}

void SceneReinforce::closeChoiceWindow(bool rarity) {
    setDimming(false);
    if (SortWindow* window = getChoiceWindow()) {
        const int chosen = window->getSelectedID();
        // An ID of -1 means nothing was picked, and the former choice stays. The ID has to be read
        // before the window is removed on the next line.
        if (chosen != -1) (rarity ? model_.filter.rarityChoice : model_.filter.sortOrder) = chosen;
        removeChildByTag(kTagChoiceWindow, true);
    }
    if (choiceOpen_) touchLock_->endInteractionExclusiveControl();
    choiceOpen_ = false;
    setFilterVisible();
}

void SceneReinforce::pushSortRair(kite::Ref*) { closeChoiceWindow(true); }

void SceneReinforce::pushSortType(kite::Ref*) { closeChoiceWindow(false); }

// Redraws the whole window from model_.filter, so handlers change the data and call this instead
// of touching nodes. Nodes that the current form doesn't have are skipped, which lets one method
// serve both forms.
void SceneReinforce::setFilterVisible() {
    kite::Node* window = getChildByTag(kTagFilterWindow);
    if (!window) return;
    const FilterState& f = model_.filter;
    for (int i = 0; i < 4; ++i)
        if (kite::Node* n = window->getChildByTag(kElementButtons[i])) n->setVisible(f.element == kElementOfButton[i]);
    const struct {
        int tag;
        bool on;
    } boxes[] = {{kButtonHideMax, f.hideMaxLevel},   {kButtonLevelOne, f.levelOneOnly},
                 {kButtonMaterialOnly, f.materialOnly}, {kButtonHideDeck, f.hideDeckCards},
                 {kButtonHideFree, f.hideFreeSkill}, {kButtonHideTwins, f.hideTwins}};
    for (const auto& b : boxes)
        if (kite::Node* box = window->getChildByTag(kTagCheckBoxBase + b.tag))
            if (kite::Node* on = box->getChildByTag(kTagCheckOn)) on->setVisible(b.on);
    if (auto* l = dynamic_cast<kite::LabelTTF*>(window->getChildByTag(kTagSortLabel)))
        l->setString(UtilFunc::getWebSortText(f.sortOrder));
    if (auto* l = dynamic_cast<kite::LabelTTF*>(window->getChildByTag(kTagRarityLabel)))
        l->setString(message(kMsgRarityFirst + f.rarityChoice));
}

// ---------------------------------------------------------------- indicators

void SceneReinforce::addIndicators(kite::Node* view, bool baseView) {
    for (const Indicator& i : indicators()) {
        if (!(baseView ? i.baseView : i.materialView)) continue;
        // The base view puts rarity and sort order, tags 517 and up, on the second row: tag 516
        // lands at (4, 53) and tag 517 at (4, 71). The material view keeps everything on the first
        // row.
        const kite::Vec2 at = baseView && i.tag >= 517 ? kIndicatorRow2 : kIndicatorRow1;
        kite::Sprite* s = lowerLeft(i.picture, at);
        if (!s) continue;
        s->setVisible(i.tag == kTagIndicatorBg);
        view->addChild(s, 1, i.tag);
    }
}

// Reads model_.filter, not the stored filters, so a list has to load its own filter there first,
// as both STEP_BUILD branches do.
void SceneReinforce::setSortVisible(bool baseView) {
    kite::Node* view = getChildByTag(baseView ? kTagBaseView : kTagSozaiView);
    if (!view) return;
    const FilterState& f = model_.filter;
    static const int kElementTag[4] = {502, 503, 504, 501};   // elements 0, 1, 2, 3
    // Choices 1 and 2 run against the tag order: choice 1 lights 519 and choice 2 lights 518. A
    // plain 517 + choice would swap the two pictures.
    static const int kRarityTag[4] = {517, 519, 518, 520};    // choices 0, 1, 2, 3
    std::vector<int> shown = {kTagIndicatorBg};
    // A value outside its range adds no tag, so that indicator stays hidden and the table isn't
    // read past its end.
    if (f.element >= 0 && f.element <= 3) shown.push_back(kElementTag[f.element]);
    if (f.rarityChoice >= 0 && f.rarityChoice <= 3) shown.push_back(kRarityTag[f.rarityChoice]);
    if (f.sortOrder >= 0 && f.sortOrder < kSortOrders) shown.push_back(kTagIndicatorSort + f.sortOrder);
    // Both states of all six flags are listed whatever the view is. A view lacks the sprites it
    // doesn't carry, and the null check in the last loop passes over them.
    shown.push_back(kTagIndicatorMaxLevel + (f.hideMaxLevel ? 1 : 0));
    shown.push_back(kTagIndicatorLevelOne + (f.levelOneOnly ? 1 : 0));
    shown.push_back(kTagIndicatorMaterialOnly + (f.materialOnly ? 1 : 0));
    shown.push_back(kTagIndicatorHideDeck + (f.hideDeckCards ? 1 : 0));
    shown.push_back(kTagIndicatorFreeSkill + (f.hideFreeSkill ? 1 : 0));
    shown.push_back(kTagIndicatorTwins + (f.hideTwins ? 1 : 0));
    // Everything is hidden first, so no picture of an earlier filter stays lit. With element 0,
    // rarity choice 1 and sort order 2, the loop after this one lights 502, 519 and 523 besides
    // the background and the flags.
    for (int tag = kTagIndicatorBg; tag <= kTagIndicatorSort + kSortOrders - 1; ++tag)
        if (kite::Node* n = view->getChildByTag(tag)) n->setVisible(false);
    for (int tag : shown)
        if (kite::Node* n = view->getChildByTag(tag)) n->setVisible(true);
}

}  // namespace mivet

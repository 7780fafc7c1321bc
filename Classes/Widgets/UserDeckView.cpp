/*
 * Runs a panel of five deck pages, each with nine slot menus, labels and buttons, over one working
 * copy of the player's decks, userDeck_. createUI2 builds it in steps over repeated calls. After
 * that, touches store drag and target values, and update carries them on: it settles slot
 * releases, advances the page slide and sets which buttons are live. Edits such as a swap or a
 * removal go to both the menus and userDeck_, and the totals are then read from userDeck_. mode_
 * switches between browsing the pages (0) and dragging cards (1).
 */
#include "Widgets/UserDeckView.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Common/DarkLayer.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Widgets/CardDetail.h"
#include "Widgets/CardPicture.h"
#include "Widgets/DeckDragMenu.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

constexpr kite::Color3B kWhite{255, 255, 255};
constexpr kite::Color3B kRed{255, 0, 0};
constexpr kite::Color3B kGreen{0, 255, 0};
constexpr int kSheetBlinkTag = 0;
constexpr float kBlinkSeconds = 1.0f;
// Tags shown in one mode alone: the first list in mode 0, the second in mode 1. changeUISub
// switches both lists on a page.
constexpr int kConfirmOnly[] = {23, 11, 10, 12, 8, 9, 7};
constexpr int kOrganizeOnly[] = {62, 54, 55, 56, 63};
// Labels 209 to 213 in each mode (organize: 3 points higher).
constexpr float kDeckLabelX[] = {245, 145, 45, 65, 20};
constexpr float kDeckLabelY[] = {430, 430, 430, 414, 397};
constexpr float kLineLabelX = 240;
constexpr float kLineLabelY[2][3] = {{328, 345, 363}, {330, 347, 365}};  // HP, attack, cost of line 0
constexpr float kLinePitch = 61;

std::string number(int v) { return std::to_string(v); }

std::string ratio(int a, int b) {
    // Two ints of up to 11 characters, the slash and the end mark take at most 24 bytes, so
    // nothing is cut off.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a, b);
    return text;
}

kite::LabelTTF* label(float size, const kite::Vec2& anchor) {
    kite::LabelTTF* l = kite::LabelTTF::create("", "Arial", size);
    if (l) {
        l->setAnchorPoint(anchor);
        l->setHorizontalAlignment(kite::kTextAlignmentLeft);
    }
    return l;
}

}  // namespace

UserDeckView::UserDeckView() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {
    kite::Layer::init();
    // The object is already autoreleased when new returns, so its creator must add it to a parent
    // or retain it, and must not autorelease it again.
    autorelease();
}

UserDeckView::~UserDeckView() { unscheduleUpdate(); }

// ---------------------------------------------------------------- build

kite::Vec2 UserDeckView::boxPosition(int tag) const {
    // The first row with the tag wins; a tag that no row has gives (0, 0).
    for (int r = 0; r < layout_.NumData; ++r)
        if (layout_.Data[r].Tag == tag) return layout_.Get_Position(r);
    return kite::Vec2(0, 0);
}

bool UserDeckView::createUI2(int mode) {
    // Call this repeatedly until it returns true. The first call copies the data, the next five
    // build one page each, the seventh just moves on, and the eighth finishes, which spreads the
    // work over separate calls. The mode is taken from the first call; later values are ignored.
    switch (buildStage_) {
        case 0:
            // This is a copy: swaps, removals and tab choices stay in it. Among the methods here,
            // clearDeck is the one that hands it back to gameData.
            userDeck_ = *gameData::getInstance()->getUserDeck();
            currentDeck_ = targetDeck_ = 0;
            mode_ = mode;
            pagesBuilt_ = 0;
            layout_.Load_IniFile(kLayout);  // without it: pages, slots and labels, no pictures
            buildStage_ = 1;
            return false;
        case 1:
            if (pagesBuilt_ < UserDeck::kDecks) {
                buildPage(pagesBuilt_);
                ++pagesBuilt_;
                return false;
            }
            buildStage_ = 2;
            return false;
        case 2: {
            // Both parts of the callback must be set by now, as the clear buttons are made at this
            // step and not later.
            if (clearTarget_ && clearSelector_)
                for (int d = 0; d < UserDeck::kDecks; ++d) replaceByButton(getPage(d), kTagClearBox, clearSelector_, clearTarget_);
            if (mode_ == 0) {
                for (int n = 0; n < UserDeck::kDecks; ++n) {
                    if (kite::Sprite* dot = OrderTableDisplay::createSprite(kDotPicture)) {
                        // Layout box tags count down from kTagDotBox while the dots' own tags
                        // count up from kTagDot, so deck 2 uses kTagDotBox - 2 and kTagDot + 2.
                        dot->setPosition(boxPosition(kTagDotBox - n));
                        addChild(dot, kPageZ, kTagDot + n);
                    }
                }
                if (kite::Sprite* marker = OrderTableDisplay::createSprite(kDotMarkerPicture)) {
                    marker->setPosition(boxPosition(kTagDotBox - currentDeck_));
                    addChild(marker, kPageZ + 1, kTagDotMarker);
                }
                if (kite::Sprite* right = OrderTableDisplay::createSprite(kRightArrowPicture)) {
                    right->setPosition(boxPosition(kTagRightArrowBox));
                    addChild(right, kPageZ + 1, kTagRightArrow);
                }
                if (kite::Sprite* left = OrderTableDisplay::createSprite(kLeftArrowPicture)) {
                    left->setPosition(boxPosition(kTagLeftArrowBox));
                    addChild(left, kPageZ + 1, kTagLeftArrow);
                }
            }
            update3x3CardTexture(0);
            update3x3LineDetail();
            updateDeckPos(false);
            if (DarkLayer* dark = DarkLayer::create()) {
                // Undoing this layer's own offset puts the dark layer at the parent's origin
                // instead of the panel's corner.
                dark->setPosition(kite::Vec2(-getPositionX(), -getPositionY()));
                addChild(dark, kPageZ, kTagDark);
            }
            for (int d = 0; d < UserDeck::kDecks; ++d) changeUISub(mode_, d);
            // changeUISub turns touches on in mode 0, so this has to come after it. The finished
            // panel ignores swipes until touches are turned on again, for instance by changeUI(0).
            setTouchEnabled(false);
            scheduleUpdate();
            buildStage_ = 3;
            return true;
        }
        default:
            return true;
    }
}

void UserDeckView::buildPage(int deck) {
    kite::Layer* page = kite::Layer::create();
    if (!page) return;
    // The page's tag is the deck number itself, 0 to 4, and getPage finds it by that.
    addChild(page, kPageZ, deck);
    OrderTableDisplay::Display(layout_, page);
    if (kite::Node* title = page->getChildByTag(mode_ == 0 ? kTagConfirmTitle + deck : kTagOrganizeTitle + deck))
        title->setVisible(true);
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) createDeckDragMenu(page, slot);
    for (int line = 0; line < UserDeck::kLines; ++line)
        for (int base : {kTagLineHp, kTagLineAtk, kTagLineCost})
            if (kite::LabelTTF* l = label(12, kite::Vec2(0, 0))) page->addChild(l, kSlotOtherZ, base + line);
    const kite::SEL_MenuHandler mains[] = {
        menu_selector(UserDeckView::setMainTab1), menu_selector(UserDeckView::setMainTab2),
        menu_selector(UserDeckView::setMainTab3), menu_selector(UserDeckView::setMainTab4),
        menu_selector(UserDeckView::setMainTab5)};
    const kite::SEL_MenuHandler atks[] = {
        menu_selector(UserDeckView::setAtkTab1), menu_selector(UserDeckView::setAtkTab2),
        menu_selector(UserDeckView::setAtkTab3), menu_selector(UserDeckView::setAtkTab4),
        menu_selector(UserDeckView::setAtkTab5)};
    const kite::SEL_MenuHandler defs[] = {
        menu_selector(UserDeckView::setDefTab1), menu_selector(UserDeckView::setDefTab2),
        menu_selector(UserDeckView::setDefTab3), menu_selector(UserDeckView::setDefTab4),
        menu_selector(UserDeckView::setDefTab5)};
    // Handlers are picked by deck number, so the main button on page 2 gets setMainTab3.
    replaceByButton(page, kTagMainButton, mains[deck], this);
    replaceByButton(page, kTagAtkButton, atks[deck], this);
    replaceByButton(page, kTagDefButton, defs[deck], this);
    if (kite::LabelTTF* l = label(14, kite::Vec2(0, 0))) page->addChild(l, kSlotOtherZ, kTagDeckHp);
    if (kite::LabelTTF* l = label(14, kite::Vec2(0, 0))) page->addChild(l, kSlotOtherZ, kTagDeckAtk);
    if (kite::LabelTTF* l = label(14, kite::Vec2(0, 0))) page->addChild(l, kSlotOtherZ, kTagDeckCost);
    if (kite::LabelTTF* l = label(11, kite::Vec2(0, 0.5f))) page->addChild(l, kSlotOtherZ, kTagSkillName);
    if (kite::LabelTTF* l = label(13, kite::Vec2(0, 0.5f))) {
        l->setColor(kGreen);
        page->addChild(l, kSlotOtherZ, kTagSkillText);
    }
    updateDeckInfo(deck);
    if (mode_ == 0) {
        if (kite::Node* box = page->getChildByTag(kTagConfirmBox)) box->setVisible(true);
    } else {
        for (int tag : kOrganizeOnly)
            if (kite::Node* box = page->getChildByTag(tag)) box->setVisible(true);
        showOrganizeMarks(page, deck);
    }
}

// Swaps a layout picture for a button built from the same layout row. The picture leaves first so
// that a later lookup by this tag, as in pageButton, does not meet it. With no matching row, or
// just a row of type 0, the page stays as it is.
void UserDeckView::replaceByButton(kite::Node* page, int boxTag, kite::SEL_MenuHandler handler, kite::Ref* target) {
    if (!page) return;
    for (int r = 0; r < layout_.NumData; ++r) {
        const OT_INFO& row = layout_.Data[r];
        if (row.Tag != boxTag || row.Type == 0) continue;
        page->removeChildByTag(boxTag, true);
        SpriteButton::Data data;
        data.target = target;
        data.selector = handler;
        if (SpriteButton* b = SpriteButton::createUI(page, row, data)) b->setSE(WidgetSound::kTapSE);
        return;
    }
}

// The cast gives null where the tag still belongs to a plain picture, so callers test the result.
SpriteButton* UserDeckView::pageButton(kite::Node* page, int tag) const {
    return page ? dynamic_cast<SpriteButton*>(page->getChildByTag(tag)) : nullptr;
}

kite::LabelTTF* UserDeckView::pageLabel(kite::Node* page, int tag) const {
    return page ? dynamic_cast<kite::LabelTTF*>(page->getChildByTag(tag)) : nullptr;
}

// ---------------------------------------------------------------- modes

void UserDeckView::changeUI(int mode) {
    for (int d = 0; d < UserDeck::kDecks; ++d) changeUISub(mode, d);
}

// Reads mode_, so the mode must be stored before this is called; outside mode 1 it hides all three
// marks.
void UserDeckView::showOrganizeMarks(kite::Node* page, int deck) {
    if (!page) return;
    const struct {
        int tag, index;
    } marks[] = {{kTagMainMarkOrganize, userDeck_.mainDeckIndex},
                 {kTagAtkMarkOrganize, userDeck_.offensiveDeckIndex},
                 {kTagDefMarkOrganize, userDeck_.defensiveDeckIndex}};
    for (const auto& m : marks)
        if (kite::Node* n = page->getChildByTag(m.tag)) n->setVisible(mode_ == 1 && m.index == deck);
}

void UserDeckView::placeLabels(kite::Node* page, int mode) {
    const float up = mode == 1 ? 3.0f : 0.0f;
    const int deckTags[] = {kTagDeckHp, kTagDeckAtk, kTagDeckCost, kTagSkillName, kTagSkillText};
    for (int i = 0; i < 5; ++i)
        if (kite::Node* l = page->getChildByTag(deckTags[i])) l->setPosition(kite::Vec2(kDeckLabelX[i], kDeckLabelY[i] + up));
    const int m = mode == 1 ? 1 : 0;
    for (int line = 0; line < UserDeck::kLines; ++line) {
        const int bases[] = {kTagLineHp, kTagLineAtk, kTagLineCost};
        for (int k = 0; k < 3; ++k)
            if (kite::Node* l = page->getChildByTag(bases[k] + line))
                l->setPosition(kite::Vec2(kLineLabelX, kLineLabelY[m][k] - kLinePitch * static_cast<float>(line)));
    }
}

// Works on the page of one deck, but also on things the pages share: touch state, page positions,
// dots and arrows. Running it once per deck, as changeUI does, repeats the shared part with the
// same outcome. mode_ is stored first because showOrganizeMarks and updateArrows read it.
void UserDeckView::changeUISub(int mode, int deck) {
    mode_ = mode;
    setTouchEnabled(mode == 0);
    updateDeckPos(false);
    kite::Node* page = getPage(deck);
    if (page) {
        for (int tag : kConfirmOnly)
            if (kite::Node* n = page->getChildByTag(tag)) n->setVisible(mode == 0);
        for (int tag : kOrganizeOnly)
            if (kite::Node* n = page->getChildByTag(tag)) n->setVisible(mode == 1);
        if (kite::Node* t = page->getChildByTag(kTagConfirmTitle + deck)) t->setVisible(mode == 0);
        if (kite::Node* t = page->getChildByTag(kTagOrganizeTitle + deck)) t->setVisible(mode == 1);
        showOrganizeMarks(page, deck);
        placeLabels(page, mode);
    }
    if (mode == 0) {
        // These set the marks from the stored choices. They store the same index again, and an
        // index outside 0 to 4 leaves the marks unchanged.
        setMainTabSub(userDeck_.mainDeckIndex);
        setDefTabSub(userDeck_.defensiveDeckIndex);
        setAtkTabSub(userDeck_.offensiveDeckIndex);
    } else {
        for (int d = 0; d < UserDeck::kDecks; ++d)
            if (kite::Node* p = getPage(d))
                for (int tag : {kTagMainMark, kTagAtkMark, kTagDefMark})
                    if (kite::Node* n = p->getChildByTag(tag)) n->setVisible(false);
    }
    for (int n = 0; n < UserDeck::kDecks; ++n)
        if (kite::Node* dot = getChildByTag(kTagDot + n)) dot->setVisible(mode == 0);
    if (kite::Node* marker = getChildByTag(kTagDotMarker)) marker->setVisible(mode == 0);
    updateArrows();
}

void UserDeckView::updateArrows() {
    kite::Node* right = getChildByTag(kTagRightArrow);
    kite::Node* left = getChildByTag(kTagLeftArrow);
    // Each arrow goes out on the last page in its direction, as the decks do not wrap around.
    if (right) right->setVisible(mode_ == 0 && currentDeck_ != UserDeck::kDecks - 1);
    if (left) left->setVisible(mode_ == 0 && currentDeck_ != 0);
}

// ---------------------------------------------------------------- marks

void UserDeckView::setMarks(int mainDeck, int atkDeck, int defDeck) {
    // A negative argument leaves that kind of mark alone, which lets the three setters below move
    // one mark each: setMarks(2, -1, -1) shows the main mark on page 2 and hides it on the other
    // four.
    for (int d = 0; d < UserDeck::kDecks; ++d) {
        kite::Node* page = getPage(d);
        if (!page) continue;
        if (mainDeck >= 0)
            if (kite::Node* n = page->getChildByTag(kTagMainMark)) n->setVisible(d == mainDeck);
        if (atkDeck >= 0)
            if (kite::Node* n = page->getChildByTag(kTagAtkMark)) n->setVisible(d == atkDeck);
        if (defDeck >= 0)
            if (kite::Node* n = page->getChildByTag(kTagDefMark)) n->setVisible(d == defDeck);
    }
}

// Checks just the deck number. Whether the deck is complete is tested in setMainTab, so a stored
// choice can be shown even for an incomplete deck.
void UserDeckView::setMainTabSub(int deck) {
    if (!UserDeck::validDeck(deck)) return;
    setMarks(deck, -1, -1);
    userDeck_.mainDeckIndex = deck;
}

void UserDeckView::setAtkTabSub(int deck) {
    if (!UserDeck::validDeck(deck)) return;
    setMarks(-1, deck, -1);
    userDeck_.offensiveDeckIndex = deck;
}

void UserDeckView::setDefTabSub(int deck) {
    if (!UserDeck::validDeck(deck)) return;
    setMarks(-1, -1, deck);
    userDeck_.defensiveDeckIndex = deck;
}

// A button stays live only for a complete deck (update); a press that got
// through on an incomplete one changes nothing.
void UserDeckView::setMainTab(int deck) {
    if (UtilFunc::isEnableDeck(userDeck_, deck)) setMainTabSub(deck);
}

void UserDeckView::setAtkTab(int deck) {
    if (UtilFunc::isEnableDeck(userDeck_, deck)) setAtkTabSub(deck);
}

void UserDeckView::setDefTab(int deck) {
    if (UtilFunc::isEnableDeck(userDeck_, deck)) setDefTabSub(deck);
}

// ---------------------------------------------------------------- pages

kite::Node* UserDeckView::getPage(int deck) const { return UserDeck::validDeck(deck) ? getChildByTag(deck) : nullptr; }

kite::Node* UserDeckView::getDeckInfoLayer() const { return getPage(currentDeck_); }

void UserDeckView::deckChangeSub(int deck, bool animate) {
    if (!UserDeck::validDeck(deck)) return;
    currentDeck_ = targetDeck_ = deck;
    if (mode_ == 0) updateArrows();
    update3x3CardTexture(deck);
    update3x3LineDetail();
    updateDeckInfo(deck);
    updateDeckPos(animate);
}

void UserDeckView::updateDeckPos(bool animate) { updateDeckPosSub(animate, currentDeck_); }

// With animate, targetX_ changes and the pages stay put until slideDeck moves them. Without it,
// base, target and page all take the resting position. For centre 2 the pages 0 to 4 get 960,
// -320, 0, 320 and 640.
void UserDeckView::updateDeckPosSub(bool animate, int centre) {
    const std::array<float, UserDeck::kDecks> x = UserDeckRules::pagePositions(centre);
    for (int d = 0; d < UserDeck::kDecks; ++d) {
        if (animate) {
            targetX_[d] = x[static_cast<size_t>(d)];
        } else {
            baseX_[d] = targetX_[d] = x[static_cast<size_t>(d)];
            if (kite::Node* page = getPage(d)) page->setPositionX(x[static_cast<size_t>(d)]);
        }
    }
    // The marker jumps to the new dot straight away, even when the pages are still to slide.
    if (kite::Node* marker = getChildByTag(kTagDotMarker))
        if (UserDeck::validDeck(centre)) marker->setPosition(boxPosition(kTagDotBox - centre));
}

// Takes one step per call: one call to prepare, ten to move, one to finish.
void UserDeckView::slideDeck() {
    if (slideState_ == SLIDE_START) {
        for (int d = 0; d < UserDeck::kDecks; ++d) {
            kite::Node* page = getPage(d);
            frames_[d] = 0;
            // Starts from where the drag left the page, not from its resting place: a page at -170
            // with target -320 gets -150 / 10 = -15 a frame.
            step_[d] = (targetX_[d] - (page ? page->getPositionX() : baseX_[d])) / UserDeckRules::kSlideFrames;
        }
        // Pages that change sides must not be seen crossing: from deck 1 to 2, page 0 travels from
        // -320 to 960, right over the screen.
        const std::array<bool, UserDeck::kDecks> shown = UserDeckRules::pagesShownInSlide(currentDeck_, targetDeck_);
        for (int d = 0; d < UserDeck::kDecks; ++d)
            if (kite::Node* page = getPage(d)) page->setVisible(shown[static_cast<size_t>(d)]);
        slideState_ = SLIDE_MOVING;
        return;
    }
    if (slideState_ == SLIDE_MOVING) {
        for (int d = 0; d < UserDeck::kDecks; ++d) {
            ++frames_[d];
            if (kite::Node* page = getPage(d)) page->setPositionX(page->getPositionX() + step_[d]);
            // The counters run in step, so every page reaches 10 in the same pass and the loop
            // still moves them all.
            if (frames_[d] > UserDeckRules::kSlideFrames - 1) slideState_ = SLIDE_FINISH;
        }
        return;
    }
    if (slideState_ == SLIDE_FINISH) {
        for (int d = 0; d < UserDeck::kDecks; ++d)
            if (kite::Node* page = getPage(d)) page->setVisible(true);
        // Here the target becomes the current deck. The call after it puts the pages exactly on
        // their places, dropping any rounding left by ten small steps, and renews baseX_ for the
        // next drag.
        deckChangeSub(targetDeck_, true);
        updateDeckPos(false);
        slideState_ = SLIDE_IDLE;
        swiped_ = false;
    }
}

// ---------------------------------------------------------------- slots

kite::MenuItem* UserDeckView::cardItem(const char* fileName) {
    kite::Sprite* picture = CardPicture::sprite(fileName, false);
    kite::MenuItemSprite* item = picture ? kite::MenuItemSprite::create(picture, nullptr) : nullptr;
    if (item) {
        item->setScale(kCardScale);
        item->setVisible(true);
    }
    return item;
}

DeckDragMenu* UserDeckView::createDeckDragMenu(kite::Node* page, int slot) {
    if (!page) return nullptr;
    kite::Sprite* picture = OrderTableDisplay::createSprite(kSlotPicture);
    // The same picture is used twice, once as the slot's image and once at opacity 0 as its hit
    // box, so both items start with the same size.
    kite::Sprite* clear = OrderTableDisplay::createSprite(kSlotPicture);
    kite::MenuItemSprite* image = picture ? kite::MenuItemSprite::create(picture, nullptr) : nullptr;
    kite::MenuItemSprite* hit = clear ? kite::MenuItemSprite::create(clear, nullptr) : nullptr;
    if (image) {
        image->setScale(kCardScale);
        image->setVisible(false);
    }
    if (hit) {
        hit->setScale(kCardScale);
        clear->setOpacity(0);
    }
    DeckDragMenu* menu = DeckDragMenu::create(image, hit, boxPosition(kTagHomeBox - slot));
    if (!menu) return nullptr;
    // New menus do not react to a finger. setDragFlag or changeDeckDragMenu turns them on, so
    // rebuilding slots during mode 1 calls for that again.
    menu->m_isDragEnable = false;
    menu->setTouchEnabled(false);
    // The slot's old menu leaves the page here and may be destroyed, so a pointer to it fetched
    // earlier must not be used afterwards.
    page->removeChildByTag(kTagSlotMenu + slot, true);
    page->addChild(menu, kSlotZ, kTagSlotMenu + slot);
    return menu;
}

void UserDeckView::fillSlotMenu(DeckDragMenu* menu, const UserDeckSub& value) {
    if (!menu) return;
    // Cleared first, so an empty slot, or a card whose picture is missing, does not keep the
    // previous card's image or file name. The slot value is stored in either case.
    menu->spriteChange(DeckDragMenu::ITEM_TYPE_IMAGE, nullptr);
    menu->setSpriteFilename("");
    if (UtilFunc::isEnableDeckSub(value)) {
        const std::string name = UtilFunc::getCardSpriteFilename(value, UtilFunc::CARD_SIZE_T1);
        if (kite::MenuItem* item = cardItem(name.c_str())) {
            menu->spriteChange(DeckDragMenu::ITEM_TYPE_IMAGE, item);
            menu->setSpriteFilename(name.c_str());
        }
    }
    menu->setUserDeckSub(value);
}

void UserDeckView::update3x3CardTexture(int deck) {
    if (UserDeck::validDeck(deck)) currentDeck_ = deck;
    for (int d = 0; d < UserDeck::kDecks; ++d) update3x3CardTextureSub(d);
}

void UserDeckView::update3x3CardTextureSub(int deck) {
    kite::Node* page = getPage(deck);
    if (!page) return;
    for (int slot = 0; slot < UserDeck::kSlots; ++slot)
        fillSlotMenu(createDeckDragMenu(page, slot), userDeck_.slot(deck, slot));
}

DeckDragMenu* UserDeckView::getDeckMenu(int deck, int slot) const {
    kite::Node* page = getPage(deck);
    return page && UserDeck::validSlot(slot) ? dynamic_cast<DeckDragMenu*>(page->getChildByTag(kTagSlotMenu + slot))
                                             : nullptr;
}

DeckDragMenu* UserDeckView::getDeckMenu(int deck, int line, int column) const {
    return getDeckMenu(deck, line * UserDeck::kColumns + column);
}

UserDeckSub UserDeckView::getCurrentDeckSub(int slot) const {
    return UserDeck::validSlot(slot) ? userDeck_.slot(currentDeck_, slot) : UserDeckRules::emptySlot();
}

UserDeckSub UserDeckView::getCurrentDeckSub(int line, int column) const {
    return getCurrentDeckSub(line * UserDeck::kColumns + column);
}

void UserDeckView::setCurrentDeckSub(int slot, const UserDeckSub& value) {
    // Changes the data alone; the slot's menu and the totals need their own refresh.
    if (UserDeck::validSlot(slot)) userDeck_.slot(currentDeck_, slot) = value;
}

void UserDeckView::setDragFlag(bool on) {
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) setDragFlagSub(on, slot);
}

void UserDeckView::setDragFlagSub(bool on, int slot) {
    if (DeckDragMenu* menu = getDeckMenu(currentDeck_, slot)) {
        menu->m_isDragEnable = on;
        menu->setTouchEnabled(on);
    }
}

std::array<kite::Rect, UserDeck::kSlots> UserDeckView::hitBoxes(int deck) const {
    std::array<kite::Rect, UserDeck::kSlots> boxes;
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
        DeckDragMenu* menu = getDeckMenu(deck, slot);
        // A missing menu still takes its place as an empty rectangle, so an index in the result
        // equals the slot number.
        boxes[static_cast<size_t>(slot)] = menu ? menu->getItemBoundingBox(DeckDragMenu::ITEM_TYPE_HIT) : kite::Rect();
    }
    return boxes;
}

void UserDeckView::changeDeckDragMenu(int a, int b) {
    kite::Node* page = getPage(currentDeck_);
    DeckDragMenu* ma = getDeckMenu(currentDeck_, a);
    DeckDragMenu* mb = getDeckMenu(currentDeck_, b);
    if (!page || !ma || !mb || a == b) return;
    // Both values are copied out now, because createDeckDragMenu below removes the two menus they
    // come from.
    const UserDeckSub va = ma->getUserDeckSub();
    const UserDeckSub vb = mb->getUserDeckSub();
    const struct {
        int slot;
        UserDeckSub value;
    } now[] = {{a, vb}, {b, va}};
    for (const auto& s : now) {
        DeckDragMenu* menu = createDeckDragMenu(page, s.slot);
        fillSlotMenu(menu, s.value);
        if (menu && UtilFunc::isEnableDeckSub(s.value)) {
            menu->m_isDragEnable = true;
            menu->setTouchEnabled(true);
            page->reorderChild(menu, kSlotOtherZ);
        }
    }
    // The menus are done, but the totals read userDeck_, so the swap there has to come before the
    // two updates.
    UtilFunc::swap(userDeck_.slot(currentDeck_, a), userDeck_.slot(currentDeck_, b));
    update3x3LineDetail();
    updateDeckInfo(currentDeck_);
}

void UserDeckView::removeCard(int slot) {
    kite::Node* page = getPage(currentDeck_);
    if (!page || !UserDeck::validSlot(slot)) return;
    const UserDeckSub empty = UserDeckRules::emptySlot();
    fillSlotMenu(createDeckDragMenu(page, slot), empty);
    // The stored slot is emptied before the totals are worked out, or they would still count the
    // card.
    userDeck_.slot(currentDeck_, slot) = empty;
    update3x3LineDetail();
    updateDeckInfo(currentDeck_);
    cardRemoved_ = true;
}

void UserDeckView::clearDeck() {
    // The middle column keeps its cards, including the deck's leader in slot 1. This loop empties
    // the menus, and clearSides does the same for the data.
    for (int line = 0; line < UserDeck::kLines; ++line) {
        for (int column : {0, 2}) {
            const int slot = line * UserDeck::kColumns + column;
            if (DeckDragMenu* menu = getDeckMenu(currentDeck_, slot)) {
                menu->spriteChange(DeckDragMenu::ITEM_TYPE_IMAGE, nullptr);
                menu->setSpriteFilename("");
                menu->setUserDeckSub(UserDeckRules::emptySlot());
            }
        }
    }
    UserDeckRules::clearSides(userDeck_, currentDeck_);
    gameData::getInstance()->updateUserDeck(userDeck_);
    update3x3LineDetail();
    updateDeckInfo(currentDeck_);
}

void UserDeckView::autoDeckCopy() {
    std::array<int, UserDeck::kLines> limits{};
    for (int line = 0; line < UserDeck::kLines; ++line) limits[static_cast<size_t>(line)] = UtilFunc::Get_LineCost(line);
    const std::array<UserDeckSub, UserDeck::kSlots> deck =
        UserDeckRules::autoDeck(gameData::getInstance()->ownedCards, limits);
    // Each of the nine slots is overwritten, also those where nothing fitted, so old cards do not
    // remain. The result stays in userDeck_ and is not passed to gameData here.
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) userDeck_.slot(currentDeck_, slot) = deck[static_cast<size_t>(slot)];
    update3x3CardTextureSub(currentDeck_);
    update3x3LineDetail();
    updateDeckInfo(currentDeck_);
}

// ---------------------------------------------------------------- totals

UserDeckView::LineInfo UserDeckView::getLineInfo(int line) const { return getLineInfo(currentDeck_, line); }

UserDeckView::LineInfo UserDeckView::getLineInfo(int deck, int line) const {
    LineInfo info;
    if (!UserDeck::validDeck(deck) || line < 0 || line >= UserDeck::kLines) return info;
    for (int column = 0; column < UserDeck::kColumns; ++column) {
        const UserDeckSub& slot = userDeck_.decks[deck][line][column];
        if (!UtilFunc::isEnableDeckSub(slot)) continue;
        const FairyCardInfo* card = UtilFunc::getFairyParam(slot.userFairyId);
        // HP includes the card's ovals; attack and cost come from the card alone.
        info.hp += card->hp + UtilFunc::Get_TotalOvalHP(*card);
        info.attack += card->attack;
        info.cost += card->cost;
        // The middle card gives the line its element; without one, the default element stays.
        if (column == 1) info.element = card->element;
    }
    return info;
}

void UserDeckView::update3x3LineDetail() {
    for (int d = 0; d < UserDeck::kDecks; ++d) {
        kite::Node* page = getPage(d);
        if (!page) continue;
        for (int line = 0; line < UserDeck::kLines; ++line) {
            const LineInfo info = getLineInfo(d, line);
            const int limit = UtilFunc::Get_LineCost(line);
            if (kite::LabelTTF* l = pageLabel(page, kTagLineHp + line)) l->setString(number(info.hp).c_str());
            if (kite::LabelTTF* l = pageLabel(page, kTagLineAtk + line)) l->setString(number(info.attack).c_str());
            if (kite::LabelTTF* l = pageLabel(page, kTagLineCost + line)) {
                l->setString(ratio(info.cost, limit).c_str());
                // A cost equal to the limit is still allowed and stays white; setting the colour
                // both ways clears an earlier red.
                l->setColor(info.cost > limit ? kRed : kWhite);
            }
        }
    }
}

void UserDeckView::updateDeckInfo(int deck) {
    kite::Node* page = getPage(deck);
    if (!page) return;
    int hp = 0, attack = 0, cost = 0, limits = 0;
    for (int line = 0; line < UserDeck::kLines; ++line) {
        const LineInfo info = getLineInfo(deck, line);
        hp += info.hp;
        attack += info.attack;
        cost += info.cost;
        limits += UtilFunc::Get_LineCost(line);
    }
    if (kite::LabelTTF* l = pageLabel(page, kTagDeckHp)) l->setString(number(hp).c_str());
    if (kite::LabelTTF* l = pageLabel(page, kTagDeckAtk)) l->setString(number(attack).c_str());
    if (kite::LabelTTF* l = pageLabel(page, kTagDeckCost)) l->setString(ratio(cost, limits).c_str());
    // Slot 1 holds the deck's leader. With that slot empty both strings stay empty, which wipes
    // the previous leader's skill from the labels.
    const UserDeckSub& leader = userDeck_.slot(deck, 1);
    std::string name, text;
    if (UtilFunc::isEnableDeckSub(leader)) {
        const FairyCardInfo* card = UtilFunc::getFairyParam(leader.userFairyId);
        name = UtilFunc::Get_FairySkillName(*card, UtilFunc::SKILL_TYPE_LEADER, false);
        text = UtilFunc::Get_FairySkillDesc(*card, UtilFunc::SKILL_TYPE_LEADER);
    }
    if (kite::LabelTTF* l = pageLabel(page, kTagSkillName)) l->setString(name.c_str());
    if (kite::LabelTTF* l = pageLabel(page, kTagSkillText)) l->setString(text.c_str());
}

// ---------------------------------------------------------------- per frame

void UserDeckView::handleSlotRelease(int slot) {
    DeckDragMenu* menu = getDeckMenu(currentDeck_, slot);
    if (!menu) return;
    // While a card moved, update switched the other slots off; this turns them on again in mode 1
    // and off in mode 0.
    setDragFlag(mode_ == 1);
    if (menu->getItem(DeckDragMenu::ITEM_TYPE_IMAGE)) {
        if (menu->isMoved()) {
            const UserDeckRules::Drop drop =
                UserDeckRules::dropOf(slot, menu->getItemPos(DeckDragMenu::ITEM_TYPE_IMAGE), hitBoxes(currentDeck_));
            if (drop.kind == UserDeckRules::DROP_SWAP) {
                changeDeckDragMenu(slot, drop.slot);
                WidgetSound::playSE(kSeSwap);
                return;  // both menus are new: nothing of this release is left
            }
            if (drop.kind == UserDeckRules::DROP_HOME) {
                WidgetSound::playSE(kSeHome);
                // Dropped on its own box: the picture returns to its base place and the menu gives
                // up the front position it had while dragged.
                menu->setItemPos(DeckDragMenu::ITEM_TYPE_IMAGE, menu->getItemBasePos());
                if (menu->getParent()) menu->getParent()->reorderChild(menu, kSlotOtherZ);
            } else {
                WidgetSound::playSE(kSeRemove);
                removeCard(slot);
            }
        } else {
            // A touch without movement opens the detail. Like removeCard, this can rebuild the
            // menus, so menu is not used after this point.
            toCardDetail(menu->getUserDeckSub(), static_cast<DeckPlace>(UserDeckRules::placeOf(slot)));
        }
    }
    // The menu of this slot may be a new one by now: read it again.
    if (DeckDragMenu* now = getDeckMenu(currentDeck_, slot)) now->update();
}

void UserDeckView::update() {
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
        DeckDragMenu* menu = getDeckMenu(currentDeck_, slot);
        if (!menu) continue;
        if (menu->isTouchEnded()) {
            handleSlotRelease(slot);
        } else if (menu->isMoving()) {
            kite::Node* page = menu->getParent();
            for (int other = 0; other < UserDeck::kSlots; ++other) {
                DeckDragMenu* m = getDeckMenu(currentDeck_, other);
                if (!m || !page) continue;
                // The dragged slot's menu is drawn in front, and the other eight stop taking
                // touches, so a second finger cannot start another drag. handleSlotRelease
                // switches them on again.
                page->reorderChild(m, other == slot ? kSlotDraggedZ : kSlotOtherZ);
                if (other != slot) setDragFlagSub(false, other);
            }
        }
    }
    slideDeck();
    for (int d = 0; d < UserDeck::kDecks; ++d) {
        // Checked anew on each pass, so a swap or removal that leaves a deck incomplete turns off
        // its three buttons without a separate call.
        const bool complete = UtilFunc::isEnableDeck(userDeck_, d);
        kite::Node* page = getPage(d);
        for (int tag : {kTagDefButton, kTagAtkButton, kTagMainButton})
            if (SpriteButton* b = pageButton(page, tag)) b->setTouchEnable(complete, true);
    }
}

// ---------------------------------------------------------------- highlight

void UserDeckView::blinkSheet(int slot) {
    kite::Node* page = getPage(currentDeck_);
    kite::Node* sheet = page && UserDeck::validSlot(slot) ? page->getChildByTag(kTagSheet - slot) : nullptr;
    // A sheet that is already blinking is left alone instead of starting a second blink; the tag
    // set below is what makes this test work.
    if (!sheet || sheet->getActionByTag(kSheetBlinkTag)) return;
    sheet->setVisible(true);
    kite::Action* blink = kite::Sequence::create(kite::Blink::create(kBlinkSeconds, 1),
                                                 kite::CallFunc::create(this, callfunc_selector(UserDeckView::invisibleBlinkSheet)),
                                                 nullptr);
    blink->setTag(kSheetBlinkTag);
    sheet->runAction(blink);
}

void UserDeckView::invisibleBlinkSheet() {
    kite::Node* page = getPage(currentDeck_);
    if (!page) return;
    // The callback carries no slot number, so all nine sheets of the current deck are hidden.
    for (int slot = 0; slot < UserDeck::kSlots; ++slot)
        if (kite::Node* sheet = page->getChildByTag(kTagSheet - slot)) sheet->setVisible(false);
}

// ---------------------------------------------------------------- card detail

CardDetail* UserDeckView::getCardDetail() const { return dynamic_cast<CardDetail*>(getChildByTag(kTagCardDetail)); }

void UserDeckView::setClearCallback(kite::Ref* target, kite::SEL_MenuHandler selector) {
    clearTarget_ = target;
    clearSelector_ = selector;
}

void UserDeckView::setReplaceCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    replaceTarget_ = target;
    replaceSelector_ = selector;
}

// Takes the slot by value because the menu it may come from is replaced a few steps later.
void UserDeckView::toCardDetail(UserDeckSub slot, DeckPlace place) {
    if (!UtilFunc::isEnableDeckSub(slot)) return;
    update3x3CardTextureSub(currentDeck_);
    // The rebuild above left dragging off, and mode 1 needs it back.
    if (mode_ == 1) setDragFlag(true);
    WidgetSound::playSE(kSeDetail);
    if (getCardDetail()) removeChildByTag(kTagCardDetail, true);
    touchLock_->beginInteractionExclusiveControl(true, kTagCardDetail, lockRoot_ ? lockRoot_ : this);
    CardDetail* detail = CardDetail::create();
    if (!detail) {
        // Without a panel there is no closing step to reach invisibleCardDetail, so the lock taken
        // above is given back here.
        touchLock_->endInteractionExclusiveControl();
        return;
    }
    detail->createUI(mode_ == 1 ? CardDetail::kCloseVoice : CardDetail::kCloseVoiceReinforce, this,
                     menu_selector(UserDeckView::closeCardDetailItem));
    if (replaceTarget_ && replaceSelector_) detail->setReplaceCallBack(replaceTarget_, replaceSelector_);
    const kite::Vec2 origin(-getPositionX(), -getPositionY());
    addChild(detail, kDetailZ, kTagCardDetail);
    detail->setPosition(origin);
    detail->setVisible(true);
    detail->moveIn();
    detail->updateInfo(slot, static_cast<int>(place));
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDark))) {
        dark->setPosition(origin);
        dark->start();
    }
}

void UserDeckView::closeCardDetail() {
    CardDetail* detail = getCardDetail();
    if (!detail) return;
    // The panel is still a child while it moves out, so touchesBegan keeps refusing touches until
    // invisibleCardDetail has run.
    detail->moveOut(kite::CallFunc::create(this, callfunc_selector(UserDeckView::invisibleCardDetail)));
}

void UserDeckView::invisibleCardDetail() {
    touchLock_->endInteractionExclusiveControl();
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDark))) dark->end();
    if (CardDetail* detail = getCardDetail()) {
        detail->setVisible(false);
        removeChild(detail, true);
    }
}

// ---------------------------------------------------------------- touches

int UserDeckView::collisionCheck3x3(const kite::Vec2& point) const {
    if (!gridTouch_) return -1;
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
        DeckDragMenu* menu = getDeckMenu(currentDeck_, slot);
        if (!menu) continue;
        kite::Rect box = menu->getItemBoundingBox(DeckDragMenu::ITEM_TYPE_HIT);
        // The hit box is scaled and shifted by this layer's position to match the touch point. The
        // current page rests at x 0, so its own x is left out.
        box.origin = kite::Vec2(box.origin.x * menu->getScale(), box.origin.y * menu->getScale()) + getPosition();
        box.size = kite::Size(box.size.width * menu->getScale(), box.size.height * menu->getScale());
        if (box.containsPoint(point) && UtilFunc::isEnableDeckSub(userDeck_.slot(currentDeck_, slot))) return slot;
    }
    return -1;
}

bool UserDeckView::tapEmpty(const kite::Vec2& begin, const kite::Vec2& end) const {
    if (!gridTouch_) return false;
    for (const kite::Rect& hit : hitBoxes(currentDeck_)) {
        kite::Rect box = hit;
        box.origin = box.origin + getPosition();
        if (box.containsPoint(begin) && box.containsPoint(end)) return true;
    }
    return false;
}

void UserDeckView::touchesBegan(const kite::TouchSet& touches) {
    touchActive_ = false;
    // A refused touch leaves touchActive_ false, so its later moves and its end are ignored too.
    if (touches.empty() || !swipeEnabled_ || slideState_ != SLIDE_IDLE || getCardDetail()) return;
    touchActive_ = true;
    touchBegin_ = touchNow_ = touches.front()->getLocation();
    moveDelta_ = 0;
    edgeBlocked_ = false;
    swiped_ = false;
    touchedSlot_ = collisionCheck3x3(touchBegin_);
}

void UserDeckView::touchesMoved(const kite::TouchSet& touches) {
    if (touches.empty() || !touchActive_) return;
    const kite::Vec2 at = touches.front()->getLocation();
    // Just the latest step, unlike d, which is the whole way from the start; release uses the two
    // to tell a flick from a slow drag.
    moveDelta_ = at.x - touchNow_.x;
    touchNow_ = at;
    const float d = at.x - touchBegin_.x;
    if (UserDeckRules::isEdgeBlocked(currentDeck_, d)) {
        edgeBlocked_ = true;
        return;
    }
    edgeBlocked_ = false;
    // Pages are placed from baseX_ plus the whole drag, so errors do not add up: with d = -50, the
    // page resting at 320 goes to 270.
    for (int deck = 0; deck < UserDeck::kDecks; ++deck)
        if (kite::Node* page = getPage(deck)) page->setPositionX(baseX_[deck] + d);
    if (std::fabs(d) >= UserDeckRules::kSwipedMove) {
        // From 5 points on this is a swipe for good: coming back to the start does not make it a
        // tap again.
        touchedSlot_ = -1;
        swiped_ = true;
    }
}

void UserDeckView::touchesEnded(const kite::TouchSet& touches) {
    if (touches.empty() || !touchActive_) return;
    touchActive_ = false;
    const kite::Vec2 end = touches.front()->getLocation();
    if (edgeBlocked_) {
        edgeBlocked_ = false;
        // A drag that turned back past the edge leaves no page off its place.
        updateDeckPos(false);
        return;
    }
    const float d = end.x - touchBegin_.x;
    // The finger may end on another filled slot; the detail shown is that of the slot where it
    // began.
    if (touchedSlot_ >= 0 && collisionCheck3x3(end) >= 0) {
        toCardDetail(userDeck_.slot(currentDeck_, touchedSlot_),
                     static_cast<DeckPlace>(UserDeckRules::placeOf(touchedSlot_)));
    } else if (tapEmpty(touchBegin_, end) && !swiped_) {
        slotTapped_ = true;
        return;
    }
    const UserDeckRules::Release r = UserDeckRules::release(currentDeck_, d, moveDelta_, touchedSlot_ >= 0);
    if (!r.slide) return;
    targetDeck_ = r.target;
    // Sets the goals without moving the pages; slideDeck starts on them at the next update.
    updateDeckPosSub(true, targetDeck_);
    if (targetDeck_ != currentDeck_) WidgetSound::playSE(kSeSlide);
    slideState_ = SLIDE_START;
}

void UserDeckView::ccTouchesCanceled(const kite::TouchSet& touches) {
    // A touch taken away turns no page.
    if (touchActive_ && slideState_ == SLIDE_IDLE) updateDeckPos(false);
    // Cleared so that a later move or end of the cancelled touch is ignored.
    touchActive_ = false;
    edgeBlocked_ = false;
    kite::Layer::touchesCancelled(touches);
}

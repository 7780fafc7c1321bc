/*
 * Builds a window of tappable text rows that slides in and out. Both createUI() forms gather their
 * texts and hand them to build(), which makes a frame holding the list, a close button and
 * sometimes a scroll bar. rootIn() and rootOut() slide the window and switch the list's touch on
 * and off, and update() passes the list's scroll value to the bar. The parts are found again by
 * tag, so createUI() has to run before there is a list to show or query.
 */
#include "Widgets/SortWindow.h"

#include <vector>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/WidgetSound.h"
#include "engine/kite.h"

namespace {

const kite::Color3B kPressedTint{185, 185, 185};
constexpr float kBarLength = 320;
const kite::Vec2 kBarAt{270, 25};

// The row's picture with its text; null when the picture cannot be made.
kite::Sprite* rowPicture(const std::string& text, bool pressed) {
    kite::Sprite* image = OrderTableDisplay::createSprite(SortWindow::kRowImage);
    if (!image) return nullptr;
    // A label that cannot be made leaves the row without text but still usable.
    if (kite::LabelTTF* label = kite::LabelTTF::create(text.c_str(), "Arial", 14)) {
        label->setAnchorPoint(kite::Vec2(0, 0));
        label->setPosition(kite::Vec2(SortWindow::kLabelX, SortWindow::kLabelY));
        if (pressed) label->setColor(kPressedTint);
        image->addChild(label);
    }
    if (pressed) image->setColor(kPressedTint);
    return image;
}

}  // namespace

float SortWindow::rowY(int i, int count, bool sortForm) {
    // Row 0 gets the highest y and the last row ends at kRowPitch - 20 or kRowPitch - 30. Against
    // contentHeight(), row 0 lies 40 below the top in the sort form and 50 otherwise, whatever the
    // count.
    const float first = sortForm ? kRowPitch * count - 20 : kRowPitch * count - 30;
    return first - kRowPitch * i;
}

float SortWindow::contentHeight(int count) { return kRowPitch * count + 20; }

SortWindow* SortWindow::create() {
    auto* w = new SortWindow();
    if (!w->init()) {
        delete w;
        return nullptr;
    }
    return static_cast<SortWindow*>(w->autorelease());
}

void SortWindow::createUI(kite::Ref* target, kite::SEL_MenuHandler selector) {
    std::vector<std::string> texts;
    // The row index is the sort order given to getSortText(), so a selected id can be read as that
    // order.
    for (int i = 0; i < kSortOrders; ++i) texts.push_back(UtilFunc::getSortText(i));
    build(target, selector, texts.data(), kSortOrders, true);
}

void SortWindow::createUI(kite::Ref* target, kite::SEL_MenuHandler selector, const char* const* texts, int count) {
    std::vector<std::string> rows;
    // A null text becomes an empty row instead of being dropped, which keeps later rows on the
    // caller's indexes. A null array gives no rows.
    for (int i = 0; texts && i < count; ++i) rows.push_back(texts[i] ? texts[i] : "");
    build(target, selector, rows.data(), static_cast<int>(rows.size()), false);
}

void SortWindow::build(kite::Ref* target, kite::SEL_MenuHandler selector, const std::string* texts, int count,
                       bool sortForm) {
    // The new frame is made before the old one is removed, so a failure here keeps the previous
    // content. Removing the old frame also takes its list and bar away.
    kite::Layer* frame = UtilFunc::makeWindow(kFrameHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!frame) return;
    removeChildByTag(kTagFrame, true);
    frame->setPosition(kite::Vec2(0, kFrameY));
    addChild(frame, 0, kTagFrame);

    kite::Layer* container = kite::Layer::create();
    for (int i = 0; container && i < count; ++i) {
        kite::Sprite* normal = rowPicture(texts[i], false);
        kite::Sprite* pressed = rowPicture(texts[i], true);
        // A skipped row leaves its tag and its place empty; the rows after it are not renumbered.
        if (!normal || !pressed) continue;
        kite::MenuItemSprite* item = kite::MenuItemSprite::create(normal, pressed, target, selector);
        kite::Menu* menu = item ? kite::Menu::create(item, nullptr) : nullptr;
        if (!menu) continue;
        // ScrollViewMenu looks entries up by these tags: 0 for the item, the row index for its
        // menu.
        item->setTag(0);
        item->setPosition(kite::Vec2(kRowX + kRowImageX, rowY(i, count, sortForm)));
        menu->setPosition(kite::Vec2(0, 0));
        menu->setTouchEnabled(false);
        container->addChild(menu, 0, i);
    }
    const float width = UtilFunc::kCommonWindowWidth;
    ScrollViewMenu* list = container ? ScrollViewMenu::create(container, kite::Size(width, kFrameHeight)) : nullptr;
    if (list) {
        list->setContentSize(kite::Size(width, contentHeight(count)));
        list->setDirection(kite::kScrollViewDirectionVertical);
        list->setContentOffset(list->minContainerOffset(), false);
        // Touch stays off until rootIn(), so a rebuild while the window is showing needs rootIn()
        // again before rows respond.
        list->setTouchEnabled(false);
        frame->addChild(list, 1, kTagList);
    }

    // The close button shares the rows' target and selector, so the handler has to tell the two
    // apart.
    SpriteButton::Data data{target, selector};
    if (SpriteButton* close = SpriteButton::createUI(kCloseImage, 0, 0, data)) {
        kite::Node* picture = close->getNormalSprite();
        const float h = picture ? picture->getContentSize().height : 0;
        close->setPosition(kite::Vec2(width * 0.5f, -h * 0.5f));
        frame->addChild(close, 2);
    }

    // The scroll value is read after the list was put at its opening offset. The sort form gets a
    // bar regardless of that value.
    if (list && (sortForm || list->getScrollPersent() > 0)) {
        if (ScrollBar* bar = ScrollBar::create(static_cast<int>(kBarLength), true)) {
            bar->setPosition(kBarAt);
            frame->addChild(bar, 1, kTagBar);
        }
    }
}

void SortWindow::rootIn() {
    setVisible(true);
    WidgetSound::playSE(kSlideInSE);
    // A slide still running is dropped and the window restarts from the hidden position, so two
    // moves never compete.
    stopAllActions();
    setPosition(kite::Vec2(kHiddenX, 0));
    runAction(kite::MoveTo::create(kSlideSeconds, kite::Vec2(kShownX, 0)));
    if (ScrollViewMenu* list = getScrollViewMenu()) list->setTouchEnabled(true);
}

void SortWindow::rootOut() {
    stopAllActions();
    setPosition(kite::Vec2(kShownX, 0));
    runAction(kite::MoveTo::create(kSlideSeconds, kite::Vec2(kHiddenX, 0)));
    // Rows stop responding as the slide out begins, not when it ends. The window is left visible
    // at kHiddenX.
    if (ScrollViewMenu* list = getScrollViewMenu()) list->setTouchEnabled(false);
}

void SortWindow::update() {
    ScrollViewMenu* list = getScrollViewMenu();
    ScrollBar* bar = getScrollBar();
    // Does nothing before createUI() or when the list got no bar.
    if (list && bar) bar->updateCursor(list->getScrollPersent());
}

ScrollViewMenu* SortWindow::getScrollViewMenu() const {
    kite::Node* frame = getChildByTag(kTagFrame);
    return frame ? dynamic_cast<ScrollViewMenu*>(frame->getChildByTag(kTagList)) : nullptr;
}

ScrollBar* SortWindow::getScrollBar() const {
    kite::Node* frame = getChildByTag(kTagFrame);
    return frame ? dynamic_cast<ScrollBar*>(frame->getChildByTag(kTagBar)) : nullptr;
}

int SortWindow::getSelectedID() const {
    ScrollViewMenu* list = getScrollViewMenu();
    // Also -1 while no row has been chosen, and again after a rebuild, since the new list starts
    // without a selection.
    return list ? list->getSelectedID() : -1;
}

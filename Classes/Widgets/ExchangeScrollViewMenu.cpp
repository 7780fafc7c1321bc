/*
 * Builds the shop strip on top of ScrollViewMenu and refreshes the owner's arrows and end marks,
 * which it holds no pointers to: scrollProc gets them anew on each call.
 */
#include "Widgets/ExchangeScrollViewMenu.h"

#include "Common/UtilFunc.h"

namespace {
void show(kite::Node* node, bool on) {
    if (node) node->setVisible(on);
}
}  // namespace

ExchangeScrollViewMenu* ExchangeScrollViewMenu::create(kite::Node* container, const kite::Size& viewSize) {
    auto* list = new ExchangeScrollViewMenu();
    // The list is autoreleased only after initMenu succeeds; a failed one is still owned here and
    // is deleted.
    if (list->initMenu(container, viewSize)) return static_cast<ExchangeScrollViewMenu*>(list->autorelease());
    delete list;
    return nullptr;
}

ExchangeScrollViewMenu* ExchangeScrollViewMenu::createWithSpriteUsingResourceManager(const SpriteSetting2* rows,
                                                                                     const kite::Vec2& start,
                                                                                     int count,
                                                                                     const kite::Size& viewSize) {
    kite::Node* container = buildContainer(rows, start, count);
    return container ? create(container, viewSize) : nullptr;
}

void ExchangeScrollViewMenu::scrollProc(float limit, int count, kite::Node* startArrow, kite::Node* endArrow,
                                        kite::Node* startMark, kite::Node* endMark) {
    if (startArrow && endArrow) {
        // Showing everything first brings back nodes hidden by an earlier call once the list has
        // left that end.
        for (kite::Node* n : {startArrow, endArrow, startMark, endMark}) show(n, true);
        const float fraction = getScrollPersent();
        if (fraction <= 0) {
            show(startArrow, false);
            show(startMark, false);
        }
        if (fraction >= 1) {
            show(endArrow, false);
            show(endMark, false);
        }
    }
    // Runs after the end check and overrides it: with a limit of 300, content exactly 300 wide
    // hides all four, whatever the fraction.
    if (count == 0 || getContentSize().width <= limit)
        for (kite::Node* n : {startArrow, endArrow, startMark, endMark}) show(n, false);
    if (count > 0) UtilFunc::scrollSeUpdate(this, kScrollTickDistance, false);
}

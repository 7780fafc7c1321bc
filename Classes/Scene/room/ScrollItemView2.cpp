/*
 * Puts the list back to its unselected look in one call; the opacity loop stops at the first index
 * that has no menu.
 */
#include "Scene/room/ScrollItemView2.h"

#include "engine/Menu.h"
#include "engine/MenuItem.h"

namespace mivetRoom {

ScrollItemView2* ScrollItemView2::create(kite::Node* container, const kite::Size& viewSize) {
    return makeView<ScrollItemView2>(container, viewSize);
}

void ScrollItemView2::resetSelect() {
    if (container_) container_->removeChildByTag(kTagSelectMark, true);
    allUnselected();
    for (int i = 0; getMenu(i); ++i) getMenu(i)->setOpacity(255);
}

}  // namespace mivetRoom

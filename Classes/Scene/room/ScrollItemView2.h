// The paging list with a reset of its selection marks: the highlight a
// screen put into the container (child 99) goes, every item is unselected
// and every entry's menu shown at full opacity.
//
//   view->resetSelect();
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include "Scene/room/ScrollItemView.h"

namespace mivetRoom {

class ScrollItemView2 : public ScrollItemView {
public:
    static constexpr int kTagSelectMark = 99;

    static ScrollItemView2* create(kite::Node* container, const kite::Size& viewSize);
    void resetSelect();
};

}  // namespace mivetRoom

// The reinforce scene's scroll list: the two card grids and the reward
// popup. A ScrollViewMenu whose entries are menus tagged 0, 1, 2, ... (the
// grids' card buttons) and, in a second range, 10000, 10001, ...; the
// container may hold other children beside them (pictures, markers).
//
//   auto* grid = mivet::ReainforceScrollViewMenu::create(kite::Layer::create(), kite::Size(320, 200));
//   grid->setDirection(kite::kScrollViewDirectionVertical);
//   grid->setTappedCallback(this, callfunc_selector(SceneReinforce::pushSozaiScrollView));
//
// Hit test (checkCollision): the first range from tag 0 up to the first
// tag no child has, or whose child is not a menu (the base grid's
// selection marker is a picture tagged 10000); entries whose item is
// missing or disabled are skipped; the walk stops at the first action that
// accepts. Then the second range from 10000 the same way, menus without an
// item skipped. A hit in the first range does not keep the second from
// being tested. The container is walked once per test, whatever its size.
//
// Autoreleased, owned by its parent; the callback target is not retained.
// Game thread only.
#pragma once
#include "Widgets/ScrollViewMenu.h"

namespace mivet {

class ReainforceScrollViewMenu : public ScrollViewMenu {
public:
    static constexpr int kSecondRange = 10000;

    // A vertical or horizontal list over the container (at the origin,
    // anchor (0, 0), offset 0); null when the init fails.
    static ReainforceScrollViewMenu* create(kite::Node* layer, const kite::Size& size);

    void checkCollision(const kite::Vec2& point, Action action) override;

private:
    bool init(kite::Node* layer, const kite::Size& size);
};

}  // namespace mivet

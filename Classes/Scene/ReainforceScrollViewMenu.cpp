#include "Scene/ReainforceScrollViewMenu.h"

#include <unordered_map>

#include "engine/Menu.h"
#include "engine/MenuItem.h"

namespace mivet {

ReainforceScrollViewMenu* ReainforceScrollViewMenu::create(kite::Node* layer, const kite::Size& size) {
    auto* list = new ReainforceScrollViewMenu();
    if (list->init(layer, size)) return static_cast<ReainforceScrollViewMenu*>(list->autorelease());
    delete list;
    return nullptr;
}

bool ReainforceScrollViewMenu::init(kite::Node* layer, const kite::Size& size) { return initMenu(layer, size); }

void ReainforceScrollViewMenu::checkCollision(const kite::Vec2& point, Action action) {
    // One walk over the children per range: a grid holds its pictures and
    // markers beside its menus, and a look-up by tag per entry would be
    // quadratic. The second range walks again: an accepted action of the
    // first may have changed the tree.
    auto walk = [&](int first, bool skipEmptyMenus) {
        kite::Node* container = getContainer();
        if (!container) return;
        std::unordered_map<int, kite::Node*> byTag;
        for (kite::Node* child : container->getChildren()) {
            if (!child) break;
            byTag.emplace(child->getTag(), child);  // the first child of a tag, as a look-up finds it
        }
        for (int tag = first;; ++tag) {
            auto it = byTag.find(tag);
            if (it == byTag.end()) return;
            auto* menu = dynamic_cast<kite::Menu*>(it->second);
            if (!menu) return;
            auto* item = dynamic_cast<kite::MenuItem*>(menu->getChildByTag(0));
            if (!item) {
                if (skipEmptyMenus) continue;
                return;
            }
            if (!item->isEnabled()) continue;
            // The action may change the tree: nothing found before it is used after.
            if (itemRect(menu, item).containsPoint(point) && (this->*action)(tag)) return;
        }
    };
    walk(0, false);
    walk(kSecondRange, true);
}

}  // namespace mivet

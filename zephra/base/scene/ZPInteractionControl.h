// The touch lock: while a dialog is open only layers with one tag take
// touches. beginInteractionExclusiveControl records every layer's touch flag
// under a root; endInteractionExclusiveControl puts them back.
//
//   auto* lock = new zephraBase::ZPInteractionControl<void>();
//   lock->beginInteractionExclusiveControl(true, kDialogTag, this);
//   ...
//   lock->endInteractionExclusiveControl();
//
// Game thread only. Not owning: the root and the recorded layers must outlive
// the use of the record.
#pragma once
#include <map>

#include "engine/Layer.h"
#include "engine/Menu.h"

namespace zephraBase {

template <class X>
class ZPInteractionControl;

template <>
class ZPInteractionControl<void> {
public:
    ~ZPInteractionControl() { record_.clear(); }

    void storeInteraction(kite::Node* root) {
        record_.clear();
        root_ = root;
        walk(root, [this](kite::Node* n, bool) {
            if (!n->isLayer()) return;
            auto* l = static_cast<kite::Layer*>(n);
            record_.emplace(l, l->isTouchEnabled());  // the first record wins
        });
    }

    void loadInteraction(kite::Node* root) {
        walk(root, [this](kite::Node* n, bool) {
            if (!n->isLayer()) return;
            auto* l = static_cast<kite::Layer*>(n);
            auto it = record_.find(l);
            if (it != record_.end()) l->setTouchEnabled(it->second);
        });
    }

    void setInteractionExclusiveControl(bool on, int tag, kite::Node* root) {
        walk(root, [on, tag](kite::Node* n, bool isRoot) {
            if (!n->isLayer()) return;
            auto* l = static_cast<kite::Layer*>(n);
            l->setTouchEnabled(l->getTag() == tag ? on : !on);
            if (!isRoot && l->isMenu()) static_cast<kite::Menu*>(l)->resetTracking();
        });
    }

    void beginInteractionExclusiveControl(bool on, int tag, kite::Node* root) {
        storeInteraction(root);
        setInteractionExclusiveControl(on, tag, root);
    }

    void endInteractionExclusiveControl() { loadInteraction(root_); }

    kite::Node* root() const { return root_; }
    size_t recordSize() const { return record_.size(); }

private:
    template <class F>
    static void walk(kite::Node* root, F&& apply) {
        if (!root) return;
        apply(root, true);
        walkChildren(root, apply);
    }
    template <class F>
    static void walkChildren(kite::Node* node, F& apply) {
        for (kite::Node* c : node->getChildren()) {
            if (!c) break;  // the walk stops at the first empty entry
            apply(c, false);
            walkChildren(c, apply);
        }
    }

    kite::Node* root_ = nullptr;
    std::map<kite::Layer*, bool> record_;
};

}  // namespace zephraBase

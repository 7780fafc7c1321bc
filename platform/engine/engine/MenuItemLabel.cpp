/*
 * Wraps one child node as a menu item that takes its size and shows presses through a tagged scale
 * action on the item. selected() records the resting scale and zooms up, unselected() zooms back
 * to it, and activate() snaps to it before the base class runs. Disabling saves the label's
 * colour, and enabling restores it.
 */
#include "engine/MenuItemLabel.h"

#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"

namespace kite {

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, nullptr, nullptr); }

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector) {
    auto* m = new MenuItemLabel();
    if (m->initWithLabel(label, target, selector)) return static_cast<MenuItemLabel*>(m->autorelease());
    delete m;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, Ref* target, SEL_MenuHandler selector) {
    if (!initWithTarget(target, selector)) return false;
    originalScale_ = 1;
    colorBackup_ = Color3B::white();
    disabledColor_ = Color3B(126, 126, 126);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // The same label must stop here, since the removal below would clean it up and drop the child
    // list's reference to it.
    if (label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (!label) {
        setContentSize(Size());
        return;
    }
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
}

void MenuItemLabel::setString(const char* text) {
    if (auto* t = dynamic_cast<LabelTTF*>(label_)) t->setString(text);
    else if (auto* b = dynamic_cast<LabelBMFont*>(label_)) b->setString(text);
    else if (auto* a = dynamic_cast<LabelAtlas*>(label_)) a->setString(text);
    if (label_) setContentSize(label_->getContentSize());
}

void MenuItemLabel::activate() {
    if (!enabled_) return;
    // A zoom left running would overwrite the scale set next.
    stopActionByTag(kMenuItemZoomActionTag);
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    MenuItem::selected();
    // During a zoom the present scale is an in-between value, so the recorded one is kept. With a
    // resting scale of 1, a press caught at 1.1 would otherwise aim at 1.32 instead of 1.2.
    if (getActionByTag(kMenuItemZoomActionTag)) stopActionByTag(kMenuItemZoomActionTag);
    else originalScale_ = getScale();
    Action* zoom = ScaleTo::create(0.1f, originalScale_ * 1.2f);
    zoom->setTag(kMenuItemZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::unselected() {
    if (!enabled_) return;
    MenuItem::unselected();
    stopActionByTag(kMenuItemZoomActionTag);
    Action* zoom = ScaleTo::create(0.1f, originalScale_);
    zoom->setTag(kMenuItemZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool on) {
    // Disabling twice must not save the disabled colour as the one to restore. The test needs the
    // old enabled_, so the base call comes last.
    if (enabled_ != on && label_) {
        if (on) {
            label_->setColor(colorBackup_);
        } else {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        }
    }
    MenuItem::setEnabled(on);
}

void MenuItemLabel::setColor(const Color3B& c) {
    Node::setColor(c);
    if (label_) label_->setColor(c);
}

void MenuItemLabel::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (label_) label_->setOpacity(o);
}

}  // namespace kite

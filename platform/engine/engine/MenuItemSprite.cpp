/*
 * Keeps up to three child nodes in slots and makes at most one of them visible, chosen from the
 * enabled and selected state. The image setters swap a slot through replaceImage(), and the state
 * overrides call the base class; both then go through updateImagesVisibility(), the one place that
 * picks the picture. The slots are plain pointers, and the child list holds the references.
 */
#include "engine/MenuItemSprite.h"

namespace kite {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    auto* m = new MenuItemSprite();
    if (m->initWithNormalSprite(normal, selected, disabled, target, selector))
        return static_cast<MenuItemSprite*>(m->autorelease());
    delete m;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    if (!initWithTarget(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
    return true;
}

// The slot is passed by reference so that one routine serves all three members. A null image just
// empties the slot. A refused image leaves the old picture in place, so one node given as both
// normal and selected fills only the normal slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    if (image && image->getParent()) return;  // a picture belongs to one item
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, 0, tag);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kMenuItemNormalTag);
    // The size follows the normal picture alone; clearing that picture leaves the last size
    // standing.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, kMenuItemSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, kMenuItemDisabledTag);
    updateImagesVisibility();
}

// Without this a slot would keep pointing at a deleted node, and the next visibility or colour
// loop would touch it.
void MenuItemSprite::childDestroyed(Node* child) {
    if (child == normal_) normal_ = nullptr;
    if (child == selectedImage_) selectedImage_ = nullptr;
    if (child == disabled_) disabled_ = nullptr;
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item without a disabled picture still shows its pressed
    // picture while selected: lists highlight entries their menus never fire.
    Node* shown = normal_;
    if (!enabled_ && disabled_) {
        shown = disabled_;
    } else if (selected_ && selectedImage_) {
        shown = selectedImage_;
    }
    // With no normal picture and no other choice, shown is null and the pictures present are all
    // hidden.
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    // The base call comes first so that the picture is chosen from the state it leaves behind.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

void MenuItemSprite::setColor(const Color3B& c) {
    Node::setColor(c);
    // Hidden pictures are tinted too, so a later change of state shows the same colour.
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setColor(c);
}

void MenuItemSprite::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setOpacity(o);
}

}  // namespace kite

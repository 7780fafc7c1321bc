// A menu item of up to three pictures (any nodes): normal, selected
// (pressed) and disabled. The picture shown follows the item's state; a
// missing selected or disabled picture shows the normal one instead, and a
// disabled item without a disabled picture shows its selected picture while
// selected (a list highlights entries whose menu never fires them).
//
//   auto* item = kite::MenuItemSprite::create(normal, pressed, this, menu_selector(My::onTap));
//   item->getNormalImage();   // also the child with tag kMenuItemNormalTag
//
// The pictures are children tagged 1 (normal), 2 (selected) and 3
// (disabled), anchored at their bottom left at (0, 0). The item's content
// size is the normal picture's. Colour and opacity go to all pictures.
// Game thread only.
#pragma once
#include "engine/MenuItem.h"

namespace kite {

constexpr int kMenuItemNormalTag = 1;
constexpr int kMenuItemSelectedTag = 2;
constexpr int kMenuItemDisabledTag = 3;

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                      SEL_MenuHandler selector);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

protected:
    void childDestroyed(Node* child) override;
    virtual void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace kite

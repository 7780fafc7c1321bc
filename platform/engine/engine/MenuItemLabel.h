// A menu item showing a label (TrueType, bitmap font or atlas). Pressed, it
// zooms to 1.2 x its resting scale over 0.1 s and back when released;
// disabled, the label takes the disabled colour.
//
//   auto* item = kite::MenuItemLabel::create(kite::LabelTTF::create("OK", "Arial", 14),
//                                            this, menu_selector(My::onOk));
//
// The item's content size is the label's. Game thread only.
#pragma once
#include "engine/MenuItem.h"

namespace kite {

// The tag of the zoom action of a pressed label item.
constexpr int kMenuItemZoomActionTag = 0x4b5a4f4d;

class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, Ref* target, SEL_MenuHandler selector);
    virtual bool initWithLabel(Node* label, Ref* target, SEL_MenuHandler selector);

    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    // Works on TrueType, bitmap-font and atlas labels.
    void setString(const char* text);
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

protected:
    Node* label_ = nullptr;          // a child
    float originalScale_ = 1;        // the resting scale the zoom returns to
    Color3B colorBackup_ = Color3B::white();
    Color3B disabledColor_{126, 126, 126};
};

}  // namespace kite

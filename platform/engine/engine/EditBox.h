// The edit box: a single-line text field drawn above the game (a native
// field on the phone). Here the host or a test types into it.
//
//   auto* box = kite::EditBox::create({200, 30}, kite::Scale9Sprite::create("txbox.png"));
//   box->setPlaceHolder("name"); box->setMaxLength(15);
//   box->setReturnType(kite::kKeyboardReturnTypeDone); box->setFontColor({0, 0, 0});
//   box->setDelegate(this);
//   ...
//   box->openKeyboard();            // what a tap on the box does
//   kite::EditBox::focused()->insertText("Mivet");
//   kite::EditBox::focused()->pressReturn();
//
// Typed text loses line breaks unless the input mode is "any", and stops
// at the maximum length (characters; 0 or less: no limit), which setText
// also keeps. The delegate hears editing begin, each change of the text,
// and, on the return key, editing end and then return. The field draws as
// an overlay label command: the text, "*" per character for passwords, or
// the placeholder in its colour when empty. Game thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/Control.h"

namespace kite {

class EditBox;
class Scale9Sprite;

enum EditBoxInputMode {
    kEditBoxInputModeAny = 0,
    kEditBoxInputModeEmailAddr,
    kEditBoxInputModeNumeric,
    kEditBoxInputModePhoneNumber,
    kEditBoxInputModeUrl,
    kEditBoxInputModeDecimal,
    kEditBoxInputModeSingleLine,
};

enum EditBoxInputFlag {
    kEditBoxInputFlagPassword = 0,
    kEditBoxInputFlagSensitive,
    kEditBoxInputFlagInitialCapsWord,
    kEditBoxInputFlagInitialCapsSentence,
    kEditBoxInputFlagInitialCapsAllCharacters,
};

enum KeyboardReturnType {
    kKeyboardReturnTypeDefault = 0,
    kKeyboardReturnTypeDone,
    kKeyboardReturnTypeSend,
    kKeyboardReturnTypeSearch,
    kKeyboardReturnTypeGo,
};

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) {}
};

class EditBox : public Control {
public:
    static EditBox* create(const Size& size, Scale9Sprite* background);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);
    EditBox();
    ~EditBox() override;

    void setText(const char* text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const char* text) { placeholder_ = text ? text : ""; }
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const char* name, float size);
    void setFontColor(const Color3B& c) { fontColor_ = c; }
    const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFontColor(const Color3B& c) { placeholderColor_ = c; }
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(EditBoxInputMode m) { inputMode_ = m; }
    EditBoxInputMode getInputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag f) { inputFlag_ = f; }
    EditBoxInputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    Scale9Sprite* getBackground() const { return background_; }

    // ---- Typing (the host, tests) ----
    // The box being typed into, or null.
    static EditBox* focused();
    // Every live edit box, oldest first.
    static const std::vector<EditBox*>& all();
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return focused() == this; }
    void insertText(const std::string& typed);
    void deleteBackward();
    // The return (done) key: editing ends, then the delegate's return.
    void pressReturn();
    // What the field shows.
    std::string displayedText() const;

    bool touchBegan(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void onExit() override;
    void setContentSize(const Size& s) override;

    using Node::visit;
    void draw(RenderState& rs) override;

private:
    std::string limited(const std::string& s) const;
    Scale9Sprite* background_ = nullptr;  // a child
    std::string text_, placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 14;
    Color3B fontColor_ = Color3B::white();
    Color3B placeholderColor_{166, 166, 166};
    int maxLength_ = 0;
    EditBoxInputMode inputMode_ = kEditBoxInputModeSingleLine;
    EditBoxInputFlag inputFlag_ = kEditBoxInputFlagInitialCapsAllCharacters;
    KeyboardReturnType returnType_ = kKeyboardReturnTypeDefault;
    EditBoxDelegate* delegate_ = nullptr;
};

}  // namespace kite

// The same typing as C entries for the host, which finds them in the loaded
// library (dlopen with RTLD_NOLOAD, dlsym): the text typed into the focused
// box, and its return key. Each answers -1 when no box is focused, else
// the typed text's characters (0 for the return key). Game thread only.
extern "C" {
__attribute__((visibility("default"))) int kite_type_text(const char* text);
__attribute__((visibility("default"))) int kite_press_return();
}

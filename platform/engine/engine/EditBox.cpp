/*
 * A text field whose keyboard focus is one shared pointer, so at most one box is being edited at a
 * time. A tap takes the focus, the C functions at the end pass typing and Return to the focused
 * box, and edits are reported to the delegate. What is shown, whether text, mask or placeholder,
 * goes into the overlay when there is one. Leaving the scene or being destroyed gives the focus
 * up.
 */
#include "engine/EditBox.h"

#include <algorithm>

#include "engine/Scale9Sprite.h"
#include "engine/Utf8.h"

namespace kite {

namespace {
std::vector<EditBox*>& registry() {
    static std::vector<EditBox*> boxes;
    return boxes;
}
EditBox* g_focused = nullptr;
}  // namespace

EditBox::EditBox() { registry().push_back(this); }

EditBox::~EditBox() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // Drops the focus without a delegate call, so focused() does not return a destroyed box.
    if (g_focused == this) g_focused = nullptr;
}

EditBox* EditBox::focused() { return g_focused; }
const std::vector<EditBox*>& EditBox::all() { return registry(); }

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* b = new EditBox();
    if (b->initWithSizeAndBackgroundSprite(size, background)) return static_cast<EditBox*>(b->autorelease());
    delete b;
    return nullptr;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    if (!Control::init()) return false;
    background_ = background;
    if (background_) {
        background_->setAnchorPoint(Vec2(0, 0));
        background_->setPosition(Vec2(0, 0));
        addChild(background_, -1);
    }
    // Comes after background_ is set, so the override below sizes the background too.
    setContentSize(size);
    return true;
}

void EditBox::setContentSize(const Size& s) {
    Control::setContentSize(s);
    if (background_) background_->setContentSize(s);
}

void EditBox::setFont(const char* name, float size) {
    fontName_ = name ? name : "Arial";
    fontSize_ = size;
}

std::string EditBox::limited(const std::string& s) const {
    if (maxLength_ <= 0) return s;
    return utf8::prefix(s, static_cast<size_t>(maxLength_));
}

// Text set from code is cut to the limit like typed text, but the delegate is not told.
void EditBox::setText(const char* text) { text_ = limited(text ? text : ""); }

void EditBox::openKeyboard() {
    if (g_focused == this) return;
    // The old box ends its editing before the new one begins.
    if (g_focused) g_focused->closeKeyboard();
    g_focused = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (g_focused != this) return;
    // Cleared before the delegate is called, so a nested closeKeyboard returns at the check above.
    g_focused = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& typed) {
    std::string add = typed;
    if (inputMode_ != kEditBoxInputModeAny) add.erase(std::remove(add.begin(), add.end(), '\n'), add.end());
    std::string next = limited(text_ + add);
    // Typing into a full box, or only newlines in a single-line mode, changes nothing and is not
    // reported.
    if (next == text_) return;
    text_ = next;
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    // Back to the start of the last character.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xc0) == 0x80) --i;
    // Removes the whole character: for a three-byte one, the loop stepped back over two
    // continuation bytes to its lead byte.
    text_.erase(i);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::pressReturn() {
    retain();  // the delegate may remove the box
    // Held in a local, so editBoxReturn goes to the delegate that was set when Return was pressed.
    EditBoxDelegate* d = delegate_;
    closeKeyboard();
    if (d) d->editBoxReturn(this);
    release();
}

std::string EditBox::displayedText() const {
    if (text_.empty()) return placeholder_;
    if (inputFlag_ == kEditBoxInputFlagPassword) return std::string(utf8::length(text_), '*');
    return text_;
}

bool EditBox::touchBegan(Touch* touch) { return canTakeTouch() && isTouchInside(touch); }

void EditBox::touchEnded(Touch* touch) {
    // A touch that slid off the box before lifting leaves the focus as it is.
    if (isTouchInside(touch)) openKeyboard();
}

void EditBox::onExit() {
    closeKeyboard();
    Control::onExit();
}

void EditBox::draw(RenderState& rs) {
    std::string shown = displayedText();
    if (shown.empty()) return;
    DrawCommand c = makeDrawCommand(rs, DrawCommand::Label);
    c.text = std::move(shown);
    c.fontSize = fontSize_;
    // Tests text_, not the shown string, which holds the placeholder when the text is empty.
    c.color = text_.empty() ? placeholderColor_ : fontColor_;
    c.overlay = true;
    (rs.overlay ? rs.overlay : rs.list)->add(std::move(c));
}

}  // namespace kite

extern "C" int kite_type_text(const char* text) {
    kite::EditBox* box = kite::EditBox::focused();
    if (!box) return -1;
    const std::string typed = text ? text : "";
    box->insertText(typed);
    // Counts the characters handed in, not those kept: five typed into a box with room for two
    // still return 5.
    return static_cast<int>(kite::utf8::length(typed));
}

extern "C" int kite_press_return() {
    kite::EditBox* box = kite::EditBox::focused();
    if (!box) return -1;
    box->pressReturn();
    return 0;
}

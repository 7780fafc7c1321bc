// UtilFunc's popups and common windows: frames, titles, slides, common
// buttons, the data-driven popup, the scroll bar track, badges and the two
// scene jumps.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpRequestHeaders.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/WidgetSound.h"
#include "engine/kite.h"

namespace {

// Names this source in the log line that callWebView writes when it opens a page without the
// session.
const char* const kSource = PRINT_MSG_SOURCE("Common/UtilFunc");
// Windows are centred against this 320 by 480 space, and the ask window's fixed numbers assume it
// too: its closing point (160, 240) is the middle.
constexpr float kDesignWidth = 320;
constexpr float kDesignHeight = 480;
constexpr float kSlideSeconds = 0.2f;
constexpr kite::Color3B kGrey{128, 128, 128};
// Lighter than kGrey: 166 of 255 keeps about 65% of the brightness, 128 about 50%. It is used for
// buttons copied from a layout sprite, while common and picture buttons get kGrey.
constexpr kite::Color3B kLayoutPressedTint{166, 166, 166};
constexpr kite::Color3B kCommonButtonText{255, 81, 167};

kite::Sprite* picture(const char* name) { return OrderTableDisplay::createSprite(name); }

// Top, stretched middle and bottom pictures stacked in a frame of the given
// height, centred at x; children in the order middle, top, bottom.
void stackFrame(kite::Node* frame, float height, float x, kite::Sprite* top, kite::Sprite* middle,
                kite::Sprite* bottom) {
    // A missing picture counts as height 0, so the middle grows to cover its place and the frame
    // keeps the height asked for.
    const float th = top ? top->getContentSize().height : 0;
    const float bh = bottom ? bottom->getContentSize().height : 0;
    if (middle) {
        const float mh = middle->getContentSize().height;
        // The middle fills what top and bottom leave. Height 220 with a top of 30, a bottom of 20
        // and a middle of 10 gives scale 17 and centre y 20 + 170 / 2 = 105, so it spans 20 to
        // 190. The height must be at least top plus bottom, or the scale turns negative. The zero
        // check avoids dividing by an empty picture's height.
        const float scale = mh > 0 ? (height - th - bh) / mh : 0;
        middle->setScaleY(scale);
        middle->setPosition(kite::Vec2(x, bh + mh * scale / 2));
        frame->addChild(middle);
    }
    if (top) {
        top->setPosition(kite::Vec2(x, height - th / 2));
        frame->addChild(top);
    }
    if (bottom) {
        bottom->setPosition(kite::Vec2(x, bh / 2));
        frame->addChild(bottom);
    }
}

// The anchor is the lower left corner and counts for positioning, so a frame's position is where
// that corner goes. The slides and the ask window's moves depend on this when they work out their
// end points.
kite::Layer* emptyFrame(float width, float height) {
    kite::Layer* layer = kite::Layer::create();
    if (!layer) return nullptr;
    layer->ignoreAnchorPointForPosition(false);
    layer->setAnchorPoint(kite::Vec2(0, 0));
    layer->setPosition(kite::Vec2(0, 0));
    layer->setContentSize(kite::Size(width, height));
    return layer;
}

// Puts the layer at its start at once, wherever it was, then moves it. Any ease type other than
// the exponential one gives a plain linear move. The callback runs after the move has ended, as
// the second step of a sequence.
void slide(kite::Node* layer, const kite::Vec2& from, const kite::Vec2& to, kite::FiniteTimeAction* callback,
           int easeType) {
    layer->setPosition(from);
    kite::ActionInterval* move = kite::MoveTo::create(kSlideSeconds, to);
    if (easeType == UtilFunc::EASE_TYPE_EXPONENTIAL_OUT) move = kite::EaseExponentialOut::create(move);
    if (callback)
        layer->runAction(kite::Sequence::create(move, callback, nullptr));
    else
        layer->runAction(move);
}

// The same picture serves for the button's states, so the tint is what tells them apart. A button
// made without a disabled image is fine, since each image is checked before use.
void tintPressedAndDisabled(kite::MenuItemSprite* item, const kite::Color3B& tint) {
    if (!item) return;
    if (kite::Node* n = item->getSelectedImage()) n->setColor(tint);
    if (kite::Node* n = item->getDisabledImage()) n->setColor(tint);
}

// A sprite of the same texture and rectangle as the layout sprite.
kite::Sprite* copyOf(kite::Sprite* s) { return kite::Sprite::createWithTexture(s->getTexture(), s->getTextureRect()); }

// Turns a sprite placed in a layout into a button at the same spot. The copies take over texture
// and rectangle, not other settings of the sprite such as scale or colour. The item has no target
// or selector yet, so the caller has to set one, and it has no parent.
MenuItemSpriteEx* itemFromLayerSprite(kite::Node* layer, int spriteTag, int itemTag) {
    if (!layer) return nullptr;
    auto* s = dynamic_cast<kite::Sprite*>(layer->getChildByTag(spriteTag));
    if (!s) return nullptr;
    kite::Sprite* normal = copyOf(s);
    kite::Sprite* pressed = copyOf(s);
    kite::Sprite* disabled = copyOf(s);
    if (!normal || !pressed || !disabled) return nullptr;
    pressed->setColor(kLayoutPressedTint);
    disabled->setColor(kLayoutPressedTint);
    // Read before the sprite is removed below, because the layer may hold the last reference to
    // it.
    const kite::Vec2 at = s->getPosition();
    MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, pressed, disabled);
    if (!item) return nullptr;
    // Done after the item exists, so when an earlier step fails the layout keeps its picture.
    layer->removeChild(s, true);
    item->setPosition(at);
    item->setTag(itemTag);
    return item;
}

// A popup button of the description's kind 1 to 3; null for kind 0 or a
// picture that cannot be made.
kite::MenuItemSprite* bundleButton(int type, const char* text, kite::Ref* target, kite::SEL_MenuHandler selector) {
    // For kind 1 the text is a picture name, used for both normal and pressed; for kinds 2 and 3
    // it is the label.
    if (type == 1) {
        MenuItemImageEx* item = MenuItemImageEx::create(text, text, target, selector);
        UtilFunc::setButtonSetting(item);
        return item;
    }
    if (type == 2 || type == 3) {
        // Kinds 2 and 3 map to common button styles 0 and 1. A null item passes through the label
        // call untouched and is returned as null.
        MenuItemSpriteEx* item = UtilFunc::getMenuItemCommonButton(type - 2, false, target, selector);
        UtilFunc::addCommonButtonLabel(item, text, "Arial", 15, kCommonButtonText);
        return item;
    }
    return nullptr;
}

// The session is handed only to the game server. A page gets it when it is a
// path the web page scene opens on the game server (no scheme of its own,
// not "//host" nor "\\host", which a browser takes as another host), or an
// absolute address on the game server's own origin, by the client's rule
// for the session header.
bool hasScheme(const std::string& url) {
    // A scheme starts with a letter, so "1a:b" has none. The cast to unsigned char is needed
    // because the ctype functions are undefined for negative values, which bytes above 127 can be
    // as plain char.
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

bool isGameServerPage(const char* text) {
    const std::string url(text);
    // Browsers drop spaces and control bytes before reading a URL, so a URL
    // holding any would be read otherwise than here.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    // Must come before the path checks below, which would otherwise accept an absolute address on
    // any host, since it does not start with a slash.
    if (hasScheme(url)) return HttpRequestHeaders::isGameServerUrl(text);
    // One leading backslash is enough to refuse, because browsers read it as a slash and the next
    // character could then begin a host.
    if (!url.empty() && url[0] == '\\') return false;
    // "news/1" and "/news" pass; "//host/x" and "/\host" do not. The size test comes first so that
    // url[1] is read only when it exists.
    return url.size() < 2 || url[0] != '/' || (url[1] != '/' && url[1] != '\\');
}

// A common button, or a plain label button when its picture is missing: a
// dialog without buttons would leave the player nowhere to go.
kite::MenuItem* dialogButton(const char* label, kite::Ref* d, kite::SEL_MenuHandler selector) {
    // The fallback label uses the same colour and size as the label on the common button, so both
    // forms read alike.
    static constexpr kite::Color3B kLabelColour{255, 81, 167};
    if (MenuItemSpriteEx* item = UtilFunc::getMenuItemCommonButton(0, false, d, selector)) {
        UtilFunc::addCommonButtonLabel(item, label, "Arial", 15, kLabelColour);
        return item;
    }
    kite::LabelTTF* text = kite::LabelTTF::create(label ? label : "", "Arial", 15);
    if (!text) return nullptr;
    text->setColor(kLabelColour);
    return kite::MenuItemLabel::create(text, d, selector);
}

// Memory of scrollSeUpdate between calls: the latest offset and the offset at which the tick last
// sounded.
struct ScrollTick {
    float current = 0;
    float sounded = 0;
};
// A single instance shared by all callers, not one per scroll view. Switching to another list
// without a reset would measure its offset against the old list's last tick.
ScrollTick& scrollTick() {
    static ScrollTick t;
    return t;
}

}  // namespace

// ---- frames and titles --------------------------------------------------------

kite::Layer* UtilFunc::makeWindow(int height, CommonWindowFrameColor color) {
    // Any colour other than the normal one selects the alert pictures. makeBundleCommonWindow
    // picks the close button's picture by the same test, so the two match.
    const bool alert = color != COMMON_WINDOW_FRAME_NORMAL;
    kite::Layer* frame = emptyFrame(kCommonWindowWidth, static_cast<float>(height));
    if (!frame) return nullptr;
    stackFrame(frame, static_cast<float>(height), kCommonWindowWidth / 2,
               picture(alert ? "cmm_alert_top.png" : "cmm_frametop.png"),
               picture(alert ? "cmm_alert_middle.png" : "cmm_framemiddle.png"),
               picture(alert ? "cmm_alert_under.png" : "cmm_frameunder.png"));
    return frame;
}

kite::Layer* UtilFunc::makeWindow2(int height) {
    kite::Layer* frame = emptyFrame(kCommonWindowWidth, static_cast<float>(height));
    if (!frame) return nullptr;
    kite::Sprite* middle = picture("popup_box1_middle.png");
    // Half the middle picture's width puts its left edge on the frame's left edge, with roof and
    // floor centred on the same line. The common width stands in when the picture is missing.
    const float x = middle ? middle->getContentSize().width / 2 : kCommonWindowWidth / 2;
    stackFrame(frame, static_cast<float>(height), x, picture("popup_box1_roof.png"), middle,
               picture("popup_box1_floor.png"));
    return frame;
}

// The layer needs its final content size before this call, because the plate is placed from its
// top edge and does not follow later changes. Without the plate picture no title is added.
void UtilFunc::setCommonWindowTitle(kite::Node* layer, const char* text, const char* font, int size) {
    if (!layer) return;
    kite::Sprite* plate = picture("cmm_popuptitlebg.png");
    if (!plate) return;
    addCommonTitleLabel(plate, text, font, size);
    const kite::Size s = layer->getContentSize();
    // The plate's centre sits 21 below the top, the same distance as in makeBundleCommonWindow and
    // in the ask window (220 - 21 = 199).
    plate->setPosition(kite::Vec2(s.width / 2, s.height - 21));
    layer->addChild(plate);
}

void UtilFunc::addCommonTitleLabel(kite::Node* sprite, const char* text, const char* font, int size) {
    if (!sprite) return;
    kite::LabelTTF* label = kite::LabelTTF::create(text ? text : "", font, static_cast<float>(size));
    if (!label) return;
    label->setColor(kite::Color3B::white());
    label->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    const kite::Size s = sprite->getContentSize();
    // Raised 3 above the plate's centre; a title picture in makeBundleCommonWindow gets the same
    // lift.
    label->setPosition(kite::Vec2(s.width / 2, s.height / 2 + 3));
    sprite->addChild(label);
}

// ---- slides ------------------------------------------------------------------

void UtilFunc::setCommonWindowInEaseAction(kite::Node* layer, kite::FiniteTimeAction* callback, int easeType) {
    if (!layer) return;
    const kite::Size s = layer->getContentSize();
    const float y = (kDesignHeight - s.height) / 2;
    slide(layer, kite::Vec2(kDesignWidth, y), kite::Vec2((kDesignWidth - s.width) / 2, y), callback, easeType);
}

// The reverse path: the window first jumps to the centred position, then leaves until its left
// edge reaches x 320. It stays in the scene afterwards, so removing it is up to the callback or
// the caller.
void UtilFunc::setCommonWindowOutEaseAction(kite::Node* layer, kite::FiniteTimeAction* callback, int easeType) {
    if (!layer) return;
    const kite::Size s = layer->getContentSize();
    const float y = (kDesignHeight - s.height) / 2;
    slide(layer, kite::Vec2((kDesignWidth - s.width) / 2, y), kite::Vec2(kDesignWidth, y), callback, easeType);
}

// ---- buttons -----------------------------------------------------------------

kite::Scale9Sprite* UtilFunc::getCommonButtonSprite(int style) {
    const char* name = style == 0 ? "cmm_bacebtn1.png" : style == 1 ? "cmm_bacebtn2.png" : nullptr;
    if (!name) return nullptr;
    // The inner rectangle leaves 5 at each side (5 + 86 + 5 = 96), so widening the button for a
    // long label stretches the middle and keeps the ends in shape. It covers the full height of
    // 27, so there are no fixed strips above or below.
    return kite::Scale9Sprite::create(name, kite::Rect(0, 0, 96, 27), kite::Rect(5, 0, 86, 27));
}

MenuItemSpriteEx* UtilFunc::getMenuItemCommonButton(int style, bool withDisabled, kite::Ref* target,
                                                    kite::SEL_MenuHandler selector) {
    // Each state needs a sprite of its own, since a node can have just one parent.
    kite::Scale9Sprite* normal = getCommonButtonSprite(style);
    kite::Scale9Sprite* pressed = getCommonButtonSprite(style);
    kite::Scale9Sprite* disabled = withDisabled ? getCommonButtonSprite(style) : nullptr;
    // Fails as a whole when a wanted picture is missing; dialogButton relies on this null to fall
    // back to a plain label.
    if (!normal || !pressed || (withDisabled && !disabled)) return nullptr;
    return MenuItemSpriteEx::create(normal, pressed, disabled, target, selector);
}

// Tints the button's states, widens it to fit the text and centres the label on it. Call it once
// per item: each call adds another label and leaves the earlier one in place.
void UtilFunc::addCommonButtonLabel(kite::MenuItemSprite* item, const char* text, const char* font, int size,
                                    const kite::Color3B& colour) {
    if (!item) return;
    setCommonButtonSetting(item);
    kite::LabelTTF* label = kite::LabelTTF::create(text ? text : "", font, static_cast<float>(size));
    if (!label) return;
    // Widths below 86 are raised to 86, so short labels give the picture's own width: 40 becomes
    // 86 + 10 = 96, while 120 becomes 130. The height stays that of the item.
    const kite::Size box(std::max(label->getContentSize().width, 86.0f) + 10, item->getContentSize().height);
    setCommonButtonContentSize(item, box);
    // The images were resized above, but the item has its own size, which button layout reads, so
    // it has to be set as well.
    item->setContentSize(box);
    label->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    label->setPosition(kite::Vec2(box.width / 2, box.height / 2));
    label->setColor(colour);
    item->addChild(label);
}

// Resizes the state images but not the item itself; addCommonButtonLabel does that as a separate
// step.
void UtilFunc::setCommonButtonContentSize(kite::MenuItemSprite* item, const kite::Size& size) {
    if (!item) return;
    if (kite::Node* n = item->getNormalImage()) n->setContentSize(size);
    if (kite::Node* n = item->getSelectedImage()) n->setContentSize(size);
    if (kite::Node* n = item->getDisabledImage()) n->setContentSize(size);
}

void UtilFunc::setCommonButtonSetting(kite::MenuItemSprite* item) { tintPressedAndDisabled(item, kGrey); }

void UtilFunc::setButtonSetting(kite::MenuItemSprite* imageItem) { tintPressedAndDisabled(imageItem, kGrey); }

// Replaces a layout sprite by a working button in a menu of its own.
MenuItemSpriteEx* UtilFunc::setButtonOnLayer(kite::Node* layer, int z, int spriteTag, int itemTag) {
    MenuItemSpriteEx* item = itemFromLayerSprite(layer, spriteTag, itemTag);
    if (!item) return nullptr;
    kite::Menu* menu = kite::Menu::create(item, nullptr);
    if (!menu) return item;
    // With the menu at the layer's origin, the position copied from the sprite, which is in layer
    // coordinates, still holds for the item.
    menu->setPosition(kite::Vec2(0, 0));
    // The menu gets the same tag as the item, so looking up itemTag on the layer finds the menu,
    // with the item one level below.
    layer->addChild(menu, z, itemTag);
    return item;
}

// Like setButtonOnLayer but without the menu: the sprite has left the layer and the item has no
// parent, so the caller must add it to a menu. The second argument has no effect.
MenuItemSpriteEx* UtilFunc::Create_MenuItem(kite::Node* layer, int, int spriteTag, int itemTag) {
    return itemFromLayerSprite(layer, spriteTag, itemTag);
}

// The offset is added to the current position, so applying it twice moves the node twice.
void UtilFunc::setOffsetPosition(kite::Node* node, const kite::Point& offset, bool apply) {
    if (!node || !apply) return;
    node->setPosition(node->getPosition() + offset);
}

// ---- the data-driven popup -----------------------------------------------------

UtilFunc::BundleCommonWindowDesc UtilFunc::askDialogDesc(kite::Ref* target, const char* title, const char* message,
                                                         const char* label1, kite::SEL_MenuHandler selector1,
                                                         const char* label2, kite::SEL_MenuHandler selector2,
                                                         kite::SEL_MenuHandler close) {
    // The description keeps the caller's pointers, not copies of the text, so title, message and
    // labels must stay alive at least until makeBundleCommonWindow has used them. Fields not set
    // here keep their defaults.
    BundleCommonWindowDesc d;
    // Kind 3 is text on the title plate.
    d.titleType = title ? 3 : 0;
    d.title = title;
    d.message = message;
    if (label1) {
        d.button1Type = 2;
        d.button1Text = label1;
        d.button1Target = target;
        d.button1Selector = selector1;
        // A second label counts only together with a first, in line with makeBundleCommonWindow,
        // which makes no second button without a first.
        if (label2) {
            d.button2Type = 2;
            d.button2Text = label2;
            d.button2Target = target;
            d.button2Selector = selector2;
        }
    }
    if (close) {
        d.hasCloseButton = 1;
        d.closeTarget = target;
        d.closeSelector = close;
    }
    return d;
}

// Builds title, body and buttons first, because the frame's height is the sum of theirs, then
// makes the frame and places the parts from its top and bottom edges. A part that cannot be made
// counts as height 0 and is left out; without the frame the result is null.
kite::Layer* UtilFunc::makeBundleCommonWindow(const BundleCommonWindowDesc& d) {
    // 1. Title.
    kite::Sprite* title = nullptr;
    if (d.titleType == 1) {
        title = picture(d.title);
    } else if (d.titleType == 2 || d.titleType == 3) {
        title = picture("cmm_popuptitlebg.png");
        if (title && d.titleType == 2) {
            if (kite::Sprite* image = picture(d.title)) {
                const kite::Size s = title->getContentSize();
                image->setPosition(kite::Vec2(s.width / 2, s.height / 2 + 3));
                title->addChild(image);
            }
        } else if (title) {
            addCommonTitleLabel(title, d.title, "Arial", 12);
        }
    }
    const float T = title ? title->getContentSize().height : 0;

    // 2. Body.
    kite::LabelTTF* body = nullptr;
    if (d.message && d.message[0]) {
        kite::Size box = d.messageSize;
        // A size of 0 by 0 asks for an automatic box. With two line breaks and a measured line
        // height of 12, a margin of 0 gives 253 by 36. Without breaks the height stays 0 and the
        // real height is read back from the finished label.
        if (box.width == 0 && box.height == 0) {
            const int breaks = static_cast<int>(std::count(d.message, d.message + std::strlen(d.message), '\n'));
            float lineHeight = 0;
            if (breaks > 0) {
                if (kite::LabelTTF* a = kite::LabelTTF::create("A", "Arial", d.fontSize))
                    lineHeight = a->getContentSize().height;
            }
            box = kite::Size(253 - d.margin, breaks > 0 ? (breaks + 1) * lineHeight : 0);
        }
        const kite::TextAlignment align = d.alignment == 0   ? kite::kTextAlignmentLeft
                                          : d.alignment == 2 ? kite::kTextAlignmentRight
                                                             : kite::kTextAlignmentCenter;
        body = kite::LabelTTF::create(d.message, "Arial", d.fontSize, box, align);
    }
    const float M = body ? body->getContentSize().height : 0;

    // 3. and 4. Buttons and the close button.
    kite::MenuItemSprite* b1 = bundleButton(d.button1Type, d.button1Text, d.button1Target, d.button1Selector);
    kite::MenuItemSprite* b2 = b1 ? bundleButton(d.button2Type, d.button2Text, d.button2Target, d.button2Selector)
                              : nullptr;
    const float B = b1 ? b1->getContentSize().height : 0;
    MenuItemImageEx* close = nullptr;
    if (d.hasCloseButton == 1) {
        const char* name = d.frameColor != COMMON_WINDOW_FRAME_NORMAL ? "cmm_alert_btn.png" : "cmm_framebtn.png";
        close = MenuItemImageEx::create(name, name, d.closeTarget, d.closeSelector);
        if (close) {
            // Replaces the item's usual sound, so closing sounds like a cancel and not like a
            // choice.
            close->m_SE = WidgetSound::kCancelSE;
            setCommonButtonSetting(close);
        }
    }

    // 5. One menu for every button.
    MenuEx* menu = MenuEx::create();
    if (menu) {
        if (b1) menu->addChild(b1);
        if (b2) menu->addChild(b2);
        if (close) menu->addChild(close);
        // A tag of -1 means none was asked for; the window tag below follows the same rule.
        if (d.menuTag != -1) menu->setTag(d.menuTag);
    }

    // 6. Frame.
    const int H = static_cast<int>(12 + T + (T > 0 ? 2 : 0) + M + (M > 0 ? 1 : 0) + B + (B > 0 ? 4 : 0) + 12);
    kite::Layer* frame = makeWindow(H, d.frameColor);
    if (!frame) return nullptr;
    if (d.windowTag != -1) frame->setTag(d.windowTag);

    // 7. Placing.
    const float centre = kCommonWindowWidth / 2;
    if (title) {
        title->setPosition(kite::Vec2(centre, H - 21.0f));
        frame->addChild(title);
    }
    if (body) {
        // Top edge of the body, using the same 12 and 2 as the height sum above; changing one
        // without the other would make the text overlap or leave a gap.
        const float top = title ? H - 12 - T - 2 : H - 12.0f;
        // The anchors lie on the body's top edge, so the text hangs down from it. On the left the
        // automatic box narrows by the margin as it moves in: margin 10 puts it at 18 with width
        // 243, and its right edge stays at 261. For centred text the margin is a shift to the
        // right.
        if (d.alignment == 0) {
            body->setAnchorPoint(kite::Vec2(0, 1));
            body->setPosition(kite::Vec2(d.margin + 8, top));
        } else if (d.alignment == 2) {
            body->setAnchorPoint(kite::Vec2(1, 1));
            body->setPosition(kite::Vec2(kCommonWindowWidth - d.margin - 8, top));
        } else {
            body->setAnchorPoint(kite::Vec2(0.5f, 1));
            body->setPosition(kite::Vec2(centre + d.margin, top));
        }
        frame->addChild(body);
    }
    if (b1 && !b2) b1->setPosition(kite::Vec2(centre, 25));
    if (b1 && b2) {
        const float w1 = b1->getContentSize().width, w2 = b2->getContentSize().width;
        // The free width is split in eighths: three at the left, two between the buttons, three at
        // the right. With 80 free and two buttons of 96, g is 10, so they span 30 to 126 and 146
        // to 242, with 30 left over.
        const float g = (kCommonWindowWidth - w1 - w2) / 8;
        b1->setPosition(kite::Vec2(3 * g + w1 / 2, 25));
        b2->setPosition(kite::Vec2(5 * g + w1 + w2 / 2, 25));
    }
    // The close button hangs below the frame with its top on the frame's bottom edge. It lies
    // outside the frame's content size, so centring the window does not take it into account.
    if (close) close->setPosition(kite::Vec2(centre, -close->getContentSize().height / 2));
    if (menu) frame->addChild(menu);
    return frame;
}

// ---- scroll bar track ------------------------------------------------------------

kite::Layer* UtilFunc::makeScrollBar(int height) {
    kite::Layer* track = emptyFrame(6, static_cast<float>(height));
    if (!track) return nullptr;
    kite::Sprite* parts[3] = {picture("cmm_scrollvar_roof.png"), picture("cmm_scrollvar_middle.png"),
                              picture("cmm_scrollvar_floor.png")};
    // The left edge becomes the reference for x 0, which is passed to stackFrame below; the
    // vertical anchor stays in the middle, as its placing needs.
    for (kite::Sprite* p : parts)
        if (p) p->setAnchorPoint(kite::Vec2(0, 0.5f));
    stackFrame(track, static_cast<float>(height), 0, parts[0], parts[1], parts[2]);
    if (kite::Sprite* slider = picture("cmm_slide.png")) {
        slider->setAnchorPoint(kite::Vec2(0, 0.5f));
        slider->setPosition(kite::Vec2(0, 0));
        // Drawn above the track pictures, and tagged 0 because setScrollBar finds it by that tag.
        track->addChild(slider, 1, 0);
    }
    return track;
}

// Takes a ratio from 0 (slider at the bottom) to -1 (at the top). On a track 200 high, -0.25 puts
// the slider's centre at y 50. Values outside are clamped, so scrolling past either end leaves the
// slider at that end.
void UtilFunc::setScrollBar(kite::Node* track, float ratio) {
    if (!track) return;
    kite::Node* slider = track->getChildByTag(0);
    if (!slider) return;
    ratio = std::min(0.0f, std::max(-1.0f, ratio));
    slider->setPosition(kite::Vec2(slider->getPosition().x, -ratio * track->getContentSize().height));
}

// Plays a tick as a list scrolls sideways; meant to be called repeatedly with the same view. With
// distance 50 and the last tick at 0, offset -30 is silent and -51 sounds. The next tick then
// comes below -101 or above -1. A jump over several distances gives one sound.
void UtilFunc::scrollSeUpdate(kite::ScrollView* scrollView, int distance, bool reset) {
    if (!scrollView) return;
    ScrollTick& t = scrollTick();
    t.current = scrollView->getContentOffset().x;
    // Overrides the offset just read, so both values are 0 and a reset makes no sound with a
    // distance of 0 or more.
    if (reset) {
        t.current = 0;
        t.sounded = 0;
    }
    if (std::abs(t.current - t.sounded) > static_cast<float>(distance)) {
        t.sounded = t.current;
        WidgetSound::playSE(WidgetSound::kScrollTickSE);
    }
}

// ---- badges ------------------------------------------------------------------------

kite::Scale9Sprite* UtilFunc::Create_NewsCount(int count) {
    kite::Scale9Sprite* badge =
        kite::Scale9Sprite::create("gl_btn_alert.png", kite::Rect(0, 0, 20, 20), kite::Rect(10, 0, 1, 20));
    if (!badge) return nullptr;
    badge->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    // The width follows the digits: 7 gives 20, 42 and 99 give 26, and 100 gives 30 with the text
    // "99+". One picture column stretches, so the round ends keep their shape.
    const float width = count > 99 ? 30 : count >= 10 ? 26 : 20;
    badge->setContentSize(kite::Size(width, 20));
    char text[16];
    if (count > 99)
        std::snprintf(text, sizeof text, "99+");
    else
        std::snprintf(text, sizeof text, "%d", count);
    if (kite::LabelTTF* label = kite::LabelTTF::create(text, "Arial", 13)) {
        label->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
        label->setPosition(kite::Vec2(width / 2, 10));
        badge->addChild(label);
    }
    badge->setVisible(count >= 1);
    return badge;
}

// Shows one plus mark per step taken while steps remain, or a single max mark when none do.
// Nothing is added when max is below 1, when remaining is negative, or when steps remain but count
// is 0. max serves just for that first check; it does not limit the marks.
void UtilFunc::addLimitBreakForStatus(kite::Node* node, int count, int remaining, int max, bool raised) {
    if (!node || max < 1) return;
    if (remaining >= 1 && count >= 1) {
        kite::Node* holder = kite::Node::create();
        if (!holder) return;
        holder->setPosition(kite::Vec2(69, raised ? 94 : 90));
        for (int i = 0; i < count; ++i) {
            kite::Sprite* mark = picture("cmm_limit_plus.png");
            if (!mark) continue;
            // Relative to the holder at x 69, so three marks stand at 69, 80 and 91. A picture
            // that fails leaves its place empty without shifting the others.
            mark->setPosition(kite::Vec2(11.0f * i, 0));
            holder->addChild(mark);
        }
        node->addChild(holder);
    } else if (remaining == 0) {
        if (kite::Sprite* mark = picture("cmm_limit_max.png")) {
            mark->setPosition(kite::Vec2(80, raised ? 95 : 91));
            node->addChild(mark);
        }
    }
}

// ---- the ask window -----------------------------------------------------------------

kite::Spawn* UtilFunc::askWindowOpening() {
    return kite::Spawn::create(kite::FadeIn::create(0.3f), kite::MoveTo::create(0.3f, kite::Vec2(18.5f, 130)),
                               kite::ScaleTo::create(0.3f, 1.0f), nullptr);
}

// The window scales about its lower left corner, so moving that corner to the screen's middle
// makes it shrink into the centre. It ends there at scale 0, which is also where a later
// askWindowOpening would start from.
kite::Spawn* UtilFunc::askWindowClosing() {
    return kite::Spawn::create(kite::FadeOut::create(0.3f), kite::MoveTo::create(0.3f, kite::Vec2(160, 240)),
                               kite::ScaleTo::create(0.3f, 0.0f), nullptr);
}

// Returns the window without a parent, at scale 0 and invisible. The caller adds it, makes it
// visible and runs askWindowOpening on it; without these steps nothing shows.
kite::Layer* UtilFunc::makeAskWindow(int tag, int menuTag, const char* title, const char* text, const char* label1,
                                      kite::Ref* target1, kite::SEL_MenuHandler selector1, const char* label2,
                                      kite::Ref* target2, kite::SEL_MenuHandler selector2) {
    kite::Layer* window = makeWindow(220, COMMON_WINDOW_FRAME_NORMAL);
    if (!window) return nullptr;
    window->setPosition(18.5f, 130);  // (160 - 141.5, 240 - 110)
    window->setScale(0);
    window->setVisible(false);
    window->setTag(tag);

    kite::Node* plate = OrderTableDisplay::createSprite("cmm_popuptitlebg.png");
    if (!plate) {
        // The title still shows without its plate picture.
        plate = kite::Node::create();
        if (plate) {
            // addCommonTitleLabel places the text from the plate's size, here at (100, 18). The
            // size and the centre anchor let the bare node take the picture's place at the same
            // position.
            plate->setContentSize(kite::Size(200, 30));
            plate->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
        }
    }
    if (plate) {
        addCommonTitleLabel(plate, title, "Arial", 12);
        plate->setPosition(141.5f, 199);
        window->addChild(plate);
    }
    if (kite::LabelTTF* body = kite::LabelTTF::create(text ? text : "", "Arial", 10, kite::Size(253, 70),
                                                      kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop)) {
        body->setColor(kite::Color3B::white());
        body->setPosition(141.5f, 140);
        window->addChild(body);
    }
    std::vector<kite::MenuItem*> items;
    kite::MenuItem* first = dialogButton(label1, target1, selector1);
    // A null second label means a dialog with one button, centred; with two, they stand at equal
    // distances either side of 141.5.
    kite::MenuItem* second = label2 ? dialogButton(label2, target2, selector2) : nullptr;
    if (first && second) {
        first->setPosition(84.333336f, 30);
        second->setPosition(198.66667f, 30);
        items = {first, second};
    } else if (first) {
        first->setPosition(141.5f, 30);
        items = {first};
    }
    MenuEx* menu = MenuEx::createWithArray(items);
    if (menu) {
        // At the window's origin, so the button positions above are window coordinates.
        menu->setPosition(0, 0);
        menu->setTag(menuTag);
        window->addChild(menu);
    }
    return window;
}

// ---- scene jumps --------------------------------------------------------------------

void UtilFunc::callWebView(const char* url, int menuType, bool flag) {
    if (!url) url = "";
    gameData* gd = gameData::getInstance();
    // Kept whole: a cut address could lose the session.
    std::string joined = url;
    if (isGameServerPage(url)) {
        // A query already present is extended: "news?id=3" gets "&_masquerade_session=" and "news"
        // gets "?_masquerade_session=", each followed by the session id.
        joined += std::strchr(url, '?') ? "&_masquerade_session=" : "?_masquerade_session=";
        joined += gd->sessionId;
    } else {
        Print_Msg(3, kSource, __LINE__, "web page outside the game server opened without the session");
    }
    // The address and its settings travel through the shared gameData, so they are stored before
    // the jump to the web page scene.
    gd->webViewUrl = joined;
    gd->webViewMenuType = menuType;
    gd->webViewFlag = flag;
    SceneRoutes::replaceDirect(SceneId::WebView);
}

void UtilFunc::callTutorialQuest() {
    // Set before the jump, so the flag is already in place when the quest scene starts.
    gameData::getInstance()->tutorialInProgress = true;
    SceneRoutes::replaceDirect(SceneId::QuestSelect);
}

/*
 * Turns a table of integer records into nodes on a layer, flipping each box from top-left design
 * coordinates into the engine's lower-left frame. addRect walks the table once, branches on the
 * kind, and gathers the tappable items for one shared menu. It also keeps the table pointer, which
 * hitTest and the getters read afterwards.
 */
#include "Widgets/RectTable.h"

#include <vector>

#include "Common/UtilFunc.h"
#include "Widgets/MenuItemImageEx.h"
#include "engine/kite.h"

namespace {

constexpr float kFrameHeight = 480;
constexpr int kZStart = 300, kBoxZDrop = 200;
const kite::Color4B kHitNormal{200, 200, 40, 255};
const kite::Color4B kHitPressed{100, 100, 40, 255};

kite::LayerColor* box(const kite::Color4B& colour, const RectTable::Record& r) {
    return kite::LayerColor::create(colour, static_cast<float>(r.w), static_cast<float>(r.h));
}

}  // namespace

bool RectTable::kindColour(int kind, kite::Color4B& colour) {
    switch (kind) {
        case 0: colour = kite::Color4B(128, 128, 196, 255); return true;
        case 1: colour = kite::Color4B(0, 0, 196, 255); return true;
        case 2: colour = kite::Color4B(160, 160, 160, 255); return true;
        case 3: colour = kite::Color4B(200, 200, 200, 255); return true;
        case 6: colour = kite::Color4B(0, 0, 0, 50); return true;
        case 7: colour = kite::Color4B(0, 0, 0, 255); return true;
    }
    return false;
}

kite::Vec2 RectTable::lowerLeft(const Record& r) {
    // A box with y 60 and height 40 gets its lower edge at 480 - 60 - 40 = 380.
    return kite::Vec2(static_cast<float>(r.x), kFrameHeight - r.y - r.h);
}

kite::Vec2 RectTable::centre(const Record& r) {
    // The halves are integer divisions, so a width of 25 adds 12. The record {240, 68, 60, 24} has
    // its centre at (270, 400).
    return kite::Vec2(static_cast<float>(r.x + r.w / 2), kFrameHeight - r.y - r.h / 2);
}

void RectTable::addRect(kite::Node* layer, const Record* records, int count, kite::Ref* target,
                        kite::SEL_MenuHandler selector) {
    // Stored before the layer is checked, so the getters and hitTest work even when there is no
    // layer to draw on.
    records_ = records;
    count_ = records ? count : 0;
    if (!layer || !records) return;
    std::vector<kite::MenuItem*> items;
    // Three records get z 303, 302 and 301, so an earlier box lies over a later one. Plain boxes
    // and texts drop to 103 and below, which keeps them under the menu while the table has fewer
    // than 100 records.
    int z = count + kZStart;
    for (int i = 0; i < count; ++i, --z) {
        const Record& r = records[i];
        kite::Color4B colour;
        if (isTappable(r.kind)) {
            // The transparent box keeps the record's place under its tag.
            if (kite::LayerColor* under = box(kite::Color4B(200, 200, 40, 255), r)) {
                under->setOpacity(0);
                under->setPosition(lowerLeft(r));
                layer->addChild(under, z, i);
            }
            kite::MenuItem* item = nullptr;
            if (r.kind == 9) {
                // Each state has its own node; pressed and disabled share the darker colour.
                kite::LayerColor* normal = box(kHitNormal, r);
                kite::LayerColor* pressed = box(kHitPressed, r);
                kite::LayerColor* disabled = box(kHitPressed, r);
                if (normal && pressed && disabled)
                    item = kite::MenuItemSprite::create(normal, pressed, disabled, target, selector);
            } else {
                MenuItemImageEx* image = MenuItemImageEx::create(kButtonImage, kButtonImage, target, selector);
                if (image) UtilFunc::setButtonSetting(image);
                item = image;
            }
            // A failed item leaves its transparent box in place, and the loop still lowers z for
            // the next record.
            if (!item) continue;
            item->setPosition(centre(r));
            // The tag is the record's index, so a callback that has the item can find its record.
            item->setTag(i);
            items.push_back(item);
        } else if (r.kind == 4 || r.kind == 5) {
            if (kite::LabelTTF* text = kite::LabelTTF::create("---", "Arial", r.kind == 4 ? 16 : 12)) {
                text->setPosition(centre(r));
                layer->addChild(text, z - kBoxZDrop, i);
            }
        } else if (kindColour(r.kind, colour)) {
            if (kite::LayerColor* plain = box(colour, r)) {
                plain->setPosition(lowerLeft(r));
                layer->addChild(plain, z - kBoxZDrop, i);
            }
        }
    }
    if (items.empty()) return;
    if (kite::Menu* menu = kite::Menu::createWithArray(items)) {
        // The items were placed in the layer's coordinates, so the menu must sit at the origin.
        menu->setPosition(kite::Vec2(0, 0));
        layer->addChild(menu, kMenuZ, kTagMenu);
    }
}

int RectTable::hitTest(const kite::Vec2& point) const {
    // Where tappable boxes overlap, the lowest index wins.
    for (int i = 0; i < count_; ++i) {
        const Record& r = records_[i];
        if (!isTappable(r.kind)) continue;
        const kite::Vec2 at = lowerLeft(r);
        if (kite::Rect(at.x, at.y, static_cast<float>(r.w), static_cast<float>(r.h)).containsPoint(point)) return i;
    }
    return -1;
}

/*
 * Lays out a card's name and sub-name as two text labels around the node's origin. Each
 * setCardInfo call throws away the old labels, measures new ones and places them by layout type
 * and the two alignments. The create() with a card and the card overload of setCardInfo both end
 * in the text version, which does the work.
 */
#include "Widgets/FairyNameLabel.h"

#include <cmath>
#include <string>

#include "Common/FairyCardInfo.h"
#include "engine/LabelTTF.h"

namespace {
std::string cut80(const char* s) {
    // A null text becomes an empty one, so the labels are still made.
    std::string t = s ? s : "";
    if (t.size() > 80) t.resize(80);
    return t;
}
// The bounding box takes in the node's scale, so a label shrunk by maxCheckLabel measures at its
// shrunk width.
float widthOf(const kite::Node* n) { return n->boundingBox().size.width; }
}  // namespace

FairyNameLabel* FairyNameLabel::create() {
    auto* l = new FairyNameLabel();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

FairyNameLabel* FairyNameLabel::create(const FairyCardInfo& card, int type, int fontSize, int vAlign, int hAlign) {
    FairyNameLabel* l = create();
    if (l) l->setCardInfo(card, type, fontSize, vAlign, hAlign);
    return l;
}

void FairyNameLabel::setCardInfo(const FairyCardInfo& card, int type, int fontSize, int vAlign, int hAlign) {
    setCardInfo(card.name, card.subName, type, fontSize, vAlign, hAlign);
}

void FairyNameLabel::maxCheckLabel(kite::Node* label, float maxWidth) {
    if (!label) return;
    float w = widthOf(label);
    // Shrinks but never enlarges: 160 wide with a maximum of 80 gives scale 0.5. The ratio
    // replaces the label's scale, so the label should arrive at scale 1. The test for zero comes
    // before the division.
    if (w > maxWidth && w > 0) label->setScale(maxWidth / w);
}

void FairyNameLabel::setCardInfo(const char* cName, const char* cSub, int type, int fontSize, int vAlign,
                                 int hAlign) {
    // Clearing all three tags lets the call be repeated on one node, also when the earlier layout
    // had a third child.
    removeChildByTag(0);
    removeChildByTag(1);
    removeChildByTag(2);
    type_ = type;
    fontSize_ = fontSize;
    vAlign_ = vAlign;
    hAlign_ = hAlign;
    const std::string name = cut80(cName), sub = cut80(cSub);
    const float F = static_cast<float>(fontSize);
    kite::LabelTTF* nameLabel = kite::LabelTTF::create(name.c_str(), "Arial", F);
    kite::LabelTTF* subLabel = kite::LabelTTF::create(sub.c_str(), "Arial", F);
    // The old labels are already gone here, so a failure leaves the node empty.
    if (!nameLabel || !subLabel) return;
    const float Nw = widthOf(nameLabel), Sw = widthOf(subLabel);
    kite::Node* smallSub = nullptr;

    switch (type) {
        case 0:
        case 2:
        case 5: {
            // Two stacked lines, the sub-name above the name. The vertical alignment moves the
            // pair past the origin: at size 14 the centres of sub-name and name are 7 and -7 when
            // centred, 21 and 7 for bottom, -7 and -21 for top.
            float subW = Sw;
            if (type == 5) {
                kite::LabelTTF* small = kite::LabelTTF::create(sub.c_str(), "Arial", 10);
                if (small) subW = widthOf(small);
                smallSub = small;
            }
            float sx = 0, nx = 0;
            // The labels are anchored at their centres, so half of each width is what brings their
            // right (2) or left (0) edges to x 0.
            if (hAlign == 2) {
                sx = -subW / 2;
                nx = -Nw / 2;
            } else if (hAlign == 0) {
                sx = subW / 2;
                nx = Nw / 2;
            }
            float subLine = type == 5 ? 10.0f : F;
            float sy, ny;
            if (vAlign == 2) {
                sy = subLine / 2 + F;
                ny = F / 2;
            } else if (vAlign == 0) {
                sy = -subLine / 2;
                ny = type == 5 ? -10 - F / 2 : -F - F / 2;
            } else {
                sy = subLine / 2;
                ny = -F / 2;
            }
            if (type == 5 && vAlign == 2) sy = 5 + F;
            if (type == 5 && vAlign != 0 && vAlign != 2) sy = 5;
            if (type == 5 && vAlign == 0) sy = -5;
            nameLabel->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
            subLabel->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
            nameLabel->setPosition(nx, ny);
            if (smallSub) {
                smallSub->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
                smallSub->setPosition(sx, sy);
                // The hidden label gets no position but is still added below, so its tag lets the
                // next call remove it.
                subLabel->setVisible(false);
            } else {
                subLabel->setPosition(sx, sy);
            }
            setContentSize(kite::Size(std::trunc(Sw + Nw), std::trunc(2 * F)));
            break;
        }
        case 3:
            // Both lines start at x 0 and straddle the origin; the alignments have no effect in
            // this layout.
            nameLabel->setAnchorPoint(kite::Vec2(0, 0.5f));
            subLabel->setAnchorPoint(kite::Vec2(0, 0.5f));
            subLabel->setPosition(0, F / 2);
            nameLabel->setPosition(0, -F / 2);
            setContentSize(kite::Size(std::trunc(Sw + Nw), std::trunc(2 * F)));
            break;
        case 4: {
            nameLabel->setAnchorPoint(kite::Vec2(0, 0));
            subLabel->setAnchorPoint(kite::Vec2(0, 0));
            // The name starts where the shrunk sub-name ends, so the width is read again after
            // this: a sub-name 100 wide is scaled by 0.8 and the name starts at 80.
            maxCheckLabel(subLabel, 80);
            float scaledSw = widthOf(subLabel);
            subLabel->setPosition(0, 2);
            nameLabel->setPosition(scaledSw, 2);
            setContentSize(kite::Size(std::trunc(Sw + Nw), std::trunc(F)));
            break;
        }
        default: {
            // One line, the sub-name followed by the name, also used for unknown types. With
            // widths 30 and 51 the two start at 0 and 30 (left), -40 and -10 (centre) or -81 and
            // -51 (right), kept to whole points.
            nameLabel->setAnchorPoint(kite::Vec2(0, 0.5f));
            subLabel->setAnchorPoint(kite::Vec2(0, 0.5f));
            int W = static_cast<int>(Sw + Nw);
            float sx, nx;
            if (hAlign == 2) {
                sx = static_cast<float>(-W);
                nx = std::trunc(-W + Sw);
            } else if (hAlign == 0) {
                sx = 0;
                nx = std::trunc(Sw);
            } else {
                sx = static_cast<float>(-(W / 2));
                nx = std::trunc(sx + Sw);
            }
            float y = 0;
            if (vAlign == 0) y = std::trunc(-F / 2);
            else if (vAlign == 2) y = std::trunc(F / 2);
            subLabel->setPosition(sx, y);
            nameLabel->setPosition(nx, y);
            setContentSize(kite::Size(static_cast<float>(W), std::trunc(F)));
            break;
        }
    }
    addChild(nameLabel, 0, 0);
    if (smallSub) {
        addChild(subLabel, 0, 2);
        addChild(smallSub, 0, 1);
    } else {
        addChild(subLabel, 0, 1);
    }
}

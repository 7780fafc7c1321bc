/*
 * Decides which limit-break marks a card earns and builds a node showing them with the rarity
 * name. marksOf works from plain numbers; create turns its answer into a label and sprites,
 * measures them, and places them by layout before attaching the marks. The name is made first
 * because the mark positions depend on its size.
 */
#include "Widgets/RarityLimitBreak.h"

#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"

RarityLimitBreak::Marks RarityLimitBreak::marksOf(int rarity, int limitBreaks, int maxLimitBreaks) {
    Marks m;
    m.name = UtilFunc::getCardRarityName(rarity);
    if (rarity < 3 || maxLimitBreaks < 1 || limitBreaks < 1) return m;
    // With a maximum of 4, two breaks give plus = 2, while four give max = true and leave plus at
    // 0.
    if (limitBreaks < maxLimitBreaks) m.plus = limitBreaks;
    else m.max = true;
    return m;
}

RarityLimitBreak::Marks RarityLimitBreak::marksOf(const FairyCardInfo& card) {
    return marksOf(card.rarity, card.limitBreakCount, card.maxLimitBreakCount);
}

kite::Node* RarityLimitBreak::create(const FairyCardInfo& card, const kite::Vec2& at, Layout layout) {
    kite::Node* holder = kite::Node::create();
    if (!holder) return nullptr;
    const Marks m = marksOf(card);
    kite::Node* name = nullptr;
    if (!m.name.empty() && OrderTableDisplay::imageExists(kFont)) name = kite::LabelBMFont::create(m.name.c_str(), kFont);
    if (name) {
        name->setPosition(at);
        holder->addChild(name, 0, kTagName);
    }
    std::vector<kite::Sprite*> marks;
    for (int i = 0; i < (m.max ? 1 : m.plus); ++i)
        if (kite::Sprite* s = OrderTableDisplay::createSprite(m.max ? kMaxPicture : kPlusPicture)) marks.push_back(s);
    // Without marks the name stays centred at the given point; the return also guards the front()
    // calls below.
    if (marks.empty()) return holder;
    const float nameW = name ? name->getContentSize().width : 0;
    const float nameH = name ? name->getContentSize().height : 0;
    const float markW = marks.front()->getContentSize().width;
    const float markH = marks.front()->getContentSize().height;
    if (layout == LAYOUT_STACKED) {
        // For at.y 100, a name 20 high and marks 12 high, y is 108 and markY is 91.
        const float y = at.y + (nameH + markH) / 4;
        if (name) name->setPositionY(y);
        const float markY = y - nameH + 3;
        if (m.max) {
            marks.front()->setPosition(kite::Vec2(at.x + kMaxShift, markY));
        } else {
            // Three marks 10 wide around x 233 start at 218, 228 and 238.
            const float x0 = at.x - markW * static_cast<float>(marks.size()) / 2;
            for (size_t i = 0; i < marks.size(); ++i) {
                marks[i]->setAnchorPoint(kite::Vec2(0, 0.5f));
                marks[i]->setPosition(kite::Vec2(x0 + markW * static_cast<float>(i), markY));
            }
        }
    } else {
        // A name 40 wide with two marks of 10 around x 100 gives total 60 and left 70: the name is
        // centred on 90 and the marks start at 110 and 120.
        const float total = nameW + markW * static_cast<float>(marks.size());
        const float left = at.x - total / 2;
        if (name) name->setPositionX(left + nameW / 2);
        for (size_t i = 0; i < marks.size(); ++i) {
            marks[i]->setAnchorPoint(kite::Vec2(0, 0.5f));
            marks[i]->setPosition(kite::Vec2(left + nameW + markW * static_cast<float>(i), at.y));
        }
    }
    for (size_t i = 0; i < marks.size(); ++i) holder->addChild(marks[i], 1, kTagMark + static_cast<int>(i));
    return holder;
}

// A card's rarity name with its limit-break marks: the name in the bitmap
// font "fontRarity.fnt" and, for a card of rarity 3 or more that can break
// its limit (maximum 1 or more) and has broken it at least once, one
// "cmm_limit_plus.png" per break, or one "cmm_limit_max.png" once every
// break is done. The deck views and the reinforce panels show it.
//
//   RarityLimitBreak::Marks m = RarityLimitBreak::marksOf(card);   // the decision alone
//   kite::Node* r = RarityLimitBreak::create(card, kite::Vec2(233, 100), RarityLimitBreak::LAYOUT_STACKED);
//   box->addChild(r, 0, 1025);
//
// Layouts, both placing the name at `at` first:
// - LAYOUT_STACKED (my page's deck view): the plus marks (anchor (0, 0.5))
//   side by side starting half their total width left of the name's x, or
//   the max mark 2 points right of the name; with marks the name rises to
//   y = at.y + (name height + mark height) / 4 and the marks sit at that y
//   - name height + 3.
// - LAYOUT_ROW (the reinforce panels): name and marks in one row, the
//   group centred on at.x.
// Children of the node: tag kTagName the name, kTagMark + i the marks. A
// picture or font that is missing leaves its part out. The rarity names
// are UtilFunc::getCardRarityName's. Autoreleased. Game thread only.
#pragma once
#include <string>

#include "engine/Types.h"

class FairyCardInfo;
namespace kite {
class Node;
}

class RarityLimitBreak {
public:
    enum Layout { LAYOUT_STACKED = 0, LAYOUT_ROW = 1 };
    static constexpr int kTagName = 0;
    static constexpr int kTagMark = 1;  // + i
    static constexpr float kMaxShift = 2;
    static constexpr const char* kFont = "fontRarity.fnt";
    static constexpr const char* kPlusPicture = "cmm_limit_plus.png";
    static constexpr const char* kMaxPicture = "cmm_limit_max.png";

    struct Marks {
        std::string name;  // "" for rarity 0 and values outside 1 to 10
        int plus = 0;      // plus marks
        bool max = false;  // the max mark instead
        bool any() const { return plus > 0 || max; }
    };
    static Marks marksOf(const FairyCardInfo& card);
    static Marks marksOf(int rarity, int limitBreaks, int maxLimitBreaks);

    // A node at (0, 0) holding the name and the marks.
    static kite::Node* create(const FairyCardInfo& card, const kite::Vec2& at, Layout layout);
};

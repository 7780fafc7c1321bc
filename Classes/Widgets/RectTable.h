// A screen of boxes built from a table of integer records {x, y, w, h,
// kind} in the 320 x 480 design frame (origin top left): colour boxes,
// "---" placeholder texts and tappable boxes. The room's trophy list lays
// itself out with one.
//
//   static const RectTable::Record kRows[] = {{10, 60, 300, 40, 0}, {20, 70, 80, 20, 4}, {240, 68, 60, 24, 9}};
//   RectTable table;
//   table.addRect(layer, kRows, 3, this, menu_selector(MyLayer::onBox));   // the tappable boxes call back
//   int x = table.getX(2);
//
// Kinds: 0-3, 6, 7 colour boxes (kindColour), 4 and 5 a "---" in Arial 16
// and 12, 9 a tappable box of three colour boxes, 10 a tappable
// "gl_btn_menu.jpg"; any other kind draws nothing. Record i's node has tag
// i; z starts at count + 300 and falls by one per record (texts and boxes
// 200 lower); the tappable items go in one menu tagged 10000 at z 200.
// hitTest answers which tappable record a point (engine frame) falls in.
//
// The records are not copied: the array must outlive the table's getters.
// Game thread only.
#pragma once
#include <cstdint>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace kite {
class Node;
}

class RectTable {
public:
    struct Record {
        int32_t x, y, w, h, kind;
    };
    static constexpr int kTagMenu = 10000;
    static constexpr int kMenuZ = 200;
    static constexpr const char* kButtonImage = "gl_btn_menu.jpg";

    // The plain box kinds' colour; false for the other kinds.
    static bool kindColour(int kind, kite::Color4B& colour);
    static bool isTappable(int kind) { return kind == 9 || kind == 10; }
    // Lower left corner and centre of a record's box in the engine frame.
    static kite::Vec2 lowerLeft(const Record& r);
    static kite::Vec2 centre(const Record& r);

    void addRect(kite::Node* layer, const Record* records, int count, kite::Ref* target = nullptr,
                 kite::SEL_MenuHandler selector = nullptr);
    int getX(int i) const { return valid(i) ? records_[i].x : 0; }
    int getY(int i) const { return valid(i) ? records_[i].y : 0; }
    int getW(int i) const { return valid(i) ? records_[i].w : 0; }
    int getH(int i) const { return valid(i) ? records_[i].h : 0; }
    // The first tappable record whose box holds the point, or -1.
    int hitTest(const kite::Vec2& point) const;

private:
    bool valid(int i) const { return records_ && i >= 0 && i < count_; }
    const Record* records_ = nullptr;
    int count_ = 0;
};

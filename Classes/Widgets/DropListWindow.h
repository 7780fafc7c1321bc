// The window listing what a stage has given so far: its title, the total
// experience and points, the background stack, the close button under the
// frame, one row a drop in a vertical list (the first drop on top) and the
// list's scroll bar. The quest map and the battle's continue open it, each
// with its own list placement and row texts (the Layout).
//
//   DropListWindow::Layout l;                       // the quest map's placement
//   l.cardText = "カード"; l.nameBytes = 255; l.logPath = kSourcePath;
//   kite::Layer* frame = DropListWindow::create(quest, l, this,
//                                               menu_selector(MyScene::close), kTagBar);
//   addChild(frame, 6, kTagList);
//   for (int i = 0; i < DropListWindow::rows(quest); ++i)
//       DropListWindow::addRow(frame, quest.cards[i], DropListWindow::rows(quest) - 1 - i, l);
//
// Tree of the frame (a common window 364 high, `UtilFunc::makeWindow`), in
// order: "droplist_title.png" (141.5, 341), "cmm_decoline.png" (141.5, 269),
// "droplist_getbg.png" (141.5, 301) holding the two totals ("font30.png"
// atlas, 14 x 14 from '*', yellow, right-aligned at its width - 20, y 33 and
// 13), "droplist_bgfloor/middle/roof.png" stacked up from (136.5, 13), the
// close button's menu, the list (z 1, a ScrollView of the layout's size
// and place, content 263 x rows * 42, offset showing its top) and the bar
// (z 2, the bar tag). Row r: a 218 x 40 node tagged r at (0, r * 42) in the
// list's container: the icon at (30, 20), the text label, and
// "droplistline.png" at (135, 0).
//
// Row text: "Fairy" and "Oval" drops show the layout's texts and the gold
// (rarity above 2) or silver card icon; any other drop the item's own
// picture (its entryValue1's, at half size) and its name, cut on a
// character boundary at nameBytes (0: whole). Pictures that cannot be made
// are left out, logged "Create sprite error" when the layout names a
// source path. The close button plays no widget sound: its handler plays
// the cancel itself.
//
// The frame is autoreleased and owned by the parent it is added to; a
// layout is read only during the call it is passed to (give addRow the one
// create had). Game thread only.
#pragma once
#include <cstddef>
#include <string>

#include "Common/gameData.h"
#include "engine/Types.h"
#include "engine/Ref.h"

namespace kite {
class Layer;
class Node;
}  // namespace kite
class ScrollView;

class DropListWindow {
public:
    static constexpr int kFrameHeight = 364;
    static constexpr float kRowPitch = 42;

    struct Layout {
        kite::Vec2 listAt{25, 45};
        kite::Size listView{218, 214};
        kite::Vec2 barAt{257, 42};
        int barLength = 214;
        kite::Vec2 textAt{160, 9};
        kite::Size textBox{200, 15};
        std::string cardText;  // the "Fairy" row's text
        std::string ovalText;  // the "Oval" row's text
        std::size_t nameBytes = 0;  // 0: an item's name whole
        const char* logPath = nullptr;  // null: missing pictures are not logged
    };

    // The frame at the origin, its list empty. Null when the frame cannot be made.
    static kite::Layer* create(const QuestInfo_& quest, const Layout& layout, kite::Ref* target,
                               kite::SEL_MenuHandler close, int barTag);
    // The drops listed: the record's count within 0 .. its capacity.
    static int rows(const QuestInfo_& quest);
    // One drop's row; nothing when the frame holds no list.
    static void addRow(kite::Node* frame, const QuestInfo_::Card& drop, int row, const Layout& layout);
    // The frame's list, null when none.
    static ScrollView* listOf(const kite::Node* frame);
    // text cut to at most maxBytes without splitting a UTF-8 character.
    static std::string cutName(const std::string& text, std::size_t maxBytes);
};

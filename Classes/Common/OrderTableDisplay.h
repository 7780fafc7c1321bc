// The display side of a screen's layout table: engine sprites for its rows,
// put on a layer (or a scene node) with the row's place, z order and tag.
//
//   OrderTable table;
//   table.Load_IniFile("mypage.ini");
//   OrderTableDisplay::Display(table, layer);              // every row with a Type, visibility from Disp
//   OrderTableDisplay::Display_ByType(table, layer, 3);    // rows of one kind, all visible
//   OrderTableDisplay::Display_ByIndex(table, layer, 4);   // one row, only when its image exists
//
// A row is placed at (x + w/2, 480 - y - h/2) with z order 200 - Prio and
// tag Tag. Display and Display_ByType stand an invisible "cmm_mks_tk.png"
// (opacity 0) in for a row whose image is not there, so the screen can
// still find the row's node by tag and fill it later. Image names come from
// downloaded files, so only plain file names are ever opened.
//
// Nodes are autoreleased and owned by the layer they are added to. Game
// thread only.
#pragma once
#include "Common/OrderTable.h"
#include "engine/Types.h"

namespace kite {
class Node;
class Sprite;
}  // namespace kite

class OrderTableDisplay {
public:
    static constexpr const char* kPlaceholderImage = "cmm_mks_tk.png";

    static void Display(const OrderTable& table, kite::Node* layer);
    static void Display_ByType(const OrderTable& table, kite::Node* layer, int type);
    static void Display_ByIndex(const OrderTable& table, kite::Node* layer, int row);
    // Places one sprite from explicit values as Display_ByIndex places a
    // row: centre from the top-left box, z 200 - prio, tag; disp, type and
    // a are not used. Nothing when the image is not there.
    static void Add_OtData(kite::Node* layer, const char* file, int tag, int prio, const kite::Point& point,
                           const kite::Size& size, bool disp, int type, float a);

    // The image is there (cache, working folder or packaged assets) and its
    // name is a plain file name.
    static bool imageExists(const char* name);
    // An engine sprite of a plain file name; null for any other name or a
    // picture that cannot be made.
    static kite::Sprite* createSprite(const char* name);
};

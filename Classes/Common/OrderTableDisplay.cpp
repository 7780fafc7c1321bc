#include "Common/OrderTableDisplay.h"

#include "Common/PrintMsg.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Common/OrderTable");

// A row's sprite, or the invisible stand-in when its image is missing and
// a stand-in is wanted; null after one diagnostic when neither can be made.
kite::Sprite* rowSprite(const char* name, bool placeholder) {
    kite::Sprite* s = nullptr;
    if (OrderTableDisplay::imageExists(name)) {
        s = OrderTableDisplay::createSprite(name);
    } else if (placeholder) {
        s = OrderTableDisplay::createSprite(OrderTableDisplay::kPlaceholderImage);
        if (s) s->setOpacity(0);
    }
    if (!s) Print_Msg(2, kSource, __LINE__, "Create sprite error");
    return s;
}

// Neither pointer is tested here; the callers return or skip the row before this when the layer or
// the sprite is null.
void place(kite::Node* layer, kite::Sprite* s, const kite::Point& at, int prio, int tag) {
    s->setPosition(at);
    layer->addChild(s, OrderTable::zOrderOf(prio), tag);
}

void displayRows(const OrderTable& table, kite::Node* layer, bool byType, int type) {
    if (!layer) return;
    // Walks the whole array instead of stopping at NumData; in the plain mode the zeroed slots
    // drop out because their Type is 0.
    for (int i = 0; i < OrderTable::MAX_ORDER; ++i) {
        const OT_INFO& row = table.Data[i];
        if (byType ? row.Type != type : row.Type == 0) continue;
        kite::Sprite* s = rowSprite(row.Filename, true);
        // A row whose sprite cannot be made is skipped, and the rows after it are still shown.
        if (!s) continue;
        place(layer, s, table.Get_Position(i), row.Prio, row.Tag);
        if (!byType) s->setVisible(row.Disp);
    }
}

}  // namespace

bool OrderTableDisplay::imageExists(const char* name) {
    // The name is tested before the engine sees it, so a name with a path in it never reaches the
    // file lookup.
    if (!zephraBase::IO::PlainFileName::isPlain(name)) return false;
    return kite::FileUtils::getInstance()->isFileExist(name);
}

kite::Sprite* OrderTableDisplay::createSprite(const char* name) {
    // Tested again because this is public and can be called without imageExists.
    if (!zephraBase::IO::PlainFileName::isPlain(name)) return nullptr;
    return kite::Sprite::create(name);
}

void OrderTableDisplay::Display(const OrderTable& table, kite::Node* layer) { displayRows(table, layer, false, 0); }

void OrderTableDisplay::Display_ByType(const OrderTable& table, kite::Node* layer, int type) {
    displayRows(table, layer, true, type);
}

void OrderTableDisplay::Display_ByIndex(const OrderTable& table, kite::Node* layer, int row) {
    // Bounded by the loaded count, so asking for a slot that was never filled is logged as an
    // error.
    if (row < 0 || row >= table.NumData) {
        Print_Msg(2, kSource, __LINE__, "Display_ByIndex index = %d error", row);
        return;
    }
    if (!layer) return;
    const OT_INFO& info = table.Data[row];
    if (!imageExists(info.Filename)) return;
    kite::Sprite* s = rowSprite(info.Filename, false);
    if (!s) return;
    place(layer, s, table.Get_Position(row), info.Prio, info.Tag);
}

// The point is the box's top-left corner in the design frame, not its centre; positionOf converts
// it with the size.
void OrderTableDisplay::Add_OtData(kite::Node* layer, const char* file, int tag, int prio, const kite::Point& point,
                                   const kite::Size& size, bool, int, float) {
    if (!layer || !imageExists(file)) return;
    kite::Sprite* s = rowSprite(file, false);
    if (!s) return;
    place(layer, s, OrderTable::positionOf(point.x, point.y, size.width, size.height), prio, tag);
}

// These OrderTable members are defined here so that OrderTable.cpp needs no sprite or node
// headers.
void OrderTable::Display(kite::Node* layer) const { OrderTableDisplay::Display(*this, layer); }
void OrderTable::Display_ByType(kite::Node* layer, int type) const { OrderTableDisplay::Display_ByType(*this, layer, type); }
void OrderTable::Display_ByIndex(kite::Node* layer, int row) const {
    OrderTableDisplay::Display_ByIndex(*this, layer, row);
}
void OrderTable::Add_OtData(kite::Node* layer, const char* file, int tag, int prio, const kite::Point& point,
                            const kite::Size& size, bool disp, int type, float a) {
    OrderTableDisplay::Add_OtData(layer, file, tag, prio, point, size, disp, type, a);
}

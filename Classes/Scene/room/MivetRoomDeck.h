// The character room's deck with its rules: the card strip filtered by
// element tabs (all, power, technique, speed) and sorted with the shared
// sort window, the scroll arrows, one card per character (a card whose
// character sits in a slot is greyed with message 1168 and cannot be
// picked up; a card in a slot leaves the strip) and the decide button
// (enabled while a slot holds a card). Its layout boxes come from
// "bath_main.ini": 1 and 2 the arrows, 14 to 17 the tab highlights, 22
// the sort button.
//
//   class JobDeck : public mivetRoom::MivetRoomDeck { ... };   // makes the slots and the decide button
//   deck->createUI();                   // then the subclass's slots; updateList(0, 0) ran
//   deck->updateList(2, 0);             // the technique tab, sort order 0
//
// Changing the tab resets the sort to order 0; the sort button's label is
// left as it was (only a choice in the sort window sets it).
//
// Ownership: nodes belong to the tree; the decide button is the
// subclass's node. Game thread only.
#pragma once
#include "Common/OrderTable.h"
#include "Scene/room/CardDragLayer.h"

namespace kite {
class MenuItem;
}
class SortWindow;

namespace mivetRoom {

class MivetRoomDeck : public CardDragLayer {
public:
    static constexpr const char* kLayout = "bath_main.ini";
    static constexpr int kRowArrowStart = 1;  // shown while the strip is scrolled away from its start
    static constexpr int kRowArrowEnd = 2;    // shown while the strip is not at its end
    static constexpr int kRowTabFirst = 14;
    static constexpr int kRowSort = 22;
    static constexpr int kTagSortLabel = 3000;
    static constexpr int kTagTabMenu = 4;
    static constexpr int kTagSortDim = 10001;
    static constexpr int kTagSortWindow = 10000;
    static constexpr int kSeTab = 4;
    static constexpr int kMessageSameCharacter = 1168;
    static constexpr float kArrowInterval = 0.03f;

    MivetRoomDeck() = default;

    bool changeFromListToDeck(int slot, int entry) override;
    void updateList(int tab, int sort) override;
    void selectCheck() override;
    void checkDeciedButton() override;
    virtual void setTouchEnabled(bool on) override;
    virtual void setListCard(int entry, int value);
    virtual void setCardInfo(kite::MenuItemSprite* image, int entry);

    void createUI();
    // Every 0.03 s: the open sort window's bar, the arrows.
    void updateDeck(float dt);
    void onTab(kite::Ref* sender);
    void openSortWindow(kite::Ref* sender);
    void onSrotSelect(kite::Ref* sender);

    int getTab() const { return tab_; }
    kite::MenuItem* getDecideButton() const { return decide_; }
    SortWindow* getSortWindow() const;

protected:
    kite::MenuItem* decide_ = nullptr;  // assigned by the subclass
    kite::Node* arrowStart_ = nullptr;
    kite::Node* arrowEnd_ = nullptr;
    int tab_ = 0;
    OrderTable table_;
};

}  // namespace mivetRoom

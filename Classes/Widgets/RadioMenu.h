// A tab menu that keeps one item selected: the selection moves only by a
// tap that starts and ends on the same other item, or by setSelected.
//
//   auto* tabs = RadioMenu::create(tab0, tab1, tab2, nullptr);   // tags 0..n-1 given by the caller
//   tabs->setSelected(0);
//   int now = tabs->getSelected();
//
// A tap on the selected tab takes no touch and fires nothing. setSelected
// does not unhighlight the old selection (callers call setUnselected).
// Game thread only, inside the engine's touch dispatch.
#pragma once
#include "engine/Menu.h"

class RadioMenu : public kite::Menu {
public:
    static RadioMenu* create();
    // A null-terminated list of items.
    static RadioMenu* create(kite::MenuItem* item, ...);
    static RadioMenu* createWithArray(const std::vector<kite::MenuItem*>& items);
    ~RadioMenu() override = default;

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;

    // Highlights the child with that tag and makes it the selection; a
    // missing tag changes nothing.
    void setSelected(int tag);
    // Unhighlights the child with that tag and empties the selection.
    void setUnselected(int tag);
    // Highlights the selection again (after a popup disturbed it).
    void selectedRestore();
    // The tag 0..n-1 whose child is the selection; 0 when none matches.
    int getSelected() const;

protected:
    void childDestroyed(kite::Node* child) override;
    kite::MenuItem* prevSelected_ = nullptr;  // the selection before the current touch; null outside a touch
};

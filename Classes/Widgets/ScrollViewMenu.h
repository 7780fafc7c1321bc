// A scroll list of tappable entries: the list itself decides whether a
// touch is a tap on an entry or a scroll, so the entries' own menus never
// take touches.
//
//   ScrollViewMenu::SpriteSetting rows[] = {{"row_a.png"}, {"row_b.png"}, {"row_c.png"}};
//   ScrollViewMenu* list = ScrollViewMenu::create(rows, kite::Vec2(141, 330), kite::Vec2(0, -50), 3,
//                                                 kite::Size(283, 370));
//   list->setDirection(kite::kScrollViewDirectionVertical);
//   list->setContentSize(kite::Size(283, 370));
//   list->setTappedCallback(this, callfunc_selector(MyScene::onRow));
//   layer->addChild(list);
//   void MyScene::onRow() { int row = list->getSelectedID(); ... }
//
// Entry tree: the container holds, for entry i, an engine menu tagged i at
// (0, 0) with its touch switched off, holding one item tagged 0 whose
// normal picture is the row's picture and whose pressed picture is the
// same picture tinted (166, 166, 166). Entries are found by consecutive
// tags from 0 and every loop over them stops at the first missing tag, so
// an entry whose picture failed leaves a gap that hides the entries after
// it from taps and highlights (kept as the lists have always behaved).
//
// Touches: a press highlights the first enabled entry under the finger; the
// list does not scroll while that press stays inside the tap zone
// (ScrollView::isTap); leaving the zone drops the press and scrolls; a lift
// with a press still held activates the entry under the lift point (not
// necessarily the one pressed), makes it the selected id and then runs the
// tapped callback. A touch the view refuses (outside it, hidden) leaves
// nothing highlighted. Entries play no sound of their own.
//
// Autoreleased, owned by its parent; the callback target is not retained.
// Game thread only, inside the engine's touch dispatch.
#pragma once
#include <string>
#include <vector>

#include "Widgets/ScrollView.h"
#include "engine/Types.h"

namespace kite {
class Menu;
class MenuItem;
}  // namespace kite

class ScrollViewMenu : public ScrollView {
public:
    struct SpriteSetting {
        std::string fileName;
    };
    struct SpriteSetting2 {
        std::string fileName;
        kite::Vec2 step;   // added to the position after this entry is placed
        int resType = 0;   // ResourceManager type both pictures load through
    };
    struct TextSetting {
        std::string text;
        std::string fontName;
        kite::Color3B colour;
        float fontSize = 12;
        kite::Ref* target = nullptr;
        kite::SEL_MenuHandler selector = nullptr;
    };
    // The per-entry test run by checkCollision; true stops the walk.
    typedef bool (ScrollViewMenu::*Action)(int index);

    // ---- factories (null on failure)
    // The view at (0, 0), anchor (0, 0), content offset (0, 0).
    static ScrollViewMenu* create(kite::Node* container, const kite::Size& viewSize);
    // Entry i at start + i x step; pictures as engine sprites.
    static ScrollViewMenu* create(const SpriteSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                  int count, const kite::Size& viewSize);
    // Entry i at start plus the steps of the entries placed before it;
    // pictures through the resource manager (downloaded when missing).
    static ScrollViewMenu* create(const SpriteSetting2* rows, const kite::Vec2& start, int count,
                                  const kite::Size& viewSize);
    // Label items (the record's font, size and colour, its target when set).
    static ScrollViewMenu* create(const TextSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                  int count, const kite::Size& viewSize);

    // ---- entries
    kite::Node* getLayer() const { return getContainer(); }
    kite::Menu* getMenu(int i) const;
    kite::MenuItem* getItem(int i) const;
    // Item box moved by the positions of its menu, the container, the view
    // and the view's parent (sums; scale ignored); empty without a parent
    // or without the entry.
    kite::Rect getItemRect(int i) const;
    // Item position plus its menu's, the container's and the view's; (0, 0)
    // without the entry.
    kite::Vec2 getItemPos(int i) const;
    static kite::Vec2 calcSpritePos(int i, const kite::Vec2& start, const kite::Vec2& step);

    int getSelectedID() const { return m_selectedID; }
    int getPressedIndex() const { return m_pressedIndex; }
    void setTappedCallback(kite::Ref* target, kite::SEL_CallFunc selector);

    // Every entry except the pressed one / every entry / entry i.
    void unselected();
    void allUnselected();
    void unselectedSub(int i);

    // For i = 0, 1, ... while entry i exists: enabled entries whose rect
    // holds the point get action(i), until one returns true.
    virtual void checkCollision(const kite::Vec2& point, Action action);
    // Highlights a visible entry and presses it.
    virtual bool touchBeganAction(int index);
    // Activates a visible entry of a visible list, then the tapped callback.
    virtual bool touchEndedAction(int index);

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;

protected:
    // The engine init with the view size and the container, then the view
    // at (0, 0), anchor (0, 0), content offset (0, 0).
    bool initMenu(kite::Node* container, const kite::Size& viewSize);
    // Containers of the three record kinds (a new engine layer each; null
    // when it cannot be made).
    static kite::Node* buildContainer(const SpriteSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                      int count);
    static kite::Node* buildContainer(const SpriteSetting2* rows, const kite::Vec2& start, int count);
    static kite::Node* buildContainer(const TextSetting* rows, const kite::Vec2& start, const kite::Vec2& step,
                                      int count);
    // One entry: a one-item menu tagged i holding the item tagged 0 at `at`.
    static void addEntry(kite::Node* container, kite::MenuItem* item, const kite::Vec2& at, int i);
    // The entries' menus by consecutive tags from 0, up to the first
    // missing one, in one pass over the container (a lookup by tag per
    // entry would make every loop quadratic in a long list).
    std::vector<kite::Menu*> entryMenus() const;
    // getItemRect of an entry already found.
    kite::Rect itemRect(kite::Menu* menu, kite::MenuItem* item) const;

    kite::Vec2 m_touchStart{0, 0};
    kite::Vec2 m_touchNow{0, 0};
    kite::Vec2 m_touchEnd{0, 0};
    bool m_isMoving = false;
    int m_pressedIndex = -1;
    int m_selectedID = -1;
    kite::Ref* m_pTappedTarget = nullptr;
    kite::SEL_CallFunc m_pfnTappedSelector = nullptr;
};

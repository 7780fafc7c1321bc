// The sort window on a test scene: its row geometry as a rule, the sort
// form's rows, bar and slide, the caller's form, and what a tap on a row or
// on the close button leaves as the selection.
#include <gtest/gtest.h>

#include "Common/UtilFunc.h"
#include "KitTestBase.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SortWindow.h"
#include "engine/kite.h"

using namespace kite;
using kit_test::Calls;

namespace {

class SortWindowTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        scene = runScene();
    }
    SortWindow* shown(SortWindow* w) {
        scene->addChild(w, 500, 2);
        w->rootIn();
        testing_support::frames(20);  // the 0.2 s slide
        return w;
    }
    static Vec2 worldOf(Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    static std::string rowText(ScrollViewMenu* list, int i) {
        auto* item = dynamic_cast<MenuItemSprite*>(list->getItem(i));
        Node* image = item ? item->getNormalImage() : nullptr;
        auto* label = image && !image->getChildren().empty() ? dynamic_cast<LabelTTF*>(image->getChildren().at(0))
                                                             : nullptr;
        return label ? label->getString() : "<none>";
    }
    kit_test::KitScene* scene = nullptr;
};

}  // namespace

TEST(SortWindowRules, RowOffsetsOfBothForms) {
    struct Case {
        int i, count;
        bool sortForm;
        float y;
    };
    const Case cases[] = {
        {0, 13, true, 630}, {12, 13, true, 30}, {0, 3, false, 120}, {1, 3, false, 70}, {2, 3, false, 20},
        {0, 1, false, 20},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SortWindow::rowY(c.i, c.count, c.sortForm), c.y) << c.i << "/" << c.count;
    EXPECT_FLOAT_EQ(SortWindow::contentHeight(13), 670);
    EXPECT_FLOAT_EQ(SortWindow::contentHeight(3), 170);
}

TEST_F(SortWindowTest, TheSortFormOpensOnOrderZeroAndARowTapIsTheSelection) {
    Calls calls;
    SortWindow* w = SortWindow::create();
    w->createUI(&calls, menu_selector(Calls::item));
    sounds.clear();
    shown(w);
    EXPECT_EQ(sounds, std::vector<int>{SortWindow::kSlideInSE});
    EXPECT_EQ(w->getPosition(), Vec2(18.5f, 0));
    ScrollViewMenu* list = w->getScrollViewMenu();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(w->getScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(list->getContentSize().height, 670);
    EXPECT_EQ(rowText(list, 0), UtilFunc::getSortText(0));
    EXPECT_EQ(rowText(list, 12), UtilFunc::getSortText(12));
    // The first row at the top of the view: inside it, near its upper edge.
    const Rect view = list->getViewRect();
    const Vec2 first = worldOf(list->getItem(0));
    EXPECT_TRUE(view.containsPoint(first));
    EXPECT_GT(first.y, view.maxY() - 50);
    EXPECT_EQ(w->getSelectedID(), -1);

    const Vec2 second = worldOf(list->getItem(1));
    tap(second);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.last, list->getItem(1));
    EXPECT_EQ(w->getSelectedID(), 1);
    EXPECT_EQ(sounds.size(), 1u);  // rows make no sound of their own

    w->rootOut();
    testing_support::frames(20);
    EXPECT_EQ(w->getPosition(), Vec2(800, 0));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->getSelectedID(), 1);  // survives hiding
    tap(second);                       // the list takes no touch while out
    EXPECT_EQ(calls.count, 1);
}

TEST_F(SortWindowTest, TheCloseButtonBeforeAnyRowLeavesNoSelection) {
    Calls calls;
    const char* texts[] = {"全部", "稀有", "普通"};
    SortWindow* w = SortWindow::create();
    w->createUI(&calls, menu_selector(Calls::item), texts, 3);
    shown(w);
    ScrollViewMenu* list = w->getScrollViewMenu();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(w->getScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(list->getContentSize().height, 170);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list->getItem(i)->getPosition().y, SortWindow::rowY(i, 3, false));
        EXPECT_EQ(rowText(list, i), texts[i]);
    }
    EXPECT_EQ(list->getItem(3), nullptr);

    // The close button sits centred on the frame's lower edge.
    Node* frame = w->getChildByTag(SortWindow::kTagFrame);
    tap(frame->convertToWorldSpace(Vec2(283 / 2.0f, -10)));
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(w->getSelectedID(), -1);
    w->update();  // no bar: nothing to move
}

TEST_F(SortWindowTest, TheBarFollowsTheList) {
    SortWindow* w = SortWindow::create();
    w->createUI(nullptr, nullptr);
    shown(w);
    ScrollViewMenu* list = w->getScrollViewMenu();
    ScrollBar* bar = w->getScrollBar();
    ASSERT_NE(bar, nullptr);
    Node* slider = bar->getTrack() ? bar->getTrack()->getChildByTag(0) : nullptr;
    ASSERT_NE(slider, nullptr);
    w->update();
    const float top = slider->getPosition().y;
    list->setContentOffset(Vec2(0, 0));  // the bottom in view
    w->update();
    EXPECT_LT(slider->getPosition().y, top);
}

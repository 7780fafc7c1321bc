// The quest map's dialogs on stage 100103: MENU, the retire confirmation,
// the error dialog of a refused stage, what finishing leaves of them, and
// the touches they hold.
#include <functional>

#include "QuestKit.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "engine/LabelTTF.h"
#include "Widgets/ScrollView.h"
#include "engine/Layer.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"

namespace {

using mivet::SceneQuest;

// Shared ground for the dialog tests. MENU, the confirmation and the error dialog carry the same
// tag, so the helpers look the dialog up afresh on each call instead of keeping a pointer: after a
// close or a change of dialog, an old pointer would no longer name what is on the map.
class QuestMenus : public quest_test::QuestTest {
protected:
    void openIdle() {
        prepare(100103);
        open();
        // A failed assertion here ends this helper alone, not the test that called it.
        ASSERT_TRUE(untilIdle());
    }
    // Null while no dialog is up. It yields one node even if several share the tag, which is why
    // dialogs() counts them separately.
    kite::Node* dialog() const { return map->getChildByTag(SceneQuest::kTagDialog); }
    int dialogs() const {
        int n = 0;
        for (kite::Node* c : map->getChildren())
            if (c && c->getTag() == SceneQuest::kTagDialog) ++n;
        return n;
    }
    // Every label's text under a node, in tree order.
    static void texts(const kite::Node* node, std::vector<std::string>& out) {
        // Parent before children, depth first. It appends to the list without clearing it, so the
        // caller starts with an empty one.
        if (auto* l = dynamic_cast<const kite::LabelTTF*>(node)) out.push_back(l->getString());
        for (kite::Node* c : node->getChildren())
            if (c) texts(c, out);
    }
    std::vector<std::string> dialogTexts() const {
        std::vector<std::string> out;
        if (dialog()) texts(dialog(), out);
        return out;
    }
    static bool has(const std::vector<std::string>& all, const std::string& s) {
        // Matches a whole label, not a part of one.
        return std::find(all.begin(), all.end(), s) != all.end();
    }
    bool headerTakesTouches() const {
        auto* header = dynamic_cast<kite::Layer*>(map->getChildByTag(SceneQuest::kTagHeaderMenu));
        // False for a header that is missing or not a Layer as well as for one with its touches
        // off, so a test should also see it true at some point.
        return header && header->isTouchEnabled();
    }
    // Where the dialog's n-th button stands on the screen.
    kite::Vec2 buttonAt(int n) const {
        // Counts from 0 in the order of the menu's children. Without a dialog, a menu or an n-th
        // button it gives (-1, -1), a point outside the 320 x 480 screen.
        kite::Node* menu = dialog() ? dialog()->getChildByTag(SceneQuest::kTagMenuButton) : nullptr;
        if (!menu || static_cast<int>(menu->getChildren().size()) <= n) return kite::Vec2(-1, -1);
        // A button's position is relative to the menu, so the menu does the conversion, not the
        // button.
        return menu->convertToWorldSpace(menu->getChildren()[n]->getPosition());
    }
    bool settled() {
        // Also true once no dialog is left, so a test that needs one must check for it separately.
        return stepUntil([&] { return !dialog() || (dialog()->numberOfRunningActions() == 0); });
    }
};

TEST_F(QuestMenus, MenuOpensOnceHoldsTheTouchesAndCloses) {
    openIdle();
    ASSERT_TRUE(headerTakesTouches());
    map->pushMenuButton(nullptr);
    ASSERT_NE(dialog(), nullptr);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FLOAT_EQ(dialog()->getScale(), 1.0f);
    // The screen's middle (160, 240) less 141.5 and 55 puts the dialog at (18.5, 185).
    EXPECT_FLOAT_EQ(dialog()->getPosition().x, 160 - 141.5f);
    EXPECT_FLOAT_EQ(dialog()->getPosition().y, 240 - 55);
    EXPECT_TRUE(has(dialogTexts(), "MENU"));
    EXPECT_TRUE(has(dialogTexts(), r4MessageManager::Get_Message(1009)));
    EXPECT_EQ(map->chip->menuOpen, 1);
    EXPECT_FALSE(headerTakesTouches());
    EXPECT_TRUE(map->getChildByTag(SceneQuest::kTagDarkLayer)->isVisible());

    // A second press while it is up opens nothing more.
    kite::Node* first = dialog();
    map->pushMenuButton(nullptr);
    // Two checks, as each misses a case: the pointer would change if the dialog were replaced, the
    // count if another were added beside it.
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(dialogs(), 1);

    map->_Menu_SelClose();
    // No frame runs between the two calls, so the second comes while the first close is still
    // under way.
    map->_Menu_SelClose();  // a second close while it goes changes nothing
    ASSERT_TRUE(stepUntil([&] { return !dialog(); }));
    EXPECT_EQ(map->chip->menuOpen, 0);
    EXPECT_TRUE(headerTakesTouches());
    EXPECT_FALSE(map->getChildByTag(SceneQuest::kTagDarkLayer)->isVisible());
}

TEST_F(QuestMenus, RetireAsksAndItsButtonsCloseOrRetire) {
    openIdle();
    // Cancel goes first because it leads back to the idle map, from which the second pass can open
    // MENU again. Retiring leaves no such way back and ends the test.
    for (bool retire : {false, true}) {
        SCOPED_TRACE(retire ? "retire" : "cancel");
        map->pushMenuButton(nullptr);
        ASSERT_TRUE(settled());
        map->menuSelRetire(nullptr);
        // Waits for the confirmation's own text: MENU has the same tag, so a dialog being present
        // would not tell which of the two it is.
        ASSERT_TRUE(stepUntil([&] { return dialog() && has(dialogTexts(), r4MessageManager::Get_Message(1010)); }));
        ASSERT_TRUE(settled());
        // 167.5, which is 17.5 lower than MENU's 185.
        EXPECT_FLOAT_EQ(dialog()->getPosition().y, 240 - 72.5f);
        EXPECT_TRUE(has(dialogTexts(), r4MessageManager::Get_Message(1008)));
        EXPECT_EQ(map->chip->menuOpen, 1);
        EXPECT_FALSE(headerTakesTouches());
        // Its buttons take taps: cancel, then retire.
        if (retire) {
            // The retire's white cover comes up over the map.
            tapAt(buttonAt(1));
            EXPECT_NE(map->getChildByTag(SceneQuest::kTagRetireCover), nullptr);
            return;
        }
        // Button 0 cancels, button 1 retires.
        tapAt(buttonAt(0));
        ASSERT_TRUE(stepUntil([&] { return !dialog(); }));
        EXPECT_EQ(map->chip->menuOpen, 0);
        EXPECT_TRUE(headerTakesTouches());
    }
}

TEST_F(QuestMenus, WhileFinishingMenuAndRetireOnlyClose) {
    openIdle();
    map->pushMenuButton(nullptr);
    ASSERT_TRUE(settled());
    // Set only after MENU is up, since a press while finishing opens nothing, as the second half
    // shows.
    map->finishing = true;
    map->menuSelRetire(nullptr);
    ASSERT_TRUE(stepUntil([&] { return !dialog(); }));
    // The dialog is already gone here; the extra frames leave time for a confirmation to appear if
    // one were still to come.
    testing_support::frames(30);
    EXPECT_EQ(dialog(), nullptr);  // no confirmation follows
    EXPECT_EQ(map->chip->menuOpen, 0);

    map->pushMenuButton(nullptr);
    testing_support::frames(30);
    EXPECT_EQ(dialog(), nullptr);
    // A refused press must not leave the map marked as having a menu open.
    EXPECT_EQ(map->chip->menuOpen, 0);
}

TEST_F(QuestMenus, EachMenuActionSoundsItsEffect) {
    openIdle();
    hearEffects();
    // The numbers of the two effects as effectsPlayed() takes them.
    constexpr int kTap = 2, kCancel = 3;
    const struct {
        const char* action;
        std::function<void()> run;
        int taps, cancels;
    } steps[] = {
        {"the drop list opens", [&] { map->pushListButton(nullptr); }, 1, 0},
        {"the drop list closes", [&] { map->listSelClose(); }, 0, 1},
        {"MENU opens", [&] { map->pushMenuButton(nullptr); }, 1, 0},
        {"MENU pressed again: only its sound", [&] { map->pushMenuButton(nullptr); }, 1, 0},
        {"retire asks", [&] { map->menuSelRetire(nullptr); }, 1, 0},
        {"the confirmation's cancel", [&] { map->menuSelCloseButton(nullptr); }, 0, 1},
    };
    // The rows form one sequence and can't be reordered: each starts from what the one before left
    // open, so the list must close before MENU opens, and the cancel needs the confirmation that
    // retire brought up.
    for (const auto& st : steps) {
        SCOPED_TRACE(st.action);
        // effectsPlayed() keeps a running total, so each row is judged by the difference from its
        // start.
        const int taps = effectsPlayed(kTap), cancels = effectsPlayed(kCancel);
        st.run();
        testing_support::frames(40);  // the slides (a dialog's close and the next one's opening: 36)
        EXPECT_EQ(effectsPlayed(kTap) - taps, st.taps);
        EXPECT_EQ(effectsPlayed(kCancel) - cancels, st.cancels);
    }
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(QuestMenus, TheErrorDialogStandsOnTheScreenAndSoundsAsItOpensAndAtItsOK) {
    prepare(100903);  // no start square: refused as it is built
    // Listening starts before open(), because the dialog already sounds while the stage is being
    // built.
    hearEffects();
    open();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(effectsPlayed(2), 1);
    testing_support::frames(30);
    // Whole on the screen, its lower-left corner where the MENU's stands.
    const kite::Vec2 corner = dialog()->convertToWorldSpace(kite::Vec2(0, 0));
    // The upper-right corner goes through the same conversion as the lower-left one, so the
    // dialog's scale and its parents' placing count in the check against 320 x 480.
    const kite::Vec2 far = dialog()->convertToWorldSpace(
        kite::Vec2(dialog()->getContentSize().width, dialog()->getContentSize().height));
    EXPECT_FLOAT_EQ(corner.x, 160 - 141.5f);
    EXPECT_FLOAT_EQ(corner.y, 240 - 55);
    EXPECT_LE(far.x, 320);
    EXPECT_LE(far.y, 480);
    // Its OK takes a tap.
    tapAt(buttonAt(0));
    // The opening's sound plus the OK's; the OK sounds as a tap, not as a cancel.
    EXPECT_EQ(effectsPlayed(2), 2);
    EXPECT_EQ(effectsPlayed(3), 0);
    ASSERT_TRUE(untilScreen("SceneMypage"));
    // The quest scene has been left, so the fixture must not go on using its map.
    map = nullptr;
}

// Each voice of the map once: the opening's, then quest, quest end, happy.
#define PLAY_EVERY_VOICE()        \
    do {                          \
        ASSERT_TRUE(untilIdle()); \
        map->vo_quest();          \
        map->vo_quest_end();      \
        SceneQuest::vo_happy();   \
    } while (0)

TEST_F(QuestMenus, TheVoicesComeFromTheDeckUsed) {
    prepare(100103);
    // Before open(), since the opening already plays the first of the expected voices.
    voicedLeader();
    open();
    // Being a macro, its failed wait ends this test itself, which a helper function's assertion
    // would not do.
    PLAY_EVERY_VOICE();
    // 3000 at the opening, then 2000, 3001 and the character's 1000.
    EXPECT_EQ(map->voicesPlayed,
              (std::vector<std::string>{"voice_fairy101_3000_01.m4a", "voice_fairy101_2000_01.m4a",
                                        "voice_fairy101_3001_01.m4a", "voice_rarud_1000_01.m4a"}));
}

TEST_F(QuestMenus, ADeckWithoutVoicedCardsPlaysNone) {
    prepare(100103);
    open();
    // The same calls as with the voiced leader; only the deck differs.
    PLAY_EVERY_VOICE();
    EXPECT_TRUE(map->voicesPlayed.empty());
}

TEST_F(QuestMenus, TheLeadersBalloonSaysTheLineOfItsKindAndGoes) {
    openIdle();
    kite::Node* balloon = map->getChildByTag(SceneQuest::kTagLeaderBalloon);
    ASSERT_NE(balloon, nullptr);
    const struct {
        int kind;
        std::string line;
    } cases[] = {
        {0, "今天也一起加油吧！"},                       // the character's list 0
        {7, r4MessageManager::Get_Message(1136)},  // no list-2 lines: the fallback
        {8, r4MessageManager::Get_Message(1137)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        map->_Set_DeckChara(c.kind);
        // Visible alone is not enough: the balloon must also be at full size with no action
        // running before its line is read.
        ASSERT_TRUE(stepUntil([&] { return balloon->isVisible() && balloon->numberOfRunningActions() == 0 &&
                                           balloon->getScale() == 1.0f; }));
        auto* line = dynamic_cast<kite::LabelTTF*>(balloon->getChildByTag(SceneQuest::kTagLeaderLine));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getString(), c.line);
        EXPECT_FALSE(map->getChildByTag(SceneQuest::kTagDie)->isVisible());
        map->removeDeckChara();
        // Each case has to start from a hidden balloon, or the wait above could be met by the
        // previous one.
        ASSERT_TRUE(stepUntil([&] { return !balloon->isVisible(); }));
        EXPECT_FALSE(map->getChildByTag(SceneQuest::kTagFaceFirst)->isVisible());
    }
}

}  // namespace

namespace {

using mivet::SceneQuest;

// Adds nothing to the base; it gives the drop list tests a suite name of their own.
class QuestDropList : public quest_test::QuestTest {};

TEST_F(QuestDropList, ThreeDropsGiveTheirRowsIconsAndTexts) {
    prepare(100103);
    open();
    ASSERT_TRUE(untilIdle());
    // 301 bytes, three-byte characters after "a": byte 255 is inside one, so
    // the name keeps 253.
    std::string longName = "a";
    // 1 + 84 x 3 = 253 bytes hold whole characters; the 85th would end at 256, past the cut, so it
    // is dropped entirely.
    for (int i = 0; i < 100; ++i) longName += "精";
    ASSERT_TRUE(map->_Add_Card(1, "Fairy", "月光精靈", 3, 101, 0, 1, ""));
    ASSERT_TRUE(map->_Add_Card(2, "Oval", "精靈卵", 2, 201, 0, 1, ""));
    ASSERT_TRUE(map->_Add_Card(3, "Item", longName, 1, 80001, 0, 1, ""));
    map->questInfo->totalExp = 120;
    map->pushListButton(nullptr);
    ScrollView* view = map->dropListView();
    ASSERT_NE(view, nullptr);
    // Three rows of 42 take 126 of the 214, so the container is raised by 88 to bring the top row
    // to the upper edge.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 214 - 3 * 42);  // 88
    const struct {
        int row;
        const char* icon;  // "" : the item's own
        std::string text;
    } rows[] = {
        {2, "cardicon_gold.png", "カード"},  // the first drop on top
        {1, "cardicon_silver.png", "オーバルカード"},
        {0, "", longName.substr(0, 253)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        // Rows are tagged from the bottom up: with three drops the first has tag 2 at height 84,
        // the last tag 0 at height 0.
        kite::Node* node = view->getContainer()->getChildByTag(r.row);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getPosition().y, r.row * 42.0f);
        std::string text, icon;
        for (kite::Node* c : node->getChildren()) {
            if (auto* l = dynamic_cast<kite::LabelTTF*>(c)) text = l->getString();
            // The icon is recognised by its place in the row; the first picture found at (30, 20)
            // is kept.
            if (icon.empty() && c->getPosition() == kite::Vec2(30, 20)) icon = pictureOf(c);
        }
        EXPECT_EQ(text, r.text);
        if (*r.icon) EXPECT_NE(icon.find(r.icon), std::string::npos) << icon;
    }
    // The slide has to end first, as the tap below aims at the close button's final place.
    ASSERT_TRUE(stepUntil([&] {
        return map->getChildByTag(SceneQuest::kTagDropList)->numberOfRunningActions() == 0;
    }));
    EXPECT_FALSE(dynamic_cast<kite::Layer*>(map->getChildByTag(SceneQuest::kTagHeaderMenu))->isTouchEnabled());
    // Closed by a tap on its close button, under the frame.
    tapAt({160, 40});
    ASSERT_TRUE(stepUntil([&] { return !map->getChildByTag(SceneQuest::kTagDropList); }));
    EXPECT_TRUE(dynamic_cast<kite::Layer*>(map->getChildByTag(SceneQuest::kTagHeaderMenu))->isTouchEnabled());
}

TEST_F(QuestDropList, SevenDropsOverTheMap) {
    prepare(100103);
    open();
    ASSERT_TRUE(untilIdle());
    const struct {
        const char* kind;
        const char* name;
        int rarity, id;
    } drops[] = {
        {"Fairy", "月光精靈", 3, 101}, {"Oval", "金色精靈卵", 3, 6},  {"Item", "AP回復藥", 1, 90006},
        {"Item", "體力回復藥", 1, 12},  {"Oval", "精靈卵", 2, 5},     {"Fairy", "月光精靈", 2, 101},
        {"Item", "AP回復藥", 1, 90006},
    };
    uint32_t sequence = 0;
    // Drops are numbered from 1 to 7. The third and the seventh are the same item, yet each must
    // be accepted as a drop of its own. Seven rows of 42 make 294, more than the 214 in view, so
    // this list is longer than its window.
    for (const auto& d : drops) ASSERT_TRUE(map->_Add_Card(++sequence, d.kind, d.name, d.rarity, d.id, 0, 1, ""));
    map->questInfo->totalExp = 1520;
    map->questInfo->totalPoint = 86;
    map->pushListButton(nullptr);
    // The picture is compared only after the slide, so that it does not depend on how far the list
    // has moved.
    ASSERT_TRUE(stepUntil([&] {
        return map->getChildByTag(SceneQuest::kTagDropList)->numberOfRunningActions() == 0;
    }));
    testing_support::frames(2);
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("quest_map_drop_list", view, {4, 50}));
}

}  // namespace

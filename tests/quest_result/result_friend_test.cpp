// The friend request after the result: the supporter's window, the one
// request it sends (or the full list's note), and quest select after it.
#include <gtest/gtest.h>

#include "ResultKit.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"

using namespace quest_result_test;
using R = SceneQuestResult;

namespace {

void collectTexts(kite::Node* node, std::vector<std::string>& out) {
    if (!node) return;
    if (auto* l = dynamic_cast<kite::LabelTTF*>(node)) out.push_back(l->getString());
    for (kite::Node* c : node->getChildren()) collectTexts(c, out);
}

size_t menuItems(kite::Node* window) {
    kite::Node* menu = window ? window->getChildByTag(R::kTagNextMenu) : nullptr;
    size_t n = 0;
    for (kite::Node* c : menu ? menu->getChildren() : std::vector<kite::Node*>())
        if (dynamic_cast<kite::MenuItem*>(c)) ++n;
    return n;
}

}  // namespace

class QuestResultFriend : public ResultTest {
protected:
    size_t asks() const { return requests("/fellow_requests/ask_stage_do"); }
};

// A supporter who is no friend: the window shows it and its card; the
// request is one POST naming it, without a body, and quest select follows.
TEST_F(QuestResultFriend, TheRequestGoesOnceToTheSupporterThenQuestSelect) {
    prepare({}, parse("{}"), supporter(), 3001);
    kite::Node* window = toFriendWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->getContentSize().height, 349);
    EXPECT_FLOAT_EQ(window->getPosition().x, 160 - 141.5f);
    EXPECT_TRUE(R::supportjson_obj.empty());  // every later next goes to quest select
    std::vector<std::string> texts;
    collectTexts(window, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Lv12    支援者A  "), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "30/50"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "攻擊之心"), texts.end());
    EXPECT_EQ(menuItems(window), 2u);
    pressFriendButton(0);
    ASSERT_TRUE(untilScreen("SceneQuestSelect"));
    EXPECT_EQ(fellowAsks(), std::vector<std::string>{"3001"});
    size_t posts = 0;
    for (const devserver::Request& r : server->requests()) {
        if (r.path != "/fellow_requests/ask_stage_do") continue;
        ++posts;
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.query, "ask_id=3001");
        EXPECT_TRUE(r.body.empty());
    }
    EXPECT_EQ(posts, 1u);
}

// Declining, or a full friend list (whose window only says so), sends
// nothing and leaves for quest select.
TEST_F(QuestResultFriend, DecliningOrAFullListSendsNothing) {
    struct Case {
        bool full;
        float height;
        size_t buttons;
        size_t press;
    } cases[] = {{false, 349, 2, 1}, {true, 389, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        prepare({}, parse("{}"), supporter(), 3001);
        if (c.full) ASSERT_TRUE(fillFriendList());
        kite::Node* window = toFriendWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FLOAT_EQ(window->getContentSize().height, c.height);
        EXPECT_EQ(menuItems(window), c.buttons);
        pressFriendButton(c.press);
        ASSERT_TRUE(untilScreen("SceneQuestSelect"));
        EXPECT_EQ(asks(), 0u);
    }
}

// Without a supporter record the next button leads to quest select at once.
TEST_F(QuestResultFriend, WithoutARecordNoWindowComes) {
    prepare({}, parse("{}"), picojson::object(), 3001);
    open();
    ASSERT_TRUE(untilPassesEnd());
    pressNext();
    bool window = false;
    ASSERT_TRUE(stepUntil([&] {
        window = window || result->getChildByTag(R::kTagFriendWindow);
        return runningScreen().find("SceneQuestSelect") != std::string::npos;
    }));
    EXPECT_FALSE(window);
}

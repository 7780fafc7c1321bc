// The battle's developer menu on a quest battle against the local server:
// made once (a second make only logs), its pages and their texts, the HP
// actions during line choice only, the endless battle, and a forced result
// going on through the finish call to the battle's exit.
#include <cstdlib>
#include <string>
#include <vector>

#include "BattleSceneKit.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleDebug.h"
#include "Common/PrintMsg.h"
#include "Widgets/MenuEx.h"
#include "engine/Screenshot.h"
#include "support/GoldenImage.h"
#include "engine/kite.h"

using namespace battlescene;

namespace {

class BattleDebug : public BattleSceneTest {
protected:
    void TearDown() override {
        if (debug_) debug_->release();
        BattleSceneTest::TearDown();
    }
    r4BattleDebug* make(SceneBattle* b) {
        debug_ = new r4BattleDebug(b);
        debug_->Set_PlayerInfo(&b->Get_Player(), &b->Get_Enemy());
        debug_->Create_DebugMenu();
        return debug_;
    }
    // The texts of the page on the menu layer, in tag order.
    std::vector<std::string> page() {
        std::vector<std::string> texts;
        MenuEx* menu = debug_->_Get_DebugMenu();
        for (int tag = 0; menu && menu->getChildByTag(tag); ++tag) {
            auto* item = dynamic_cast<kite::MenuItemLabel*>(menu->getChildByTag(tag));
            auto* label = item ? dynamic_cast<kite::LabelTTF*>(item->getLabel()) : nullptr;
            texts.push_back(label ? label->getString() : "?");
        }
        return texts;
    }
    // Chooses the page's item by its text, as a finger on it would.
    void choose(const std::string& text) {
        MenuEx* menu = debug_->_Get_DebugMenu();
        ASSERT_NE(menu, nullptr) << text;
        std::vector<std::string> texts = page();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] != text) continue;
            dynamic_cast<kite::MenuItem*>(menu->getChildByTag(static_cast<int>(i)))->activate();
            return;
        }
        ADD_FAILURE() << "no item " << text;
    }
    std::string finishPath(SceneBattle* b) const {
        return "/" + b->Get_FinishUrl().substr(device->server().baseUrl().size());
    }
    r4BattleDebug* debug_ = nullptr;
};

const std::vector<std::string> kTop = {"結果", "技能系統", "戰鬥系統", "關閉"};

TEST_F(BattleDebug, TheMenuIsMadeOnceAndASecondMakeOnlyLogs) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_OPENING));
    r4BattleDebug* d = make(b);
    kite::Node* layer = d->_Get_DebugMenuLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getZOrder(), 10000);
    EXPECT_FALSE(d->Get_DebugLayerVisible());
    ASSERT_NE(d->Get_TitleLabel(), nullptr);
    // The quest's opponent: the id its start call sent.
    const std::string start = device->requests("/npc_battles").back().body;
    const size_t at = start.find("\"npc_user_id\":");
    ASSERT_NE(at, std::string::npos) << start;
    const int opponent = std::atoi(start.c_str() + at + 14);
    EXPECT_EQ(d->Get_TitleLabel()->getString(), "Debug (" + std::to_string(opponent) + ")");
    EXPECT_FALSE(d->Get_TitleMenu()->isVisible());
    d->Set_Visible(true);
    EXPECT_TRUE(d->Get_TitleMenu()->isVisible());
    d->Update_NPCID(42);
    EXPECT_EQ(d->Get_TitleLabel()->getString(), "Debug (42)");

    const size_t children = b->getChildrenCount();
    d->Create_DebugMenu();
    EXPECT_EQ(b->getChildrenCount(), children);
    EXPECT_EQ(d->Get_TitleLabel()->getString(), "Debug (42)");
    PrintMsg::closeLogFile();
    EXPECT_NE(testing_support::readFile(device->documents("DebugLog.txt"))
                  .find("[ERROR] [jni/../../Classes/Battle/r4BattleDebug line 111] Create_DebugMenu error"),
              std::string::npos);

    // A tap on the title opens the top page; the skill switch shows its state.
    tap(30, 420);
    EXPECT_TRUE(d->Get_DebugLayerVisible());
    EXPECT_EQ(page(), kTop);
    choose("技能系統");
    EXPECT_EQ(page(), (std::vector<std::string>{"技能無限:OFF", "返回頂部"}));
    choose("技能無限:OFF");
    EXPECT_TRUE(d->Get_SkillAlwaysUse());
    EXPECT_EQ(page()[0], "技能無限:ON");
    choose("返回頂部");
    // Outside line choice the battle page does nothing.
    choose("戰鬥系統");
    EXPECT_EQ(page(), kTop);
    choose("關閉");
    EXPECT_FALSE(d->Get_DebugLayerVisible());
}

TEST_F(BattleDebug, DuringLineChoiceTheHPActionsRefillAndNearlyEmptyEitherSide) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    r4BattleDebug* d = make(b);
    PLAYER_INFO& player = b->Get_Player();
    PLAYER_INFO& enemy = b->Get_Enemy();
    d->_Debug_Top(nullptr);
    choose("戰鬥系統");
    step();  // drawn once
    EXPECT_TRUE(kite::writeScreenshot(testing_support::testOutputDir() + "/battle_debug_menu.png", 640, 960));
    EXPECT_EQ(page(), (std::vector<std::string>{"Line 1 恢復", "Line 2 恢復", "Line 3 恢復", "敵HP恢復", "玩家HP瀕死",
                                                "敵HP瀕死", "返回頂部"}));
    choose("玩家HP瀕死");
    EXPECT_FALSE(d->Get_DebugLayerVisible());  // each HP action closes the menu
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        if (player.lineMaxHp[line] > 0) {
            EXPECT_FLOAT_EQ(player.lineHp[line], 10) << line;
        }
    }
    d->_Debug_Top(nullptr);
    choose("戰鬥系統");
    choose("敵HP瀕死");
    EXPECT_FLOAT_EQ(enemy.hp, 10);
    d->_Debug_Top(nullptr);
    choose("戰鬥系統");
    choose("Line 1 恢復");
    EXPECT_FLOAT_EQ(player.lineHp[0], static_cast<float>(b->Get_Cal()->Get_MaxHP(0)));
    EXPECT_FLOAT_EQ(player.lineHp[1], 10);
    d->_Debug_Top(nullptr);
    choose("戰鬥系統");
    choose("敵HP恢復");
    EXPECT_FLOAT_EQ(enemy.hp, enemy.maxHp);
}

// The endless switch holds off the verdict of a side at 0 HP; a forced
// result switches it off and the battle goes on to its finish call and exit.
TEST_F(BattleDebug, AForcedResultEndsAnEndlessBattleThroughTheFinishCall) {
    struct Case {
        const char* action;
        bool won;
        const char* result;
    } cases[] = {{"強制勝利", true, "\"result\":1"}, {"強制敗北", false, "\"result\":2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        SceneBattle* b = enterQuestBattle(2, 0);
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        if (debug_) debug_->release();
        r4BattleDebug* d = make(b);
        d->_Debug_Top(nullptr);
        choose("結果");
        EXPECT_EQ(page(), (std::vector<std::string>{"強制勝利", "強制敗北", "永遠戰鬥:OFF", "返回頂部"}));
        choose("永遠戰鬥:OFF");
        EXPECT_FALSE(b->Is_Judging());
        EXPECT_EQ(page()[2], "永遠戰鬥:ON");
        PLAYER_INFO& loser = c.won ? b->Get_Enemy() : b->Get_Player();
        const float kept[3] = {loser.lineHp[0], loser.lineHp[1], loser.lineHp[2]};
        for (float& hp : loser.lineHp) hp = 0;
        const float keptHp = loser.hp;
        loser.hp = 0;
        EXPECT_FALSE(b->_Is_Win());
        EXPECT_FALSE(b->_Is_Lose());
        for (int line = 0; line < 3; ++line) loser.lineHp[line] = kept[line];
        loser.hp = keptHp;

        const size_t finishes = device->requests(finishPath(b)).size();
        choose(c.action);
        EXPECT_EQ(b->Get_Mode(), MODE_RESULT);
        EXPECT_TRUE(b->Is_Judging());
        EXPECT_FALSE(d->Get_DebugLayerVisible());
        EXPECT_EQ(b->_Is_Win(), c.won);
        EXPECT_EQ(b->_Is_Lose(), !c.won);
        ASSERT_TRUE(stepUntil([&] { return device->requests(finishPath(b)).size() > finishes; }));
        EXPECT_NE(device->requests(finishPath(b)).back().body.find(c.result), std::string::npos)
            << device->requests(finishPath(b)).back().body;
        ASSERT_TRUE(stepUntilLeft());
        debug_->release();  // its menus went with the scene
        debug_ = nullptr;
    }
}

}  // namespace

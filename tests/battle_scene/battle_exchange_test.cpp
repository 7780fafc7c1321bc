// The battle's phases on the scene against the local server: an exchange
// whose attacks come from the exchange timeline's function frames, the turn
// check that returns to the line choice, and whole battles played line by
// line to their verdict and finish call, with pictures of an exchange in
// progress and of a dead line.
#include <algorithm>
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/SSUVController.h"
#include "BattleSceneKit.h"
#include "Battle/BattleLineChoice.h"
#include "Battle/r4BattleLog.h"
#include "Common/Element.h"
#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Common/UtilFunc.h"
#include "engine/Screenshot.h"
#include "engine/Texture2D.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace battlescene;

namespace {

// The helpers here skip the finger input and drive the scene by its modes. A test waits for the
// line choice at sub-step 5 or later, calls swipe, and then steps on until the mode or the battle
// log shows what the exchange did.
class BattleExchangeScene : public BattleSceneTest {
protected:
    // The line choice's swipe on a line (what the line choice does once a
    // line has flown up).
    void swipe(SceneBattle* b, int line, bool defend = false) {
        // The line and the defend flag go in first because _Slide_Attack takes no arguments. The
        // mode is MODE_EXCHANGE as soon as it returns, so a later wait for MODE_SELECT_LINE means
        // the next choice and not this one.
        b->Get_Player().line = line;
        b->Set_Defending(defend);
        b->_Slide_Attack();
    }
    int firstFreeLine(SceneBattle* b) {
        for (int l = 0; l < 3; ++l)
            if (!b->Get_Player().lineUsed[l]) return l;
        return -1;
    }
    // Plays the battle line by line until it is decided (MODE_RESULT).
    bool playToResult(SceneBattle* b, int maxExchanges = 40) {
        // Each round waits for one of two states: a line choice ready for a swipe, or a decided
        // battle. The bound keeps a battle that never ends from hanging the test; running out of
        // rounds, like a wait that fails, gives false.
        for (int n = 0; n < maxExchanges; ++n) {
            if (!stepUntil([&] {
                    const int m = b->Get_Mode();
                    return (m == MODE_SELECT_LINE && b->Get_SubStep() >= 5) || m >= MODE_RESULT;
                }))
                return false;
            if (b->Get_Mode() >= MODE_RESULT) return true;
            swipe(b, firstFreeLine(b));
        }
        return false;
    }
    // Gives an empty string when nothing was sent to the path, so back() is never called on an
    // empty list. Callers that parse the body wait for the request first.
    std::string lastFinishBody(const std::string& path) {
        const std::vector<devserver::Request> rq = device->requests(path);
        return rq.empty() ? std::string() : rq.back().body;
    }
    // Writes a full-size picture to the test output folder and checks only that the writing
    // worked. Comparing pictures is left to matchesGolden.
    void shoot(const std::string& name) {
        EXPECT_TRUE(kite::writeScreenshot(testing_support::testOutputDir() + "/" + name + ".png", 640, 960));
    }
};

}  // namespace

TEST_F(BattleExchangeScene, AnExchangeStrikesFromItsTimelineFramesAndReturnsToTheLineChoice) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    PLAYER_INFO& player = b->Get_Player();
    PLAYER_INFO& enemy = b->Get_Enemy();
    // These values are read before the swipe, since the exchange changes the HP in place and adds
    // to the same log. The checks further down measure against them.
    const size_t logBefore = b->Get_BattleLog()->Get_LogList().size();
    const float enemyBefore = enemy.hp;
    const float lineBefore = player.lineHp[1];
    const int enemyLine = enemy.line;

    swipe(b, 1);
    EXPECT_EQ(b->Get_Mode(), MODE_EXCHANGE);
    EXPECT_TRUE(player.lineUsed[1]);
    step();
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_EXCHANGE);
    ASSERT_NE(tl, nullptr);
    EXPECT_GT(tl->Get_FunctionFrame("enemDamaged"), 0);
    // One step into the exchange the timeline is loaded, yet no attack is logged. Attacks must
    // wait for their function frames, not land when the mode changes.
    EXPECT_EQ(b->Get_BattleLog()->Get_LogList().size(), logBefore) << "nothing before the frames";
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() != MODE_EXCHANGE; }));

    const std::vector<BATTLE_LOG_INFO>& log = b->Get_BattleLog()->Get_LogList();
    // One strike from each side, the player's first. The ASSERT stops the test here on a shorter
    // log, since the next two lines index into it.
    ASSERT_EQ(log.size(), logBefore + 2);
    const BATTLE_LOG_INFO& mine = log[logBefore];
    const BATTLE_LOG_INFO& theirs = log[logBefore + 1];
    EXPECT_EQ(mine.side, "user");
    EXPECT_EQ(mine.attacker, 1);
    EXPECT_EQ(mine.line, enemyLine);
    EXPECT_GT(mine.damage, 0);
    EXPECT_EQ(theirs.side, "enemy");
    EXPECT_EQ(theirs.line, 1);
    // HP stops at 0, while the log may hold more damage than was left: a hit of 80 on 50 HP must
    // leave 0, not -30.
    EXPECT_FLOAT_EQ(enemy.hp, std::max(0.0f, enemyBefore - static_cast<float>(mine.damage)));
    EXPECT_FLOAT_EQ(player.lineHp[1], std::max(0.0f, lineBefore - static_cast<float>(theirs.damage)));

    // The exchange may also have decided the battle, and then there is no turn check to look at.
    if (b->Get_Mode() == MODE_TURN_CHECK) {
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE));
        // The enemy's line moves on by one and wraps round: 0 goes to 1, and 2 goes back to 0.
        EXPECT_EQ(enemy.line, (enemyLine + 1) % 3);
        EXPECT_EQ(player.line, -1);
        EXPECT_EQ(b->Get_Timeline(TIMELINE_EXCHANGE), nullptr) << "removed by the turn check";
        EXPECT_EQ(b->Get_Phase(), 0);
    }
}

// The defend flag takes away the player's strike but not the enemy's. The log therefore grows by
// one entry instead of two, and the enemy's HP stays exactly as it was.
TEST_F(BattleExchangeScene, ADefendingLineDoesNotStrike) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    const size_t logBefore = b->Get_BattleLog()->Get_LogList().size();
    const float enemyBefore = b->Get_Enemy().hp;
    swipe(b, 2, true);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() != MODE_EXCHANGE; }));
    const std::vector<BATTLE_LOG_INFO>& log = b->Get_BattleLog()->Get_LogList();
    ASSERT_EQ(log.size(), logBefore + 1);
    EXPECT_EQ(log.back().side, "enemy");
    EXPECT_FLOAT_EQ(b->Get_Enemy().hp, enemyBefore);
}

TEST_F(BattleExchangeScene, AWholeBattleResolvesItsPhasesToAVerdictAndFinishesWithItsLog) {
    struct Case {
        const char* what;
        int leaveReason;  // 2: the computer deck, 6: the boss
        int deck;
        int supporter;
        bool won;
    };
    // One case for each verdict, with decks lopsided enough to decide it. The first also has a
    // supporter, whose entry must then open the log that is sent.
    const Case cases[] = {
        {"the full deck with the supporter against the computer deck", 2, 0, 88, true},
        {"two cards against the boss", 6, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already been set up once when the loop starts, so each case takes it
        // down and builds it anew. Without this the second case would find the first one's finish
        // call among the device's requests, and its wait would end at once.
        TearDown();
        SetUp();
        SceneBattle* b = enterQuestBattle(c.leaveReason, c.deck, c.supporter);
        ASSERT_TRUE(playToResult(b));
        EXPECT_EQ(b->_Is_Win(), c.won);
        // Exactly one of the two verdicts must hold; both or neither would be an undecided battle.
        EXPECT_NE(b->_Is_Win(), b->_Is_Lose());
        EXPECT_EQ(b->Get_EndKind(), c.won ? END_WIN_EXCHANGE : END_LOSE_EXCHANGE);
        const std::string finish = "/battles/1/finish";
        ASSERT_TRUE(stepUntil([&] { return !device->requests(finish).empty(); }));
        const picojson::object body = JSON::JSONParse(lastFinishBody(finish).c_str());
        EXPECT_EQ(JSON::getInteger(body, "result"), c.won ? 1 : 2);
        EXPECT_EQ(JSON::getInteger(body, "giveup"), 0);
        const picojson::array sent = JSON::getArray(body, "log");
        // The finish call must carry the whole log, entry for entry, not just the last exchange.
        EXPECT_EQ(sent.size(), b->Get_BattleLog()->Get_LogList().size());
        EXPECT_GE(sent.size(), 2u);
        // The element's type is tested before get, because picojson does not allow get with a type
        // the value does not hold.
        if (c.supporter > 0 && !sent.empty() && sent[0].is<picojson::object>()) {
            EXPECT_EQ(JSON::getInteger(sent[0].get<picojson::object>(), "log_type"), BATTLE_LOG_INFO::LOG_SUPPORT);
        }
    }
}

TEST_F(BattleExchangeScene, PicturesOfAnExchangeInProgressAndOfADeadLine) {
    srand48(7);  // the same rolls, damage and HP figures in every run
    SceneBattle* b = enterQuestBattle(6, 2);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    swipe(b, 0);
    SSTimelineManager* tl = nullptr;
    // The timeline is fetched again on each check because it may not be loaded yet right after the
    // swipe. The frame is compared with >= so that a step passing over the exact frame still ends
    // the wait.
    ASSERT_TRUE(stepUntil([&] {
        tl = b->Get_Timeline(TIMELINE_EXCHANGE);
        return tl && tl->getFrame() >= tl->Get_FunctionFrame("enemyAtack");
    }));
    shoot("battle_exchange");
    // The golden picture is compared at 320 by 480, half the width and height of the screenshot
    // written above.
    kite::Rasterizer::View half;
    half.width = 320;
    half.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("battle_exchange", half, {8, 200}));

    // Lines 1 and 2 hold no card: a dead line is grey on the line choice.
    ASSERT_TRUE(stepUntil([&] {
        // The wait also accepts MODE_PRE_RESULT and later, since the exchange with the boss may
        // end the battle. In that case the dead line's picture is not taken.
        return b->Get_Mode() >= MODE_PRE_RESULT || (b->Get_Mode() == MODE_SELECT_LINE && b->Get_SubStep() >= 5);
    }));
    if (b->Get_Mode() == MODE_SELECT_LINE) {
        b->_Check_Dead();
        for (int i = 0; i < 10; ++i) step();
        shoot("battle_dead_line");
        EXPECT_TRUE(testing_support::matchesGolden("battle_dead_line", half, {8, 200}));
    }
}

TEST_F(BattleExchangeScene, StartupSkillsOfBothSidesPlayBeforeTheFirstPhase) {
    // The world's skills: the player's 206 (+150 HP at places 0 and 1, line 0),
    // the enemy's 218 (a 10 % cut at place 4).
    SceneBattle* b = enterQuestBattle(2, 0);
    // This mode comes before the line choice, so the test can look at the scene while the
    // opening's timeline is still loaded.
    ASSERT_TRUE(stepUntilMode(MODE_STARTUP_SKILL));
    step();
    // The opening's records reach past the startup effects' bases: the
    // effects are refused while it is loaded, and the skills still apply.
    ASSERT_NE(b->Get_Timeline(TIMELINE_OPENING), nullptr);
    EXPECT_GT(b->Get_Timeline(TIMELINE_OPENING)->getRecordCount(), 20);
    EXPECT_EQ(b->Get_Timeline(TIMELINE_STARTUP_1), nullptr);
    EXPECT_EQ(b->Get_Timeline(TIMELINE_STARTUP_2), nullptr);
    // Read while the startup phase is still running. At the line choice the maximum would already
    // hold the bonus, and the difference below would come out as 0.
    const float line0 = b->Get_Player().lineMaxHp[0];
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_FLOAT_EQ(b->Get_Player().lineMaxHp[0], line0 + 300.0f);
    EXPECT_FLOAT_EQ(b->Get_Player().lineHp[0], line0 + 300.0f);
    EXPECT_EQ(b->Get_Player().startupIndex, 0);
    EXPECT_EQ(b->Get_Enemy().startupIndex, 0);
    SB_CARD_INFO* guarded = b->_Get_EnemyCardInfo(4);
    ASSERT_NE(guarded, nullptr);
    // The 10 % cut is kept as the fraction 0.1. It is compared with a small tolerance because 0.1
    // has no exact binary form.
    EXPECT_NEAR(guarded->damageDown, 0.1f, 1e-6);
    EXPECT_EQ(b->Get_Timeline(TIMELINE_STARTUP_1), nullptr) << "removed when the last skill has played";
    EXPECT_NE(b->Get_Player().cards[0].players[0], nullptr) << "the startup icons of an effect card";
}

TEST_F(BattleExchangeScene, APlayerUniqueSkillPlaysItsTimelineAndStrikesAtCallSkill) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    PLAYER_INFO& p = b->Get_Player();
    SB_CARD_INFO* leader = b->_Get_PlayerCardInfo(1);  // 301: a strike that heals, after 3 turns
    ASSERT_NE(leader, nullptr);
    // The turn count is set before the card is copied into work on the next line, so the copy
    // carries the ready skill as well.
    leader->uniqueSkill.turn = 3;
    p.work = *leader;  // the skill window shows line 0
    const size_t logBefore = b->Get_BattleLog()->Get_LogList().size();
    const float enemyBefore = b->Get_Enemy().hp;
    b->Click_UnSkillLoc1();
    // The click starts the skill at once, without a step: the sub-step leaves the line choice's 5
    // for 8, and the skill's timeline is already there to fetch.
    EXPECT_EQ(b->Get_SubStep(), 8);
    EXPECT_EQ(p.uniquePlace, 1);
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_UNIQUE_SKILL);
    ASSERT_NE(tl, nullptr);
    b->Click_UnSkillLoc2();
    EXPECT_EQ(p.uniquePlace, 1) << "ignored while a skill plays";
    // Sub-step 5 means the choice is open again. The other condition ends the wait if the skill
    // decides the battle, and the mode check at the end would then fail.
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() != MODE_SELECT_LINE || b->Get_SubStep() == 5; }));
    const std::vector<BATTLE_LOG_INFO>& log = b->Get_BattleLog()->Get_LogList();
    // One skill writes two entries, the heal first and the strike last. The checks below rely on
    // that order.
    ASSERT_EQ(log.size(), logBefore + 2) << "301 heals the caster's side and strikes";
    EXPECT_EQ(log[logBefore].log_type, BATTLE_LOG_INFO::LOG_HEAL);
    EXPECT_EQ(log.back().log_type, BATTLE_LOG_INFO::LOG_SKILL_DAMAGE);
    EXPECT_EQ(log.back().position, 1);
    EXPECT_LT(b->Get_Enemy().hp, enemyBefore);
    // The card is looked up again, so the check reads the battle's own card and not the copy in
    // work.
    EXPECT_NE(b->_Get_PlayerCardInfo(1)->uniqueSkill.done, 0);
    EXPECT_EQ(b->Get_Timeline(TIMELINE_UNIQUE_SKILL), nullptr);
    // Back through steps 9 to 11: the choice goes on, kept as state 14.
    EXPECT_EQ(b->Get_Mode(), MODE_SELECT_LINE);
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_LINE_SELECT_AFTER_SKILL);
}

TEST_F(BattleExchangeScene, TheEnemyHealsWithItsUniqueSkillOnTheWayBackOnlyAtHalfItsPoolOrBelow) {
    // One share on each side of the half: at 0.4 of the maximum the enemy must heal, at 0.9 it
    // must not, though the skill is ready in both cases.
    for (float share : {0.4f, 0.9f}) {
        SCOPED_TRACE(share);
        TearDown();
        SetUp();
        SceneBattle* b = enterQuestBattle(2, 0);
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        PLAYER_INFO& e = b->Get_Enemy();
        ASSERT_EQ(e.line, 0);
        SB_CARD_INFO* healer = b->_Get_EnemyCardInfo(1);  // 305 on line 0, after 3 turns
        ASSERT_NE(healer, nullptr);
        healer->uniqueSkill.turn = 3;
        // Set before the swipe, since the exchange runs straight on into the enemy's decision. The
        // player defends, so no strike lowers this share before that decision.
        e.hp = e.maxHp * share;
        const size_t logBefore = b->Get_BattleLog()->Get_LogList().size();
        swipe(b, 0, true);  // the player defends: only the enemy strikes
        ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() == MODE_SELECT_LINE || b->Get_Mode() >= MODE_PRE_RESULT; }));
        ASSERT_EQ(b->Get_Mode(), MODE_SELECT_LINE);
        const std::vector<BATTLE_LOG_INFO>& log = b->Get_BattleLog()->Get_LogList();
        const bool heals = share <= 0.5f;
        // The enemy's strike is logged in both cases. The heal adds a second entry, so the log
        // grows by 2 at 0.4 and by 1 at 0.9.
        ASSERT_EQ(log.size(), logBefore + (heals ? 2 : 1));
        EXPECT_EQ(b->_Get_EnemyCardInfo(1)->uniqueSkill.done != 0, heals);
        if (heals) {
            EXPECT_EQ(log.back().side, "enemy");
            EXPECT_EQ(log.back().log_type, BATTLE_LOG_INFO::LOG_HEAL);
            EXPECT_EQ(log.back().position, 1);
            EXPECT_GT(e.hp, e.maxHp * share);
        }
        EXPECT_EQ(e.line, 1) << "the turn check came after the skill";
    }
}

TEST_F(BattleExchangeScene, TheSupporterStrikeSkipsToItsEndOnATapOrThirtyFramesIn) {
    for (bool tap : {true, false}) {
        SCOPED_TRACE(tap ? "tap" : "no tap");
        TearDown();
        SetUp();
        SceneBattle* b = enterQuestBattle(2, 0, 88);
        ASSERT_TRUE(stepUntilMode(MODE_SUPPORT, 2));
        SSTimelineManager* tl = b->Get_Timeline(TIMELINE_SUPPORT);
        ASSERT_NE(tl, nullptr);
        const int start = tl->Get_FunctionFrame("tapCheckStart");
        const int end = tl->Get_FunctionFrame("tapCheckEnd");
        // The window must be longer than the thirty frames. Otherwise plain playback could reach
        // the end by the time the untapped skip is due, and the two could not be told apart.
        ASSERT_GT(end, start + 31);
        ASSERT_TRUE(stepUntil([&] { return tl->getFrame() >= start; }));
        if (tap) press(160, 240);
        int last = tl->getFrame();
        bool skipped = false;
        // Compares the frame of each check with the one before it. With start 100 and end 200,
        // going from 130 to 200 is a jump and passes, as 130 is at most 132. Plain playback would
        // go from about 199 to 200 and fail the limit. If the phase ends first, skipped stays
        // false.
        ASSERT_TRUE(stepUntil([&] {
            if (b->Get_Mode() != MODE_SUPPORT || b->Get_SubStep() != 2) return true;
            const int f = tl->getFrame();
            if (f >= end && last < end) {
                skipped = true;
                EXPECT_LE(last, tap ? start + 2 : start + 32) << "jumped from " << last;
                return true;
            }
            last = f;
            return false;
        }));
        if (tap) release(160, 240);
        EXPECT_TRUE(skipped);
    }
}

namespace {

// The files of the pictures an animation slot draws (its textures' names).
std::vector<std::string> slotImages(int slot) {
    std::vector<std::string> out;
    SSImageList* list = SSController::getImageList(slot);
    for (int i = 0; list && i < list->count(); ++i) {
        kite::Texture2D* t = list->getTexture(i);
        const std::string key = t ? std::string(t->getKey()) : std::string();
        // Keeps what follows the last slash. For a key without a slash, rfind gives npos, and
        // adding 1 wraps it to 0, so the whole key is kept.
        out.push_back(key.substr(key.rfind('/') + 1));
    }
    return out;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The cell a part of a timeline record shows on its first frame, named by
// the battle's cell table (UV table 6); "" when it shows none of them.
std::string cellOf(SceneBattle* b, int index, const char* record, const char* part) {
    SSTimelineManager* tl = b->Get_Timeline(index);
    const int id = tl ? tl->searchAnimID(record) : -1;
    if (id < 0) return "<no record>";
    SSData* d = SSController::getPlayerSSdata(SceneBattle::kTimelineBase[index] + id);
    if (!d) return "<no data>";
    int partIndex = -1;
    for (int i = 0; i < d->partCount(); ++i)
        if (d->parts[static_cast<size_t>(i)].name == part) partIndex = i;
    if (partIndex < 0 || d->frames.empty()) return "<no part>";
    // Table 6 is selected before its rows are read. A row matches only when position and size are
    // all equal, and the table ends at the row whose name is null.
    SSUVController::Set_UVTable(6);
    for (const SSState& s : d->frames[0].states) {
        if (s.part != partIndex) continue;
        for (const SSUVController::UVRow* r = SSUVController::kTables[6]; r->name; ++r)
            if (r->x == s.srcX && r->y == s.srcY && r->w == s.srcW && r->h == s.srcH) return r->name;
    }
    return "";
}

}  // namespace

TEST_F(BattleExchangeScene, TheSupportersStrikeAndTheEnemysCutInShowTheCardsOwnLargePictures) {
    SceneBattle* b = enterQuestBattle(2, 0, 88);
    ASSERT_TRUE(stepUntilMode(MODE_SUPPORT, 2));
    const BATTLE_SUPPORT_DATA& s = b->Get_SupportData();
    ASSERT_GT(s.fairyId, 0);
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_SUPPORT);
    ASSERT_NE(tl, nullptr);
    const int record = tl->searchAnimID("SS_BT_SUPPORT_ATTACK_ANIMATION");
    ASSERT_GE(record, 0);
    // A record's pictures sit in the slot at the timeline's base plus the record's id, the same
    // sum that cellOf uses.
    const std::vector<std::string> strike = slotImages(SceneBattle::kTimelineBase[TIMELINE_SUPPORT] + record);
    EXPECT_TRUE(holds(strike, UtilFunc::getMasterFairyFilename(s.fairyId, UtilFunc::CARD_SIZE_C1, s.limitBreakCount)));
    EXPECT_TRUE(holds(strike, UtilFunc::getMasterFairyFilename(s.fairyId, UtilFunc::CARD_SIZE_C2, s.limitBreakCount)));
    EXPECT_FALSE(holds(strike, "fairy_00000000_c1.png"));
    // Its pictures are among the battle's downloads: no other picture of
    // the supporter is fetched on the spot.
    const std::string other = UtilFunc::getMasterFairyFilename(s.fairyId, UtilFunc::CARD_SIZE_L2_B, s.limitBreakCount);
    EXPECT_TRUE(device->requests("/resources/card/" + other).empty());

    // The enemy's healer (305 on line 0) plays its cut-in on the way back.
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    PLAYER_INFO& e = b->Get_Enemy();
    SB_CARD_INFO* healer = b->_Get_EnemyCardInfo(1);
    ASSERT_NE(healer, nullptr);
    healer->uniqueSkill.turn = 3;
    e.hp = e.maxHp * 0.4f;
    // The numbers are copied out before the swipe, so the expected file names do not depend on the
    // card after the exchange has run.
    const int fairy = healer->fairyId, lb = healer->limitBreakCnt;
    swipe(b, 0, true);
    std::vector<std::string> cutIn;
    // The cut-in's player is looked for at every check, because its pictures can be read only
    // while it is among the scene's children. If it never appears, the wait ends at the next
    // choice or the result with an empty list, and both checks below fail.
    ASSERT_TRUE(stepUntil([&] {
        for (kite::Node* n : b->getChildren())
            if (auto* p = dynamic_cast<SSPlayer*>(n))
                if (SSController::getSSControllerNo(p) == 150) cutIn = slotImages(150);
        return !cutIn.empty() || b->Get_Mode() == MODE_SELECT_LINE || b->Get_Mode() >= MODE_PRE_RESULT;
    }));
    EXPECT_TRUE(holds(cutIn, UtilFunc::getMasterFairyFilename(fairy, UtilFunc::CARD_SIZE_C1, lb)));
    EXPECT_TRUE(holds(cutIn, UtilFunc::getMasterFairyFilename(fairy, UtilFunc::CARD_SIZE_C2, lb)));
}

TEST_F(BattleExchangeScene, TheTurnCheckColoursTheReturnScreensLinesAndPointsTheArrowsAtTheEnemysNextLine) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    ASSERT_EQ(b->Get_Enemy().line, 0);
    // The line leaders: the player's technique, power, speed; the enemy's
    // next line (1) led by speed.
    const int kElements[3] = {ELEMENT_TECHNIQUE, ELEMENT_POWER, ELEMENT_SPEED};
    for (int line = 0; line < 3; ++line) {
        SB_CARD_INFO* leader = b->_Get_PlayerCardInfo(line * 3 + 1);
        ASSERT_NE(leader, nullptr) << line;
        leader->element = kElements[line];
    }
    // The elements are changed before the swipe, because the return screen made during the turn
    // check takes its colours from them.
    for (SB_CARD_INFO& c : b->Get_Enemy().cards)
        if (c.line == 1 && c.leader) c.element = ELEMENT_SPEED;
    swipe(b, 0, true);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() == MODE_TURN_CHECK && b->Get_SubStep() >= 2; }));
    // The return screen, made anew, wears each line leader's colour.
    EXPECT_EQ(cellOf(b, TIMELINE_RETURN_SELECT, "UserLineL_IN", "ui_card_bg"), "ui_card_bg_tec");
    EXPECT_EQ(cellOf(b, TIMELINE_RETURN_SELECT, "UserLineC_IN", "ui_card_bg"), "ui_card_bg_pow");
    EXPECT_EQ(cellOf(b, TIMELINE_RETURN_SELECT, "UserLineR_IN", "ui_card_bg"), "ui_card_bg_spd");
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    ASSERT_EQ(b->Get_Enemy().line, 1);
    // Against speed: technique beats it, power loses to it, speed is even.
    EXPECT_EQ(cellOf(b, TIMELINE_LINE_SELECT, "UserLineL_IDL", "ui_arrow_0"), "ui_arrow_l0");
    EXPECT_EQ(cellOf(b, TIMELINE_LINE_SELECT, "UserLineL_IDL", "ui_arrow_1"), "ui_arrow_l1");
    EXPECT_EQ(cellOf(b, TIMELINE_LINE_SELECT, "UserLineC_IDL", "ui_arrow_0"), "ui_arrow_s0");
    EXPECT_EQ(cellOf(b, TIMELINE_LINE_SELECT, "UserLineR_IDL", "ui_arrow_1"), "ui_arrow_m1");
}

TEST_F(BattleExchangeScene, AWinBySkillAfterTheFirstExchangePlaysEachEnemysDeathWhereItsCardIsShown) {
    SceneBattle* b = enterQuestBattle(2, 0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    swipe(b, 0, true);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    ASSERT_EQ(b->Get_Enemy().line, 1) << "the enemy's line 1 stands in the centre column";
    SB_CARD_INFO* leader = b->_Get_PlayerCardInfo(1);  // 301, ready after 3 turns
    ASSERT_NE(leader, nullptr);
    leader->uniqueSkill.turn = 3;
    b->Get_Player().work = *leader;
    // With 1 HP left any damage from the skill ends the battle, so the win comes from the skill
    // and not from an exchange.
    b->Get_Enemy().hp = 1;
    b->Click_UnSkillLoc1();
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_DEAD_EFFECT; }));
    ASSERT_EQ(b->Get_EndKind(), END_WIN_SKILL);
    SSTimelineManager* select = b->Get_Timeline(TIMELINE_LINE_SELECT);
    ASSERT_NE(select, nullptr);
    const char* const* idl = SceneBattle::Get_NameTable(true, "IDL");
    int deaths = 0;
    for (int i = 0; i < 9; ++i) {
        const std::pair<SSPlayer*, SSPlayer*>& pair = b->Get_DeathPairs()[i];
        // There are nine pairs, one for each possible place; a pair without a death player belongs
        // to no card and is passed over.
        if (!pair.second) continue;
        ++deaths;
        // The death of the card at place p is animation 197 + p.
        const int place = SSController::getPlayeNo(SSController::getSSControllerNo(pair.second)) - 197;
        const int shown = BattleLineChoice::Enemy_DisplayPosition(1, place);
        EXPECT_EQ(pair.first, select->getSSPlayer(idl[shown])) << "place " << place;
    }
    // Each card of the enemy must have its death; without this count the loop would also pass with
    // no pairs at all.
    EXPECT_EQ(deaths, static_cast<int>(b->Get_Enemy().cards.size()));
}

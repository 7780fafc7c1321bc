// The quest map's decisions without a screen (taps, the header's bar, the
// grid's geometry, the scroll, the drop counters) and its reading of the
// stage data (squares by position and id, their events and drops, symbols,
// the stage's own values).
#include <gtest/gtest.h>

#include <string>

#include "Common/JSON.h"
#include "Quest/QuestMapRules.h"
#include "Quest/QuestStageData.h"

namespace {

TEST(QuestMapRules, TapsAndTheMapWindow) {
    // Each axis is judged alone and 10 itself still taps: (108, 92) is 8 away on both axes and
    // counts as a tap although it lies 11.3 points off.
    const kite::Vec2 start(100, 100);
    const struct {
        kite::Vec2 end;
        bool moved;
    } taps[] = {
        {{110, 100}, false},      // 10 points still taps
        {{90, 110}, false},
        {{100, 110.5f}, true},    // 10.5 along y does not
        {{89.5f, 100}, true},
        {{108, 92}, false},       // both axes under 10
    };
    for (const auto& t : taps)
        EXPECT_EQ(QuestMapRules::movedBeyondTap(start, t.end), t.moved) << t.end.x << "," << t.end.y;
    // The window runs from x 0 to 320 and from y 3 to 243 with its edges inside; half a point
    // beyond is outside.
    const struct {
        kite::Vec2 p;
        bool inside;
    } points[] = {
        {{0, 3}, true}, {{320, 243}, true}, {{160, 243.5f}, false}, {{160, 2.5f}, false}, {{320.5f, 100}, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(QuestMapRules::hitMaskingInside(p.p), p.inside) << p.p.x << "," << p.p.y;
}

TEST(QuestMapRules, TheExperienceBar) {
    UserProfile p;
    p.level = 12;
    p.exp = 300;
    p.minExp = 1200;
    p.maxExp = 1800;
    // exp counts from the start of the level, so minExp is not taken off it: 300 of a span of 1800
    // - 1200 = 600 is half.
    EXPECT_FLOAT_EQ(QuestMapRules::expBarPercent(p), 50);
    p.maxExp = 1200;  // a span below 1 fills nothing
    EXPECT_FLOAT_EQ(QuestMapRules::expBarPercent(p), 0);
    p.maxExp = 1000;
    EXPECT_FLOAT_EQ(QuestMapRules::expBarPercent(p), 0);
    p.level = 999;
    // At level 999 the bar is full though the span is still -200 here, so the level is asked
    // before the span.
    EXPECT_FLOAT_EQ(QuestMapRules::expBarPercent(p), 100);
}

TEST(QuestMapRules, TheGridOnTheMapSprite) {
    // 465.3 is 211.5 x 2.2, and 211.5 is 20 rows of 9 points and 31.5 below them.
    EXPECT_NEAR(QuestMapRules::contentHeight(20), 465.3f, 1e-3f);
    // Row 0 of 20 rows is the top row: 19 x 9 + 31.5 above the foot.
    EXPECT_EQ(QuestMapRules::tilePosition(0, 0, 20), kite::Vec2(5, 19 * 9 + 31.5f));
    // Columns are 10 points apart from 5 on, so column 3 is at 35; row 19 is the last of 20 and
    // has no row under it.
    EXPECT_EQ(QuestMapRules::tilePosition(3, 19, 20), kite::Vec2(35, 31.5f));
    // Background: tiles enough to reach the top row; none above a tile without height.
    EXPECT_EQ(QuestMapRules::backgroundTileCount(20, 800), static_cast<int>(180 / (800 * 0.455f) + 1));
    // The scaled height is a divisor, so 0 needs its own answer. For 800 it is 364, and 180 / 364
    // + 1 = 1.49 is cut to one tile.
    EXPECT_EQ(QuestMapRules::backgroundTileCount(20, 0), 0);
    // 182 is one tile of 400 at scale 0.455, which makes 273 + 364 = 637.
    EXPECT_FLOAT_EQ(QuestMapRules::backgroundTileY(2, 400, 200), 600 * 0.455f + 2 * 182);
    // The scroll centres a point and stays inside the content.
    EXPECT_FLOAT_EQ(QuestMapRules::scrollOffsetFor(100, 2.2f, 465.3f, 240), -(100 * 2.2f) + 120);
    // -(10 x 2.2) + 120 would be 98 and pull the content's edge into the view, so it is held at 0.
    // The 1000 below gives -2080 and is held at -225.3, the content less the view.
    EXPECT_FLOAT_EQ(QuestMapRules::scrollOffsetFor(10, 2.2f, 465.3f, 240), 0);
    EXPECT_FLOAT_EQ(QuestMapRules::scrollOffsetFor(1000, 2.2f, 465.3f, 240), -(465.3f - 240));
}

// entryValue1 carries the item's id and entryValue2 its quantity; the card drops below leave both
// at their defaults.
QuestInfo_::Card drop(const char* kind, int rarity, int id = 0, int quantity = 1) {
    QuestInfo_::Card c;
    c.entryKind = kind;
    c.rarity = rarity;
    c.entryValue1 = id;
    c.entryValue2 = quantity;
    return c;
}

TEST(QuestMapRules, TheDropCounters) {
    QuestInfo_ q;
    const QuestInfo_::Card drops[] = {
        drop("Fairy", 2), drop("Fairy", 3), drop("Oval", 3), drop("Oval", 1),
        drop("Item", 5, 80001, 4), drop("Item", 1, 80001, 2), drop("ContentItem::ApRecover", 0, 90006),
    };
    for (const QuestInfo_::Card& c : drops) q.cards[q.cardCount++] = c;
    // Records are counted, not quantities: the three that are neither Fairy nor Oval give 3,
    // although they hold 4 + 2 + 1 pieces.
    EXPECT_EQ(QuestMapRules::getItemNum(q), 3);
    // Fairy and Oval count as cards here and Item does not, so the item of rarity 5 is no rare
    // card.
    EXPECT_EQ(QuestMapRules::getNormalCardNum(q), 2);
    EXPECT_EQ(QuestMapRules::getRareCardNum(q), 2);  // an oval of rarity 3 is rare
    EXPECT_EQ(QuestMapRules::getEventItemNum(q, 80001, 3), 3 + 4 + 2);
    // 999998 + 4 + 2 would be 1000004; the sum stops at six digits.
    EXPECT_EQ(QuestMapRules::getEventItemNum(q, 80001, 999998), 999999);

    // Ten normal cards move the rare counter and icon 5 points right.
    const QuestMapRules::CounterPlaces nine = QuestMapRules::counterPlaces(9), ten = QuestMapRules::counterPlaces(10);
    EXPECT_FLOAT_EQ(nine.rareLabel, 88);
    EXPECT_FLOAT_EQ(nine.rareIcon, 67);
    EXPECT_FLOAT_EQ(ten.rareLabel, 93);
    EXPECT_FLOAT_EQ(ten.rareIcon, 72);
    EXPECT_FLOAT_EQ(ten.normalLabel, nine.normalLabel);
}

picojson::object parse(const std::string& text) { return JSON::JSONParse(text.c_str()); }

TEST(QuestStageData, ChipsByPositionAndIdWithTheirEvents) {
    struct Case {
        const char* name;
        const char* other;  // the chip's "other" and "success"
        int success;
        int eventKind, dropKind;
    };
    // success is asked before free_square: "2" is a great success with success 1 and a greeting
    // with 0. free_square "1" becomes a random effect only with a drop beside it. The AP item is
    // known by id 90006 even under type Item, and by its type under another id.
    const Case cases[] = {
        {"nothing", "{}", 0, ChipInfo::EVENT_NONE, ChipInfo::DROP_NONE},
        {"great success", "{\"free_square\":\"2\"}", 1, ChipInfo::EVENT_GREAT_SUCCESS, ChipInfo::DROP_NONE},
        {"random effect without a drop", "{\"free_square\":\"1\"}", 0, ChipInfo::EVENT_NONE, ChipInfo::DROP_NONE},
        {"random effect with a card", "{\"free_square\":\"1\",\"drop\":{\"id\":\"101\",\"type\":\"Fairy\"}}", 0,
         ChipInfo::EVENT_RANDOM, ChipInfo::DROP_CARD},
        {"greeting", "{\"free_square\":\"2\"}", 0, ChipInfo::EVENT_GREETING, ChipInfo::DROP_NONE},
        {"NPC battle with an oval", "{\"free_square\":\"3\",\"drop\":{\"id\":\"3\",\"type\":\"Oval\"}}", 0,
         ChipInfo::EVENT_NPC_BATTLE, ChipInfo::DROP_OVAL},
        {"raid with an item", "{\"free_square\":\"4\",\"drop\":{\"id\":\"12\",\"type\":\"Item\"}}", 0,
         ChipInfo::EVENT_RAID, ChipInfo::DROP_ITEM},
        {"the AP item by id", "{\"drop\":{\"id\":\"90006\",\"type\":\"Item\"}}", 0, ChipInfo::EVENT_NONE,
         ChipInfo::DROP_AP_ITEM},
        {"the AP item by type", "{\"drop\":{\"id\":\"7\",\"type\":\"ContentItem::RaidApRecover\"}}", 0,
         ChipInfo::EVENT_NONE, ChipInfo::DROP_AP_ITEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The numbers come as strings, and the id is above what a signed 32-bit integer holds.
        const std::string entry = std::string("{\"results\":[{\"id\":\"4294967295\",\"x\":\"4\",\"y\":\"7\",\"exp\":\"12\","
                                              "\"point\":\"3\",\"check\":\"1\",\"success\":\"") +
                                  std::to_string(c.success) + "\",\"other\":" + c.other + "}]}";
        const QuestStageData stage(parse(entry));
        const ChipInfo at = stage.chipAt(4, 7);
        ASSERT_TRUE(at.found);
        EXPECT_EQ(at.id, 4294967295u);  // ids keep their 32 bits
        EXPECT_EQ(at.exp, 12);
        EXPECT_EQ(at.point, 3);
        EXPECT_EQ(at.check, 1);
        EXPECT_EQ(at.eventKind, c.eventKind);
        EXPECT_EQ(at.dropKind, c.dropKind);
        const ChipInfo byId = stage.chipById(4294967295u);
        ASSERT_TRUE(byId.found);
        EXPECT_EQ(byId.x, 4);
        EXPECT_EQ(byId.dropKind, c.dropKind);
        EXPECT_EQ(byId.eventKind, ChipInfo::EVENT_NONE);  // by id no event is read
        // The same numbers the other way round find nothing, so x and y are not mixed up.
        EXPECT_FALSE(stage.chipAt(7, 4).found);
    }
    // Two entries on one square: the first counts.
    const QuestStageData twice(parse("{\"results\":[{\"id\":\"1\",\"x\":\"0\",\"y\":\"0\"},"
                                     "{\"id\":\"2\",\"x\":\"0\",\"y\":\"0\"}]}"));
    EXPECT_EQ(twice.chipAt(0, 0).id, 1u);
}

TEST(QuestStageData, SymbolsUsersDropsAndTheStage) {
    const QuestStageData stage(parse(R"({
      "event_id": "2", "challenge_count": "5", "badge": 3,
      "event": {"item_id": "80001", "item_quantity": "4", "item_bg": "bg.png"},
      "boss": {"id": "5001"},
      "symbols": [
        {"id": "9001", "seq_number": 1, "symbol_id": 3, "symbol_file": "chibi.png",
         "user": {"id": "2001", "nickname": "鏡", "level": "14", "leader_fairy_id": "103", "phrase": "嗨"},
         "npc_user": {"id": "3001", "level": "20"},
         "drop": {"sequence": "77", "id": "101", "type": "Fairy", "rarity": "3", "quantity": "1"},
         "win": {"image": "w.png", "message": "贏了"}, "finish_script": "f.sc"},
        {"seq_number": 2, "user": {"id": "2002", "level": "9"}}
      ],
      "mini_mivets": [{"id": 1101, "x": 5, "y": 6}]
    })"));
    // The argument is matched with seq_number, not with symbol_id or the place in the list: the
    // first entry has symbol_id 3, yet symbolCheck(3) finds nothing.
    const SymbolInfo one = stage.symbolCheck(1);
    ASSERT_TRUE(one.found);
    EXPECT_EQ(one.id, 9001u);
    EXPECT_EQ(one.user.id, 3001);  // the NPC's id and level over the user's
    EXPECT_EQ(one.user.level, 20);
    EXPECT_EQ(one.user.nickname, "鏡");
    EXPECT_EQ(one.user.leaderFairyId, 103);
    EXPECT_EQ(one.drop.sequence, 77u);
    EXPECT_EQ(one.drop.rarity, 3);
    EXPECT_EQ(one.symbolId, 3);
    EXPECT_EQ(one.symbolFile, "chibi.png");
    EXPECT_EQ(one.winImage, "w.png");
    EXPECT_EQ(one.winMessage, "贏了");
    EXPECT_EQ(one.finishScript, "f.sc");
    // Without an npc_user the user's own level stands.
    EXPECT_EQ(stage.symbolCheck(2).user.level, 9);
    EXPECT_FALSE(stage.symbolCheck(3).found);

    EXPECT_EQ(stage.eventId(), 2);
    EXPECT_EQ(stage.challengeCount(), 5);
    EXPECT_EQ(stage.badge(), 3);
    EXPECT_EQ(stage.eventItemId(), 80001);
    EXPECT_EQ(stage.eventItemQuantity(), 4);
    EXPECT_EQ(stage.eventItemBg(), "bg.png");
    EXPECT_TRUE(stage.bossActive(QUEST_LEAVE_ON_MAP));
    EXPECT_FALSE(stage.bossActive(QUEST_LEAVE_STAGE_BOSS));  // after the boss battle
    // An empty boss object is no boss, even on the map.
    EXPECT_FALSE(QuestStageData(parse("{\"boss\":{}}")).bossActive(QUEST_LEAVE_ON_MAP));
    ASSERT_EQ(stage.miniMivets().size(), 1u);
    EXPECT_EQ(stage.miniMivets()[0].id, 1101);
    EXPECT_EQ(stage.miniMivets()[0].y, 6);
}

}  // namespace

// The bath's replies read through the checked reader, the finish body and
// the items' count lines.
#include <gtest/gtest.h>

#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Scene/bath/BathReplyCodec.h"

namespace {

// Literal JSON goes through the codec's readStart and readFinish into a bath::BathInfo, and the
// checks follow what is left in that record. Good entries are mixed with missing keys, wrong types
// and surplus ones, so the expected values double as a list of the defaults. The finish body, the
// count line and the portrait places are then derived from such records or from plain numbers. The
// finish body needs a start reply read and an item chosen first.
TEST(BathCodec, TheStartReplyKeepsThreeCharactersAndReadsEachLinesWaitSoundsAndSpeaker) {
    bath::BathInfo info;
    ASSERT_TRUE(BathReplyCodec::readStart(R"({
        "before_messages": [{"text": "hello"}, {"text": "later"}],
        "main_user_fairy_id": 11,
        "user_fairies": [{"id": 11, "image": "a.jpg"}, {"id": 12}, {"id": 0, "image": "c.jpg"}, {"id": 14, "image": "d.jpg"}],
        "bath_items": [{"id": 2, "name": "oil", "quantity": -1}, {"id": 1, "quantity": 0}, "junk"],
        "mivet_messages": [
            {"text": "a", "mivet_id": 0, "se": "splash", "voice": "v1", "wait": 5},
            {"text": "b", "wait": 0},
            {"text": "c", "wait": "7", "voice": ""},
            {"text": "d", "wait": -2}
        ],
        "questions": "not a list"
    })", info));
    EXPECT_EQ(info.beforeLines, (std::vector<std::string>{"hello", "later"}));
    EXPECT_EQ(info.mainCharacter, 11);
    // The reply lists four characters and the fourth is dropped. The entry with id 0 keeps its
    // place, so an index still matches the reply.
    ASSERT_EQ(info.characterCount, 3);
    EXPECT_EQ(info.characters[1].id, 12);
    EXPECT_EQ(info.characters[1].image, "");
    EXPECT_EQ(info.characters[2].id, 0);
    ASSERT_EQ(info.items.size(), 2u);
    EXPECT_EQ(info.items[0].quantity, -1);
    EXPECT_STREQ(info.items[0].name, "oil");
    // Picture names come from the id padded to five digits, so id 2 gives bath_item_00002.
    EXPECT_EQ(info.items[0].info.thumbImage, "bath_item_00002_t1.jpg");
    EXPECT_EQ(info.items[0].info.largeImage, "bath_item_00002_l1.jpg");
    ASSERT_EQ(info.freeTalk.size(), 4u);
    // In reply order: 5 is kept, 0 and the string "7" both become 3, and -2 passes unchanged. A
    // missing or empty sound stays empty instead of turning into a bare ".m4a".
    struct Case {
        int wait;
        const char* se;
        const char* voice;
    } cases[] = {{5, "splash.m4a", "v1.m4a"}, {3, "", ""}, {3, "", ""}, {-2, "", ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(info.freeTalk[i].wait, cases[i].wait) << i;
        EXPECT_EQ(info.freeTalk[i].se, cases[i].se) << i;
        EXPECT_EQ(info.freeTalk[i].voice, cases[i].voice) << i;
        EXPECT_EQ(info.freeTalk[i].mivetId, 0) << i;
    }
    EXPECT_TRUE(info.questions.empty());
}

TEST(BathCodec, NoObjectLeavesEmptyListsAndTheFinishReplyReadsBondsLinesAndVoices) {
    bath::BathInfo info;
    // The cast gives the braced list one element type; a bare nullptr would not deduce beside the
    // string literals.
    for (const char* bad : {static_cast<const char*>(nullptr), "", "[]", "{ error: code=500}"}) {
        EXPECT_FALSE(BathReplyCodec::readStart(bad, info)) << (bad ? bad : "null");
        EXPECT_EQ(info.characterCount, 0);
        EXPECT_TRUE(info.items.empty());
    }
    ASSERT_TRUE(BathReplyCodec::readFinish(R"({"after_messages": [{"text": "thanks"}], "before_skb": 40.5,
        "after_skb": 70, "messages": [{"text": "r", "mivet_id": 0}], "after_voices": ["x", 3, "", "y"],
        "kizuna_message": ""})", info));
    EXPECT_EQ(info.afterLines, (std::vector<std::string>{"thanks"}));
    EXPECT_DOUBLE_EQ(info.bondBefore, 40.5);
    EXPECT_DOUBLE_EQ(info.bondAfter, 70);
    EXPECT_EQ(info.resultLines.size(), 1u);
    // The number and the empty string are dropped, and the rest keep their order.
    EXPECT_EQ(info.afterVoices, (std::vector<std::string>{"x.m4a", "y.m4a"}));
    EXPECT_TRUE(info.bondMessage.empty());
}

TEST(BathCodec, TheFinishBodyNamesTheChosenItemAndTheCharactersAboveZeroInOrder) {
    bath::BathInfo info;
    ASSERT_TRUE(BathReplyCodec::readStart(R"({"main_user_fairy_id": 7,
        "user_fairies": [{"id": 7}, {"id": 0}, {"id": 9}],
        "bath_items": [{"id": 4, "quantity": 2}, {"id": 5, "quantity": -1}]})", info));
    // chosenItem is an index into items, not an id: 1 picks the entry with id 5.
    info.chosenItem = 1;
    EXPECT_EQ(BathReplyCodec::finishBody(info), R"({"bath_item_id":5,"main_user_fairy_id":7,"user_fairy_ids":[7,9]})");
}

TEST(BathCodec, ItemsCountLinesAndCharacterPlaces) {
    EXPECT_EQ(BathReplyCodec::quantityText(3), "持有數：3個");  // the built-in text without the table
    struct Case {
        int count, i;
        float x;
    } cases[] = {{1, 0, 160}, {2, 0, 100}, {2, 1, 220}, {3, 0, 160}, {3, 1, 70}, {3, 2, 250}};
    // One portrait stands at 160; two stand 60 to either side of it; of three the first takes the
    // middle, the second the left and the third the right.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(BathReplyCodec::characterX(c.count, c.i), c.x) << c.count << " " << c.i;
    bath::BathInfo info;
    ASSERT_TRUE(BathReplyCodec::readStart(R"({"bath_items": [{"id": 1, "quantity": 0}, {"id": 2, "quantity": 0}, {"id": 3, "quantity": 5}]})", info));
    EXPECT_FALSE(BathReplyCodec::choosable(info));  // the third is not offered
    // A quantity of -1 means no count, so it makes the list choosable where 0 did not.
    info.items[1].quantity = -1;
    EXPECT_TRUE(BathReplyCodec::choosable(info));
}

}  // namespace

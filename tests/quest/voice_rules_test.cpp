// Which of the deck's voices the quest map draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "Quest/QuestVoiceRules.h"

namespace {

// Builds one voiced card from pairs of category and file stem. The stems carry no extension; the
// names the pick is expected to return end in ".m4a".
VoiceCardInfo card(int id, std::initializer_list<std::pair<int, const char*>> files) {
    VoiceCardInfo v;
    v.fairyId = id;
    for (const auto& f : files) v.addMasterFile(f.first, f.second);
    return v;
}

TEST(QuestVoiceRules, DrawsOnlyFromTheDeckCardsWithFilesOfTheCategory) {
    const std::vector<VoiceCardInfo> voices = {
        card(101, {{2000, "a_2000"}, {3000, "a_3000"}}),
        card(102, {{3001, "b_3001"}}),
        card(103, {{2000, "c_2000"}}),  // not in the deck
    };
    // -1 is an empty slot. Card 103 has a 2000 file too but is in no slot, so 2000 leaves only
    // a_2000: one candidate at most per category makes the random draw predictable.
    const std::vector<int> deck = {-1, 101, -1, 102, -1, -1, -1, -1, -1};
    const struct {
        std::vector<VoiceCardInfo> voices;
        int category;
        std::string file;
    } cases[] = {
        {voices, 2000, "a_2000.m4a"},
        {voices, 3000, "a_3000.m4a"},
        {voices, 3001, "b_3001.m4a"},
        {voices, 1000, ""},  // no card has happy voices
        {{}, 2000, ""},      // a deck without voiced cards
        {voices, 4242, ""},  // not a voice category
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(QuestVoiceRules::pick(c.voices, deck, c.category), c.file);
    }
}

TEST(QuestVoiceRules, ACardInTwoSlotsIsDrawnTwiceAsOften) {
    const std::vector<VoiceCardInfo> voices = {card(101, {{2000, "a"}}), card(102, {{2000, "b"}})};
    // Card 101 fills two of the three slots, so its share should be 2/3.
    const std::vector<int> deck = {101, 101, 102};
    srand48(7);
    std::map<std::string, int> drawn;
    for (int i = 0; i < 3000; ++i) ++drawn[QuestVoiceRules::pick(voices, deck, 2000)];
    EXPECT_EQ(drawn.size(), 2u);
    // Over 3000 draws the share's standard deviation is about 0.009, so 0.05 leaves more than five
    // of them.
    EXPECT_NEAR(drawn["a.m4a"] / 3000.0, 2.0 / 3, 0.05);
}

TEST(QuestVoiceRules, SlotsAndLeaderOfTheDeckUsed) {
    UserDeck decks;
    decks.slot(2, 1).fairyId = 101;
    decks.slot(2, 8).fairyId = 105;
    const std::vector<int> ids = QuestVoiceRules::slotCards(decks, 2);
    ASSERT_EQ(ids.size(), 9u);
    EXPECT_EQ(ids[1], 101);
    EXPECT_EQ(ids[8], 105);
    EXPECT_EQ(QuestVoiceRules::leaderCard(decks, 2), 101);
    // A deck number without slots gives an empty list, and a leader of -1, the same value as an
    // empty slot.
    EXPECT_TRUE(QuestVoiceRules::slotCards(decks, 5).empty());
    EXPECT_EQ(QuestVoiceRules::leaderCard(decks, -1), -1);
}

}  // namespace

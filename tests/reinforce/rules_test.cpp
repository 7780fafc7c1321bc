// The reinforce scene's rules without the engine: the compositions and
// element-costs replies, the material slots, the cost and readiness, the
// execute body, the list predicates and the stored filters, the lazy grid,
// select all's first entry, the pulse and the reward popup's layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Scene/FilterState.h"
#include "Scene/ReinforceCodec.h"
#include "Scene/ReinforceLayout.h"
#include "Scene/ReinforceModel.h"
#include "engine/MessageBox.h"

using mivet::FilterState;
namespace ReinforceCodec = mivet::ReinforceCodec;
using mivet::ReinforceLayout;
using mivet::ReinforceModel;

namespace {

// Without a fairy argument the master id is derived from the user card id, 41 giving 1041, so that
// cards with different ids are not twins by accident. A test that wants twins passes the same
// nonzero fairy twice; 0 means "derive it". Level 5 of 30 keeps the card clear of both the
// level-one and the max-level rules until a test changes it.
FairyCardInfo card(int32_t id, int32_t rarity = 1, int32_t fairy = 0) {
    FairyCardInfo c;
    c.userFairyId = id;
    c.rarity = rarity;
    c.fairyId = fairy ? fairy : 1000 + id;
    c.level = 5;
    c.maxLevel = 30;
    c.element = 0;
    return c;
}

// A model whose candidates are the cards, each with its record.
ReinforceModel modelOf(const std::vector<FairyCardInfo>& cards, const std::vector<mivet::CompositionCardInfo>& records) {
    // Only the two candidate lists and the records are filled. The base, the money, the slots and
    // the shown list keep the model's defaults, so a test that depends on one of them sets it
    // itself.
    ReinforceModel m;
    m.baseCandidates = cards;
    m.materialCandidates = cards;
    m.setRecords(records);
    return m;
}

// Leader and deck are separate flags, so a test can have a card in the deck that is not the
// leader. The user card id is what ties the record to its card.
mivet::CompositionCardInfo record(int32_t id, int32_t cost, bool deck = false, bool leader = false) {
    mivet::CompositionCardInfo r;
    r.userFairyId = id;
    r.composeCost = cost;
    r.inDeck = deck;
    r.leader = leader;
    return r;
}

// ---------------------------------------------------------------- replies

// The top before a base is chosen: an empty base, and no error reported
// (an error is the player's message box).
TEST(ReinforceReplies, NoBaseYetIsAnEmptyBaseWithoutAnError) {
    // The recorder is one instance shared by the whole process. Without the clear, messages
    // recorded by an earlier test would still be there and fail the last check here.
    kite::MessageBoxRecorder::getInstance()->clear();
    const ReinforceCodec::Top top =
        ReinforceCodec::readTop(R"({"base_user_fairy":{"user_fairy_id":0},"elements":[{"user_fairy_id":0}]})");
    EXPECT_EQ(top.base.userFairyId, 0);
    EXPECT_TRUE(top.candidates.empty());
    EXPECT_TRUE(kite::MessageBoxRecorder::getInstance()->records().empty());
}

// The reply names no base itself (its id is 0), so the base can only come from the id handed to
// applyTop. Of the four elements two are usable: the one with id 0 and the bare number 5 are
// dropped without losing their neighbours.
TEST(ReinforceReplies, TheCompositionsReplyGivesBaseCandidatesButtonsAndRewards) {
    const char* reply =
        R"({"base_user_fairy":{"user_fairy_id":0},
            "elements":[{"user_fairy_id":41,"level":3,"in_deck?":true,"compose_cost":300,"leader?":false},
                        {"user_fairy_id":7,"level":1,"in_deck?":false,"compose_cost":500,"leader?":true},
                        {"user_fairy_id":0}, 5],
            "selected_limit_count":5,
            "left_button":{"image":"a.png","text":"L","url":"u"},
            "center_button":{"image":"","text":"C","url":"v"},
            "rewards":[{"type":2,"message":"m","image_icon":"i","image_icons":["x/1.png","x/2.png"]},
                       {"type":9,"message":"?"}]})";
    const ReinforceCodec::Top top = ReinforceCodec::readTop(reply);
    ReinforceModel m;
    // This is a variable because applyTop takes the id by reference: it picks the base with it and
    // then writes 0 back, so the same choice is not applied again with the next reply.
    int32_t wanted = 7;
    m.applyTop(top, wanted);
    EXPECT_EQ(wanted, 0);
    EXPECT_EQ(m.base.userFairyId, 7);  // the base the id named
    ASSERT_EQ(m.baseCandidates.size(), 2u);  // no user card id: skipped
    EXPECT_EQ(m.baseCandidates[0].userFairyId, 41);
    EXPECT_EQ(m.baseCandidates[0].level, 3);
    // One reply fills both lists: the same two elements serve as base candidates and as material
    // candidates.
    EXPECT_EQ(m.materialCandidates.size(), 2u);
    EXPECT_TRUE(m.isDeckCard(m.baseCandidates[0]));
    EXPECT_TRUE(m.isLeaderCard(m.baseCandidates[1]));
    // The lookup returns a pointer that is null for a card without a record, so reading through it
    // relies on the reply having supplied a record for card 7.
    EXPECT_EQ(m.getComposeInfo(m.baseCandidates[1])->composeCost, 500);
    EXPECT_EQ(m.buttons[0].present, 1);
    EXPECT_EQ(m.buttons[0].url, "u");
    EXPECT_EQ(m.buttons[1].present, 0);  // no image: an empty button, its texts not read
    EXPECT_EQ(m.buttons[1].text, "");
    // The reply has no entry at all for the third button, which ends up the same as one whose
    // image is empty.
    EXPECT_EQ(m.buttons[2].present, 0);
    ASSERT_EQ(m.rewards.size(), 2u);
    EXPECT_EQ(m.rewards[0].image_icons.size(), 2u);
    // A reward of a type the other tests do not use is kept with its number instead of being
    // dropped while reading.
    EXPECT_EQ(m.rewards[1].type, 9);
    EXPECT_TRUE(m.rewardsPending);
}

// The id passed in takes precedence over the reply's own base, but only if it is among the
// candidates. With base 41 in the reply, 0 gives 41, 7 gives 7, and 99, which no element carries,
// falls back to 41. The id is reset to 0 in each case, and a reply without rewards leaves none
// pending.
TEST(ReinforceReplies, TheBaseIdIsClearedWhetherItNamesACandidateOrNot) {
    const char* reply = R"({"base_user_fairy":{"user_fairy_id":41},"elements":[{"user_fairy_id":41},{"user_fairy_id":7}]})";
    const struct {
        int32_t wanted;
        int32_t base;
    } cases[] = {{0, 41}, {7, 7}, {99, 41}};
    for (const auto& c : cases) {
        ReinforceModel m;
        int32_t id = c.wanted;
        m.applyTop(ReinforceCodec::readTop(reply), id);
        EXPECT_EQ(m.base.userFairyId, c.base) << c.wanted;
        EXPECT_EQ(id, 0) << c.wanted;
        EXPECT_FALSE(m.rewardsPending);
    }
}

TEST(ReinforceReplies, EmptyOrBrokenRepliesKeepTheCandidatesAndCosts) {
    // One model goes through all three texts in turn, so the lists have to survive each of them
    // and not just the first.
    ReinforceModel m = modelOf({card(41), card(7)}, {record(41, 300), record(7, 500)});
    int32_t id = 0;
    // An empty element list, text that does not parse and an object without the key are treated
    // alike: there is nothing to apply, so what the model already holds stays.
    for (const char* text : {"{\"elements\":[]}", "not json", "{}"}) {
        m.applyTop(ReinforceCodec::readTop(text), id);
        m.applyCosts(ReinforceCodec::readCosts(text));
        EXPECT_EQ(m.baseCandidates.size(), 2u) << text;
        EXPECT_EQ(m.materialCandidates.size(), 2u) << text;
        EXPECT_EQ(m.getComposeInfo(card(7))->composeCost, 500) << text;
        // Any id of 0 or below counts as "no base", so the check does not depend on which of those
        // values an unset card carries.
        EXPECT_LE(m.base.userFairyId, 0) << text;  // no base in an empty reply
    }
}

TEST(ReinforceReplies, ElementCostsNameTheMaterialCandidatesInReplyOrderSkippingUnknownIds) {
    // The model's order is 41, 7, 8 while the reply lists 8, 999, 7, which makes it visible whose
    // order the result follows.
    ReinforceModel m = modelOf({card(41), card(7), card(8)}, {record(41, 300), record(7, 500), record(8, 1)});
    m.applyCosts(ReinforceCodec::readCosts(
        R"({"elements":[{"user_fairy_id":8,"compose_cost":20},{"user_fairy_id":999,"compose_cost":1},{"user_fairy_id":7,"compose_cost":70}]})"));
    ASSERT_EQ(m.materialCandidates.size(), 2u);
    EXPECT_EQ(m.materialCandidates[0].userFairyId, 8);
    EXPECT_EQ(m.materialCandidates[1].userFairyId, 7);
    EXPECT_EQ(m.getComposeInfo(card(8))->composeCost, 20);
    EXPECT_EQ(m.getComposeInfo(card(7))->composeCost, 70);
    // Card 41 is not in the costs reply. It drops out of the material candidates, but its record
    // and its old cost of 300 remain available to lookups.
    EXPECT_EQ(m.getComposeInfo(card(41))->composeCost, 300);
    EXPECT_EQ(m.getComposeInfo(card(999)), nullptr);
}

TEST(ReinforceReplies, TheExecuteReplyAndBody) {
    EXPECT_EQ(ReinforceCodec::readReturnUrl(R"({"return_url":"compositions/results/1"})"), "compositions/results/1");
    // A value of the wrong type reads as an empty url, and so does a null reply, so a caller has
    // one case to test for.
    EXPECT_EQ(ReinforceCodec::readReturnUrl(R"({"return_url":5})"), "");
    EXPECT_EQ(ReinforceCodec::readReturnUrl(nullptr), "");
    ReinforceModel m;
    // The slots are written directly, past setSozai, to leave a gap between 0 and 3. The ids are
    // gathered from the slots themselves in slot order, and the empty ones between them add
    // nothing to the body.
    m.materials[0] = card(41);
    m.materials[3] = card(7);
    EXPECT_EQ(ReinforceCodec::executeBody(m.executeIds()), R"({"element_ids":[41,7]})");
    EXPECT_EQ(ReinforceCodec::executeBody({}), R"({"element_ids":[]})");
}

// ---------------------------------------------------------------- cost and readiness

TEST(ReinforceRules, CostAndReadinessAgainstMoneyAndRarity) {
    // The two materials cost 300 + 500 = 800. Money equal to the cost is enough, 799 is not. A
    // material of rarity 3 turns READY into WARN, but only once the cost can be paid: at 799 the
    // answer is NOT_READY whatever the rarity. Without a base it is NOT_READY even with enough
    // money.
    const struct {
        int32_t money;
        int32_t secondRarity;
        bool withBase;
        int readiness;
    } cases[] = {
        {800, 2, true, ReinforceModel::READY}, {799, 2, true, ReinforceModel::NOT_READY},
        {800, 3, true, ReinforceModel::WARN},  {799, 3, true, ReinforceModel::NOT_READY},
        {800, 0, true, ReinforceModel::READY}, {800, 2, false, ReinforceModel::NOT_READY},
    };
    for (const auto& c : cases) {
        ReinforceModel m = modelOf({card(1), card(41), card(7, c.secondRarity)}, {record(1, 0), record(41, 300), record(7, 500)});
        if (c.withBase) m.base = card(1);
        m.money = c.money;
        // setSozai returns true when the card went into a slot, and it brings cost and
        // materialCount up to date itself, so no calcCoin call is needed before they are read
        // below.
        EXPECT_TRUE(m.setSozai(card(41)));
        EXPECT_TRUE(m.setSozai(card(7, c.secondRarity)));
        EXPECT_EQ(m.cost, 800);
        EXPECT_EQ(m.materialCount, 2);
        EXPECT_EQ(m.checkConfirm(), c.readiness) << c.money << " " << c.secondRarity << " " << c.withBase;
    }
    ReinforceModel none = modelOf({card(1)}, {record(1, 0)});
    none.base = card(1);
    // Money is more than enough here, so NOT_READY can only come from the empty slots.
    none.money = 1000;
    EXPECT_EQ(none.checkConfirm(), ReinforceModel::NOT_READY);  // no materials
}

TEST(ReinforceRules, TheBaseInASlotLeavesItAndBigCostsDoNotWrap) {
    ReinforceModel m = modelOf({card(41), card(7), card(8)},
                               {record(41, 300), record(7, INT32_MAX), record(8, INT32_MAX)});
    m.setSozai(card(41));
    m.setSozai(card(7));
    m.setSozai(card(8));
    // Assigning the base does not touch the slots. The calcCoin call after it is what takes card
    // 41 out of its slot and recounts, so the order of these two lines matters.
    m.base = card(41);
    m.calcCoin();
    EXPECT_EQ(m.checkSozaiSetIndex(41), -1);
    EXPECT_EQ(m.materialCount, 2);
    // The sum is 4294967294. Held in 32 bits it would wrap to -2, which any amount of money would
    // cover. The cast comes before the multiplication so that the expected value does not overflow
    // either.
    EXPECT_EQ(m.cost, 2 * static_cast<int64_t>(INT32_MAX));  // 64 bits: not a payable negative
    // Even the largest amount of money a 32-bit field can hold is below that cost.
    m.money = INT32_MAX;
    EXPECT_EQ(m.checkConfirm(), ReinforceModel::NOT_READY);
    // A card without a record costs nothing and is neither leader nor deck card.
    EXPECT_EQ(m.getComposeInfo(card(555)), nullptr);
    // Both predicates have to cope with the null record that the lookup gives for an unknown card.
    EXPECT_FALSE(m.isLeaderCard(card(555)));
    EXPECT_FALSE(m.isDeckCard(card(555)));
}

TEST(ReinforceRules, SlotsKeepTheirPlacesAndHoldTwentyAtMost) {
    std::vector<FairyCardInfo> cards;
    std::vector<mivet::CompositionCardInfo> records;
    for (int i = 1; i <= 22; ++i) {
        cards.push_back(card(i));
        records.push_back(record(i, 10));
    }
    ReinforceModel m = modelOf(cards, records);
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(m.setSozai(card(i)));
    // False has two meanings: the card was refused because no slot is free, as here, or it was
    // already in a slot and has been removed, as with card 4 below. Looking up the card's slot
    // index tells them apart.
    EXPECT_FALSE(m.setSozai(card(21)));  // full
    EXPECT_EQ(m.getSozaiSelectIndex(), -1);
    EXPECT_FALSE(m.setSozai(card(4)));  // a second tap takes it out again
    EXPECT_EQ(m.checkSozaiSetIndex(4), -1);
    // Cards 1 to 20 went into slots 0 to 19, so card 4 leaves slot 3 empty. The later cards do not
    // move up, and the freed slot is the next one to be filled.
    EXPECT_EQ(m.getSozaiSelectIndex(), 3);
    EXPECT_TRUE(m.setSozai(card(22)));  // into the freed slot
    EXPECT_EQ(m.checkSozaiSetIndex(22), 3);
    EXPECT_EQ(m.materialCount, 20);
    EXPECT_EQ(m.cost, 200);
}

// selectFrom takes a start index into the shown list, walks on from there, skips cards that are
// already materials and stops when the slots or the entries run out. It returns the indexes it
// placed, so the caller can mark just those. The start index comes from selectAllStart, which
// gives the first entry of the topmost row in view: 10 is row 2 with five entries to a row.
TEST(ReinforceRules, SelectAllFillsTheFreeSlotsFromItsFirstEntry) {
    std::vector<FairyCardInfo> cards;
    std::vector<mivet::CompositionCardInfo> records;
    for (int i = 1; i <= 30; ++i) {
        cards.push_back(card(i));
        records.push_back(record(i, 1));
    }
    ReinforceModel m = modelOf(cards, records);
    // The shown list is set by hand, so index i is card i + 1 and the expected indexes do not
    // depend on any filter.
    m.shown = cards;
    // With 8 of 20 slots taken, 12 are free. The walk from 0 passes entries 0 to 7 and places 8 to
    // 19, leaving 20 to 29 unplaced.
    for (int i = 1; i <= 8; ++i) m.setSozai(card(i));  // 12 free slots
    const std::vector<int> placed = m.selectFrom(0);
    ASSERT_EQ(placed.size(), 12u);
    EXPECT_EQ(placed.front(), 8);  // entries 0..7 were materials already
    EXPECT_EQ(placed.back(), 19);
    EXPECT_EQ(m.materialCount, 20);
    // From further down: only entries from there on.
    ReinforceModel low = modelOf(cards, records);
    low.updateSozaiList();
    // The indexes expected below only hold if the filter let all 30 cards through, so the test
    // stops here if it did not.
    ASSERT_EQ(low.shown.size(), 30u);
    // Twenty slots are free but only five entries lie at or after 25. The walk does not wrap round
    // to the top to fill the rest.
    const std::vector<int> fromBottom = low.selectFrom(25);
    EXPECT_EQ(fromBottom, (std::vector<int>{25, 26, 27, 28, 29}));
    // Clear all empties every slot and names the entries to unmark.
    EXPECT_EQ(low.clearAll(), (std::vector<int>{25, 26, 27, 28, 29}));
    EXPECT_EQ(low.materialCount, 0);
    // The topmost row in view: n 30, content 360, at the top (offset 200 - 360) and bottom (0).
    EXPECT_EQ(ReinforceLayout::selectAllStart(30, 360, 200 - 360), 0);
    // At the bottom the rows from 2 on are in view (row 2 in part).
    EXPECT_EQ(ReinforceLayout::selectAllStart(30, 360, 0), 10);
}

// ---------------------------------------------------------------- filters

TEST(ReinforceFilters, BaseAndMaterialPredicates) {
    FairyCardInfo maxed = card(10);
    maxed.level = maxed.maxLevel;
    FairyCardInfo material = card(11, 1);
    // This flag marks a card that serves only as material: it keeps the card out of the base list
    // and is what the material-only filter looks for.
    material.sozaiCard = true;
    material.level = 1;
    FairyCardInfo levelOne = card(12);
    levelOne.level = 1;
    FairyCardInfo free = card(13);
    free.freeSkillId = 201;
    FairyCardInfo speed = card(14);
    speed.element = 2;
    const FairyCardInfo rare = card(15, 4);
    // Twins are different user cards with the same master id. One pair has rarity 3 and the other
    // rarity 2, because the twin rule applies to the first and not to the second.
    const FairyCardInfo twinA = card(16, 3, 500), twinB = card(17, 3, 500);
    const FairyCardInfo lowTwinA = card(18, 2, 501), lowTwinB = card(19, 2, 501);
    const FairyCardInfo leader = card(20), inDeck = card(21);
    // Every card goes in as a candidate, since whether a card has a twin is decided by counting
    // the model's candidates and not by the card alone.
    ReinforceModel m = modelOf({maxed, material, levelOne, free, speed, rare, twinA, twinB, lowTwinA, lowTwinB, leader, inDeck},
                               {record(20, 1, true, true), record(21, 1, true)});
    // The base is a card outside the list, so the rule that the base cannot be its own material
    // does not interfere with the cases.
    m.base = card(99);
    // Builds a filter that hides as little as possible and then lets the case change one setting,
    // so a rejected card can be traced to that setting. The argument is a plain function pointer,
    // so the lambdas passed in cannot capture anything.
    auto with = [](void (*set)(FilterState&)) {
        FilterState f;
        f.rarityChoice = FilterState::kRarityAll;
        f.hideMaxLevel = false;
        f.hideDeckCards = false;
        set(f);
        return f;
    };
    // Each row gives a filter, a card, and whether the base list (moto) and the material list
    // (sozai) accept it. Many settings affect only one list: max level and the material flag
    // matter for the base, while material only, level one, free skill, twins, leader and deck
    // matter for materials. Element and rarity restrict both. A rarity choice of 2 admits up to
    // rarity 3, and 3 up to rarity 4.
    const struct {
        const char* what;
        FilterState filter;
        const FairyCardInfo* card;
        bool moto, sozai;
    } cases[] = {
        {"plain", with([](FilterState&) {}), &levelOne, true, true},
        {"max level hidden from the base list", with([](FilterState& f) { f.hideMaxLevel = true; }), &maxed, false, true},
        {"max level shown", with([](FilterState&) {}), &maxed, true, true},
        {"a material card is never a base", with([](FilterState&) {}), &material, false, true},
        {"material only", with([](FilterState& f) { f.materialOnly = true; }), &levelOne, true, false},
        {"material only lets materials in", with([](FilterState& f) { f.materialOnly = true; }), &material, false, true},
        {"level one only", with([](FilterState& f) { f.levelOneOnly = true; }), &free, true, false},
        {"level one only passes level 1", with([](FilterState& f) { f.levelOneOnly = true; }), &levelOne, true, true},
        {"free skill hidden", with([](FilterState& f) { f.hideFreeSkill = true; }), &free, true, false},
        {"element", with([](FilterState& f) { f.element = 2; }), &levelOne, false, false},
        {"element passes its own", with([](FilterState& f) { f.element = 2; }), &speed, true, true},
        {"rarity up to 3", with([](FilterState& f) { f.rarityChoice = 2; }), &rare, false, false},
        {"rarity up to 4", with([](FilterState& f) { f.rarityChoice = 3; }), &rare, true, true},
        {"twins of rarity 3 hidden", with([](FilterState& f) { f.hideTwins = true; }), &twinA, true, false},
        {"twins of rarity 2 stay", with([](FilterState& f) { f.hideTwins = true; }), &lowTwinA, true, true},
        {"a leader is never a material", with([](FilterState&) {}), &leader, true, false},
        {"deck cards hidden", with([](FilterState& f) { f.hideDeckCards = true; }), &inDeck, true, false},
        {"deck cards shown", with([](FilterState&) {}), &inDeck, true, true},
    };
    for (const auto& c : cases) {
        m.filter = c.filter;
        EXPECT_EQ(m.checkFilterSettingMoto(*c.card), c.moto) << c.what;
        EXPECT_EQ(m.checkFilterSettingSozai(*c.card), c.sozai) << c.what;
    }
    // True means "has a twin and is to be hidden". The filter left by the last case does not hide
    // twins, so this predicate answers from the cards alone and the setting is applied by its
    // caller.
    EXPECT_TRUE(m.checkFilterSozaiLimitbreak(twinB));
    EXPECT_FALSE(m.checkFilterSozaiLimitbreak(lowTwinB));
    EXPECT_FALSE(m.checkFilterSozaiLimitbreak(rare));
    // The base itself is never a material.
    m.filter = with([](FilterState&) {});
    // The same card passed as a material in the "plain" case under the same filter, so only its
    // being the base can exclude it now.
    m.base = levelOne;
    EXPECT_FALSE(m.checkFilterSettingSozai(levelOne));
}

TEST(ReinforceFilters, TwinsAreCountedPerMasterCardNotPairwise) {
    std::vector<FairyCardInfo> cards;
    // Cards 1 and 2 share master id 7 and the rest get one each from 10003 up. All have rarity 3,
    // so the twin rule applies to every card and the count alone decides.
    for (int i = 1; i <= 1000; ++i) cards.push_back(card(i, 3, i <= 2 ? 7 : 10000 + i));
    ReinforceModel m = modelOf(cards, {});
    m.base = card(5000);
    m.filter.hideTwins = true;
    m.filter.hideDeckCards = false;
    // The rarity limit is lifted so that these rarity 3 cards cannot be missing from the list for
    // a reason other than twins.
    m.filter.rarityChoice = FilterState::kRarityAll;
    m.updateSozaiList();
    // Both twins go, not just the surplus copy: 1000 - 2 = 998.
    EXPECT_EQ(m.shown.size(), 998u);
    for (const FairyCardInfo& c : m.shown) EXPECT_NE(c.fairyId, 7);
}

TEST(ReinforceFilters, StoredFiltersStartAsDefaultsAndCompareWhatTheListsShow) {
    // The stored filters live outside any model and keep their values between uses, so they are
    // reset before the defaults are read.
    mivet::resetStoredFilters();
    EXPECT_TRUE(mivet::filter_init);
    EXPECT_EQ(mivet::filter_sozai.rarityChoice, 1);
    EXPECT_EQ(mivet::filter_sozai.sortOrder, FilterState::kSortAcquisition);
    EXPECT_TRUE(mivet::filter_base.hideMaxLevel);
    EXPECT_TRUE(mivet::filter_sozai.hideDeckCards);
    ReinforceModel m;
    m.filter = mivet::filter_sozai;
    FilterState other = m.filter;
    other.form = FilterState::FORM_MATERIAL;
    other.page = 3;
    EXPECT_TRUE(m.cmpFilter(other));  // form and page aside
    other.sortOrder = 2;
    EXPECT_FALSE(m.cmpFilter(other));  // a sort-only change is a change
    // Starting again from the model's filter undoes the sort change. Otherwise that difference
    // alone would make the next comparison false, and the twin setting would not be tested.
    other = m.filter;
    other.hideTwins = true;
    EXPECT_FALSE(m.cmpFilter(other));
}

// ---------------------------------------------------------------- layout

TEST(ReinforceLayoutRules, TheLazyGridMakesTheRowsInViewAndHoldsKInRange) {
    const ReinforceLayout::Grid& g = ReinforceLayout::materialGrid();
    const struct {
        int n;
        bool bottom;
        int last;
    } cases[] = {{0, false, -1}, {0, true, -1}, {7, false, 6}, {7, true, 6}, {300, true, 299}};
    for (const auto& c : cases) {
        const float h = ReinforceLayout::contentHeight(g, c.n);
        // The offset is 0 at the bottom of the list and the view height minus the content height
        // at the top, so it is negative at the top of a list taller than the view.
        const float y = c.bottom ? 0 : g.viewH - h;
        EXPECT_EQ(ReinforceLayout::lazyLast(c.n, y, g), c.last) << c.n << " " << c.bottom;
    }
    // 300 at the top: the rows in view and one more, far from all 300.
    const int top = ReinforceLayout::lazyLast(300, g.viewH - ReinforceLayout::contentHeight(g, 300), g);
    // The bounds are loose on purpose of the rule: at least 15 entries exist at the top, and fewer
    // than 31, so a change to the row count in view within that range is accepted.
    EXPECT_GE(top, 14);
    EXPECT_LT(top, 30);
}

TEST(ReinforceLayoutRules, LevelPlatesAndThePulse) {
    FairyCardInfo c = card(1);
    EXPECT_EQ(ReinforceLayout::levelText(c), "Lv.5");
    c.level = c.maxLevel;
    EXPECT_EQ(ReinforceLayout::levelText(c), "Lv.MAX");
    // The cost pulses when it is above zero and the state is NOT_READY. With cost 0 nothing has
    // been chosen yet, and in READY and WARN the reinforcement can go ahead, so it stays still.
    EXPECT_TRUE(ReinforceLayout::costPulses(ReinforceModel::NOT_READY, 800));
    EXPECT_FALSE(ReinforceLayout::costPulses(ReinforceModel::NOT_READY, 0));
    EXPECT_FALSE(ReinforceLayout::costPulses(ReinforceModel::READY, 800));
    EXPECT_FALSE(ReinforceLayout::costPulses(ReinforceModel::WARN, 800));
}

TEST(ReinforceLayoutRules, TheRewardPopupLaysOutMessagesAndIcons) {
    std::vector<std::string> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back("gift/i" + std::to_string(i) + ".png");
    // layoutRewards asks this function about each icon path, which lets the layout be tested
    // without image files. Here each icon can be shown.
    const auto all = [](const std::string&) { return true; };
    // Rewards start 10 below the top. Seven type-2 icons take two rows (five
    // and two) and lower the next reward by 95.
    const ReinforceLayout::RewardLayout icons = ReinforceLayout::layoutRewards({{2, "m", "", seven}}, all);
    // Positions run downwards from 0, so the end is at -105: 10 for the start and 95 for the
    // reward.
    EXPECT_FLOAT_EQ(icons.endY, -10 - 95);
    int iconCount = 0;
    for (const auto& item : icons.items) iconCount += item.kind == ReinforceLayout::RewardItem::ICON;
    EXPECT_EQ(iconCount, 7);
    EXPECT_FLOAT_EQ(icons.height, 200);
    // Type 3 with seven icons: its message beside the first row, at x 260.
    const ReinforceLayout::RewardLayout three = ReinforceLayout::layoutRewards({{3, "m3", "", seven}}, all);
    // Seven icons and one label. The label comes last in the list, after the icons it stands
    // beside, and the size is asserted first because back() needs a list that is not empty.
    ASSERT_EQ(three.items.size(), 8u);
    EXPECT_EQ(three.items.back().kind, ReinforceLayout::RewardItem::LABEL);
    EXPECT_FLOAT_EQ(three.items.back().x, 260);
    // Two line breaks in a message.
    const ReinforceLayout::RewardLayout breaks = ReinforceLayout::layoutRewards({{1, "a\nb\nc", "", {}}}, all);
    // The message with its two breaks takes 52, so the next reward would start at -62.
    EXPECT_FLOAT_EQ(breaks.endY, -10 - 52);
    // An icon that cannot be shown takes no place.
    const ReinforceLayout::RewardLayout none =
        ReinforceLayout::layoutRewards({{2, "m", "", seven}}, [](const std::string&) { return false; });
    for (const auto& item : none.items) EXPECT_NE(item.kind, ReinforceLayout::RewardItem::ICON);
}

}  // namespace

// The point exchange's decisions without the engine: the offer list as read
// (sold-out offers dropped, cheapest first, ovals and unknown types kept
// but under no tab), the exchange reply that counts, buying at the edge of
// the balance, the strip's steps over the whole price order, the files
// queued and the voices picked; and the rules both shops share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Resources/ResourceManager.h"
#include "Scene/SceneExchangeRules.h"
#include "Widgets/ExchangeShopRules.h"

using mivet::SceneExchangeRules;
using Offer = SceneExchangeRules::HTTP_INFO_REWARD;

namespace {

// Feeds reply texts and hand-made offers to the shop's rule functions and compares plain values,
// with no scene or server behind them. A list reply goes through parseTop, and its sorted offers
// are what the tab, step and download rules then work on. Three numbers must be kept apart: an
// offer's id, the id of its content and its row in the sorted list. The tests share only constants
// and small helpers, so they can run in any order.
std::vector<int> ids(const std::vector<Offer>& offers) {
    std::vector<int> out;
    for (const Offer& o : offers) out.push_back(o.id);
    return out;
}

// Stock defaults to -1, which the list keeps and the buying rule accepts. The content ids stay
// unset, so a test that needs picture names fills them in afterwards.
Offer offer(int id, const char* type, int price, int stock = -1) {
    Offer o;
    o.id = id;
    o.content_type = type;
    o.price = price;
    o.stock = stock;
    return o;
}

// ---------------------------------------------------------------- the list

const char* const kList = R"({"point": 1250, "exchanges": [
  {"id": 1, "content_type": "Item", "price": 300, "stock": 5, "stock_message": "<col=2>5",
   "before_comment": "hi", "content": {"id": 32, "name": "stone", "description": "d"}},
  {"id": 2, "content_type": "Item", "price": 50, "stock": 0, "content": {"id": 34}},
  {"id": 3, "content_type": "Fairy", "price": 1250, "stock": -1,
   "content": {"id": 204, "trademark_id": 1, "rarity": 3, "hp": 780, "attack": 640, "cost": 4}},
  {"id": 4, "content_type": "Oval", "price": 200, "stock": 1,
   "content": {"oval": {"id": 3, "name": "ruby", "description": "r"}}},
  {"id": 5, "content_type": "ContentItem", "price": 10, "stock": 3, "content": {"id": 7}},
  {"id": 6, "content_type": "BathItem", "price": 300, "stock": 1, "content": {"id": 51, "name": "salt"}},
  7,
  {"id": 8, "content_type": "Item"},
  {"id": 9, "content_type": "Item", "price": 100, "stock": -1}
]})";

TEST(ExchangeList, DropsSoldOutOffersAndSortsTheRestCheapestFirst) {
    const SceneExchangeRules::TopReply top = SceneExchangeRules::parseTop(kList);
    EXPECT_EQ(top.point, 1250);
    // Stock 0 (offer 2), a non-object entry and an entry without a stock
    // (it reads 0) are gone; 1 and 6 share a price and may come either way.
    const std::vector<int> got = ids(top.offers);
    // Nine entries less offers 2 and 8 and the bare 7 leave six. ASSERT, since the lines below
    // index up to got[5].
    ASSERT_EQ(got.size(), 6u);
    // By price: offer 5 costs 10, offer 9 costs 100 and offer 4 costs 200, although the reply
    // lists them in another order.
    EXPECT_EQ((std::vector<int>(got.begin(), got.begin() + 3)), (std::vector<int>{5, 9, 4}));
    EXPECT_TRUE((got[3] == 1 && got[4] == 6) || (got[3] == 6 && got[4] == 1));
    EXPECT_EQ(got[5], 3);
    // Neighbours may be equal but never fall; starting at 1 keeps i - 1 from wrapping below zero.
    for (size_t i = 1; i < top.offers.size(); ++i) EXPECT_LE(top.offers[i - 1].price, top.offers[i].price);
}

TEST(ExchangeList, ReadsEachKindsContentAndListsOnlyFairyItemAndBathItemUnderTabs) {
    const SceneExchangeRules::TopReply top = SceneExchangeRules::parseTop(kList);
    // Returns a reference into top.offers, valid as long as top lives and its list is not changed.
    auto find = [&](int id) -> const Offer& {
        for (const Offer& o : top.offers)
            if (o.id == id) return o;
        // Static, because a reference to it leaves the lambda. ADD_FAILURE marks the test as
        // failed and goes on, where ASSERT could not be used in a function that returns a value.
        static const Offer none;
        ADD_FAILURE() << "no offer " << id;
        return none;
    };
    const Offer& card = find(3);
    // The id inside "content", not the offer's own id 3.
    EXPECT_EQ(card.fairy.id, 204);
    EXPECT_EQ(card.fairy.trademark_id, 1);
    EXPECT_EQ(card.fairy.rarity, 3);
    EXPECT_EQ(card.fairy.hp, 780);
    EXPECT_EQ(card.fairy.attack, 640);
    EXPECT_EQ(card.fairy.cost, 4);
    EXPECT_EQ(find(1).item.id, 32);
    EXPECT_EQ(find(1).item.name, "stone");
    EXPECT_EQ(find(1).stock_message, "<col=2>5");
    EXPECT_EQ(find(1).before_comment, "hi");
    EXPECT_EQ(find(6).item.id, 51);
    // An oval's data sits one level deeper than the other kinds, under "content" and then "oval".
    EXPECT_EQ(find(4).oval.id, 3);
    EXPECT_EQ(find(4).oval.name, "ruby");
    // A missing text reads empty, a missing number 0.
    EXPECT_EQ(find(9).item.id, 0);
    EXPECT_EQ(find(9).stock_message, "");

    auto tabIds = [&](int tab) {
        std::vector<int> out;
        // tabOffers gives rows of the whole list, not ids, so each row is looked up in top.offers.
        // Using a row as an offer id would name the wrong offer.
        for (int row : SceneExchangeRules::tabOffers(top.offers, tab)) out.push_back(top.offers[static_cast<size_t>(row)].id);
        return out;
    };
    // Offer 4, the oval, is in the list but missing here: the tab filter does not go by checkType.
    EXPECT_EQ(tabIds(SceneExchangeRules::TAB_CARD), (std::vector<int>{3}));
    const std::vector<int> items = tabIds(SceneExchangeRules::TAB_ITEM);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], 9);
    EXPECT_EQ(tabIds(SceneExchangeRules::TAB_BATH_ITEM), (std::vector<int>{6}));
    // checkType puts an oval and an unknown type with the cards; the tabs do not.
    EXPECT_EQ(SceneExchangeRules::checkType("Oval"), 0);
    EXPECT_EQ(SceneExchangeRules::checkType("ContentItem"), 0);
    EXPECT_EQ(SceneExchangeRules::checkType("Item"), 1);
    EXPECT_EQ(SceneExchangeRules::checkType("BathItem"), 2);
    EXPECT_EQ(SceneExchangeRules::tabOf("Oval"), -1);
    // Type names are matched with their case: "Fairy" has a tab, "fairy" has none.
    EXPECT_EQ(SceneExchangeRules::tabOf("fairy"), -1);
}

TEST(ExchangeList, AReplyThatIsNoListReadsAsAnEmptyShop) {
    // The cast gives the null the same type as the string literals, without which the list would
    // have no common element type. The last text is an object whose "exchanges" is not an array.
    for (const char* text : {static_cast<const char*>(nullptr), "", "not json", "[1,2]",
                             "{\"exchanges\": {}}"}) {
        const SceneExchangeRules::TopReply top = SceneExchangeRules::parseTop(text);
        EXPECT_EQ(top.point, 0) << (text ? text : "null");
        EXPECT_TRUE(top.offers.empty()) << (text ? text : "null");
    }
}

// ---------------------------------------------------------------- the exchange reply

TEST(ExchangeResult, CountsOnlyWithANumericPointAndAContentType) {
    SceneExchangeRules::HTTP_INFO_EXCHANGE_RESULT r;
    ASSERT_TRUE(SceneExchangeRules::parseResult(
        R"({"content_type": "Fairy", "content_id": 204, "content": {"name": "archer", "description": "d"},
            "card_message": "joined", "price": 1250, "point": 0, "after_comment": "bye"})",
        r));
    EXPECT_EQ(r.content_type, "Fairy");
    EXPECT_EQ(r.content_id, 204);
    EXPECT_EQ(r.name, "archer");
    EXPECT_EQ(r.description, "d");
    EXPECT_EQ(r.card_message, "joined");
    EXPECT_EQ(r.price, 1250);
    // A balance of 0 is a valid result: what counts is that "point" is there as a number, not that
    // it is above zero.
    EXPECT_EQ(r.point, 0);
    EXPECT_EQ(r.after_comment, "bye");

    // Each text lacks a usable half: a member is missing, "point" is a string, the type is a
    // number, or the text is no object at all.
    for (const char* text : {"{}", R"({"point": 5})", R"({"content_type": "Item"})",
                             R"({"point": "5", "content_type": "Item"})", R"({"point": 5, "content_type": 1})",
                             "[]", "", "<html>", static_cast<const char*>(nullptr)}) {
        // Set to something other than 0 beforehand, so the check after the call proves that a
        // failed parse clears the result instead of leaving the last balance in it.
        r.point = 99;
        EXPECT_FALSE(SceneExchangeRules::parseResult(text, r)) << (text ? text : "null");
        EXPECT_EQ(r.point, 0);
    }
    // The number is the offer's id, not its content's.
    EXPECT_EQ(SceneExchangeRules::exchangePath(12), "battle_arena_point_exchange/12/exchange");
}

TEST(ExchangeResult, BalanceTextsShowTheOldBalanceAndTheNewWithItsChange) {
    EXPECT_EQ(ExchangeShopRules::beforeText(1250), "<col=7>1250");
    EXPECT_EQ(ExchangeShopRules::afterText(0, -1250), "0(<col=2>-1250<col=1>)");
    EXPECT_EQ(ExchangeShopRules::afterText(250, -50), "250(<col=2>-50<col=1>)");
}

// ---------------------------------------------------------------- buying

TEST(ExchangeBuying, TheBalanceExactlyBuysOnePointMoreDoesNot) {
    // An offer can be bought when its stock is not 0 and the balance is at least the price. In the
    // row with the smallest balance and the largest price, a 32-bit subtraction would wrap round
    // to 1 and look affordable; in the last row it would wrap to -1 and refuse a purchase that is
    // possible.
    const struct {
        int stock;
        int32_t balance, price;
        bool can;
    } cases[] = {
        {1, 1250, 1250, true},    {1, 1250, 1251, false}, {-1, 1250, 1250, true}, {-1, 0, 0, true},
        {0, 1250, 100, false},    {5, 0, 1, false},
        {1, INT32_MIN, INT32_MAX, false},  // no wrap-around in the subtraction
        {1, INT32_MAX, INT32_MIN, true},
    };
    for (const auto& c : cases) {
        // The table has the balance between stock and price, while offer() takes the price before
        // the stock.
        Offer o = offer(1, "Item", c.price, c.stock);
        EXPECT_EQ(SceneExchangeRules::rewardItemCanBuy(o, c.balance), c.can)
            << c.stock << " " << c.balance << " " << c.price;
    }
}

TEST(ExchangeBuying, ASelectionStaysInsideItsList) {
    // No selection is -1, both for an empty list and for a negative index, which is not raised to
    // 0. An index past the end becomes the last entry: 5 of 5 gives 4.
    EXPECT_EQ(ExchangeShopRules::clampIndex(0, 0), -1);
    EXPECT_EQ(ExchangeShopRules::clampIndex(3, 0), -1);
    EXPECT_EQ(ExchangeShopRules::clampIndex(-2, 5), -1);
    EXPECT_EQ(ExchangeShopRules::clampIndex(4, 5), 4);
    EXPECT_EQ(ExchangeShopRules::clampIndex(5, 5), 4);
    EXPECT_EQ(ExchangeShopRules::clampIndex(900, 5), 4);
    // 0 and 11 lie just outside the rarities that are shown; 10 is still inside.
    EXPECT_FALSE(ExchangeShopRules::rarityShown(0));
    EXPECT_TRUE(ExchangeShopRules::rarityShown(10));
    EXPECT_FALSE(ExchangeShopRules::rarityShown(11));
    EXPECT_FALSE(ExchangeShopRules::trademarkShown(4));
}

// ---------------------------------------------------------------- the strip's steps

TEST(ExchangeSteps, EachStepLooksAtTheNextOfferOfTheWholePriceOrder) {
    using R = ExchangeShopRules;
    const int C = R::KIND_CARD, I = R::KIND_ITEM, B = R::KIND_BATH_ITEM, O = R::KIND_OTHER;
    // Each offer of the tab gives one step, chosen by its direct neighbour in the whole list,
    // whatever tab that belongs to. A card gives 75 before an item or bath item, otherwise 67. An
    // item gives 80 before another item, otherwise 75. A bath item gives 80 before an item or bath
    // item, otherwise 75. In the third row the cards are followed by card, item, bath item and
    // other: 67, 75, 75, 67.
    const struct {
        std::vector<int> kinds;
        int tab;
        std::vector<float> steps;
    } cases[] = {
        {{}, C, {}},
        {{C}, C, {67}},
        {{C, C, I, C, B, C, O}, C, {67, 75, 75, 67}},
        {{I, I, C, I, B, I}, I, {80, 75, 75, 75}},
        {{B, I, B, B, B, C, B, O}, B, {80, 80, 80, 75, 75}},
        {{O, O, I}, I, {75}},
        {{I, O, C}, C, {67}},
    };
    for (const auto& c : cases) EXPECT_EQ(R::pointSteps(c.kinds, c.tab), c.steps) << c.kinds.size() << " " << c.tab;
    // A fixed 55 plus the steps, 197 here. The second argument is a lower limit: with no steps, 55
    // gives way to 320.
    EXPECT_EQ(R::stripWidth({67, 75}, 0), 55 + 67 + 75);
    EXPECT_EQ(R::stripWidth({}, 320), 320);
    EXPECT_EQ(R::dataStep(true), 75);
    EXPECT_EQ(R::dataStep(false), 80);

    // The scene's reading: offers of every kind in price order.
    const std::vector<Offer> offers = {offer(1, "Fairy", 10), offer(2, "Item", 20), offer(3, "Oval", 30),
                                       offer(4, "Fairy", 40), offer(5, "BathItem", 50), offer(6, "BathItem", 60)};
    // Offer 1 is followed by an item and offer 4 by a bath item, so both steps are 75. Dropping
    // the other tabs' offers first would make the first step 67.
    EXPECT_EQ(SceneExchangeRules::tabSteps(offers, SceneExchangeRules::TAB_CARD), (std::vector<float>{75, 75}));
    EXPECT_EQ(SceneExchangeRules::tabSteps(offers, SceneExchangeRules::TAB_ITEM), (std::vector<float>{75}));
    // Offer 5 has another bath item behind it and gives 80; offer 6 is the last of the list and
    // gives 75.
    EXPECT_EQ(SceneExchangeRules::tabSteps(offers, SceneExchangeRules::TAB_BATH_ITEM), (std::vector<float>{80, 75}));
    EXPECT_EQ(SceneExchangeRules::emptyTabMessage(0), 1238);
    EXPECT_EQ(SceneExchangeRules::emptyTabMessage(1), 1239);
    EXPECT_EQ(SceneExchangeRules::emptyTabMessage(2), 1240);
}

// ---------------------------------------------------------------- downloads and voices

TEST(ExchangeDownloads, QueuesEachListedOffersTwoPicturesThenMusicAndVoices) {
    // Offer ids and content ids differ on purpose: the file names must be built from 204, 31 and
    // 51, not from 1, 2 and 3.
    Offer card = offer(1, "Fairy", 10);
    card.fairy.id = 204;
    Offer item = offer(2, "Item", 20);
    item.item.id = 31;
    Offer bath = offer(3, "BathItem", 30);
    bath.item.id = 51;
    Offer oval = offer(4, "Oval", 40);
    oval.oval.id = 3;
    // The oval and the unknown type stand between the others and must queue nothing, even though
    // the oval has a content id.
    const std::vector<Offer> offers = {card, item, oval, offer(5, "ContentItem", 50), bath};
    const std::vector<SceneExchangeRules::Download> got = SceneExchangeRules::downloadsOf(offers, {"v1.m4a", "v2.m4a"});
    // Order is part of the rule: for each offer the strip's picture and then the large one, after
    // them the music, the shop's voices and the shop's own voice last. Item and bath item numbers
    // are padded to five digits, a card's is not. Three offers with two pictures each, one piece
    // of music and three voices make ten.
    const std::vector<std::pair<int, std::string>> want = {
        {RESOURCE_TYPE_CARD, "fairy_204_0_l3.jpg"},
        {RESOURCE_TYPE_CARD, "fairy_204_0_l2.jpg"},
        {RESOURCE_TYPE_ITEM, "item_00031_t1.jpg"},
        {RESOURCE_TYPE_ITEM, "item_00031_l1.jpg"},
        {RESOURCE_TYPE_BATH_ITEM, "bath_item_00051_t1.jpg"},
        {RESOURCE_TYPE_BATH_ITEM, "bath_item_00051_l1.jpg"},
        {RESOURCE_TYPE_SOUND, "BGM_ThemeZuzividor.m4a"},
        {RESOURCE_TYPE_VOICE, "v1.m4a"},
        {RESOURCE_TYPE_VOICE, "v2.m4a"},
        {RESOURCE_TYPE_VOICE, "voice_zuzividor_0400_01.m4a"},
    };
    // Has to stop the test on a mismatch, as the loop reads got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].first) << i;
        EXPECT_EQ(got[i].name, want[i].second) << i;
    }
    EXPECT_EQ(SceneExchangeRules::stripPicture(card).name, "fairy_204_0_l3.jpg");
    EXPECT_EQ(SceneExchangeRules::largePicture(bath).name, "bath_item_00051_l1.jpg");
    // An empty name stands for no picture.
    EXPECT_TRUE(SceneExchangeRules::stripPicture(oval).name.empty());
}

TEST(ExchangeVoices, EachMomentNeedsEnoughShopVoices) {
    const std::string own = SceneExchangeRules::kOwnVoice;
    const std::vector<std::string> one = {"a"}, two = {"a", "b"}, four = {"a", "b", "c", "d"},
                                   five = {"a", "b", "c", "d", "e"};
    // The greeting needs two shop voices. With one it is silent, even for pick 0, which would only
    // need the first.
    EXPECT_EQ(SceneExchangeRules::greetingVoice(one, 0), "");
    EXPECT_EQ(SceneExchangeRules::greetingVoice(two, 0), "a");
    EXPECT_EQ(SceneExchangeRules::greetingVoice(two, 1), "b");
    // The pick after the two shop voices is the built-in one, which does not come from the list.
    EXPECT_EQ(SceneExchangeRules::greetingVoice(two, 2), own);
    // Four voices are needed for either answer: the fourth when the offer can be bought, the
    // second when not. Three give silence although a second one is there.
    EXPECT_EQ(SceneExchangeRules::confirmVoice({"a", "b", "c"}, true), "");
    EXPECT_EQ(SceneExchangeRules::confirmVoice(four, true), "d");
    EXPECT_EQ(SceneExchangeRules::confirmVoice(four, false), "b");
    EXPECT_EQ(SceneExchangeRules::resultVoice(four, 0), "");
    // Five voices are needed here, and the picks are not consecutive: 0 takes the second, 1 the
    // fifth and 2 the built-in one.
    EXPECT_EQ(SceneExchangeRules::resultVoice(five, 0), "b");
    EXPECT_EQ(SceneExchangeRules::resultVoice(five, 1), "e");
    EXPECT_EQ(SceneExchangeRules::resultVoice(five, 2), own);
}

}  // namespace

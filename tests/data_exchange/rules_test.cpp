// The data exchange's decisions without the engine: the list read into its
// five lists (every content type, an unknown one, missing keys, entries that
// are no object, a list that is no JSON, no text at all), what a tab shows
// and in which order, the exchange button over the shown list, the steps,
// the pictures and downloads, the total and which exchange replies count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene/SceneDataExchangeRules.h"

namespace {

using Rules = SceneDataExchangeRules;
using Info = Rules::EXCHANGE_ITEM_INFO;

Info offer(int id, int type, int price, int stock, int content = 1) {
    Info o;
    o.id = id;
    o.type = type;
    o.price = price;
    o.stock = stock;
    o.content_id = content;
    return o;
}

std::vector<int> ids(const std::vector<Info>& list) {
    std::vector<int> out;
    for (const Info& o : list) out.push_back(o.id);
    return out;
}

TEST(DataExchangeRules, TheListSplitsByExactContentTypeInReplyOrder) {
    const char* reply = R"({"segment_exchanges": [
        {"id": 5, "content_type": "Item", "content_id": 31, "name": "藥", "description": "回復。",
         "stock_message": "剩餘<col=2>5<col=1>個", "stock": 5, "price": 30},
        {"id": 6, "content_type": "Fairy", "content_id": 203, "stock": -1, "price": 300},
        {"id": 7, "content_type": "RoomTheme", "content_id": 3, "stock": 1, "price": 500},
        {"id": 8, "content_type": "BathItem", "content_id": 51, "stock": 0, "price": 150},
        {"id": 9, "content_type": "Oval", "content_id": 2, "stock": 3, "price": 10},
        {"id": 10, "content_type": "item", "content_id": 32, "stock": 3, "price": 10},
        {"id": 11, "content_type": "ContentItem", "stock": 3, "price": 10},
        {"id": 12, "content_type": "Item", "content_id": 33, "price": "40"},
        7,
        {"id": 13, "content_type": "Item", "content_id": 34, "stock": 1, "price": 2147483648}
    ]})";
    Rules::Lists lists;
    ASSERT_TRUE(Rules::parseList(reply, lists));
    EXPECT_EQ(ids(lists.item), (std::vector<int>{5, 12, 13}));
    EXPECT_EQ(ids(lists.fairy), (std::vector<int>{6}));
    EXPECT_EQ(ids(lists.roomTheme), (std::vector<int>{7}));
    EXPECT_EQ(ids(lists.bathItem), (std::vector<int>{8}));
    // Ovals, a type in another case, an unknown type and an entry that is
    // no object all read as ovals, which no tab lists.
    EXPECT_EQ(ids(lists.oval), (std::vector<int>{9, 10, 11, 0}));
    const Info& first = lists.item[0];
    EXPECT_EQ(first.type, Rules::TYPE_ITEM);
    EXPECT_EQ(first.content_id, 31);
    EXPECT_EQ(first.name, "藥");
    EXPECT_EQ(first.content_type, "Item");
    EXPECT_EQ(first.description, "回復。");
    EXPECT_EQ(first.stock_message, "剩餘<col=2>5<col=1>個");
    EXPECT_EQ(first.stock, 5);
    EXPECT_EQ(first.price, 30);
    // Missing keys read 0 or "", a price in text by its digits, a price
    // past 32 bits clamped.
    EXPECT_EQ(lists.item[1].stock, 0);
    EXPECT_EQ(lists.item[1].stock_message, "");
    EXPECT_EQ(lists.item[1].price, 40);
    EXPECT_EQ(lists.item[2].price, 2147483647);
    EXPECT_EQ(lists.fairy[0].type, Rules::TYPE_FAIRY);
    EXPECT_EQ(lists.roomTheme[0].type, Rules::TYPE_ROOM_THEME);
    EXPECT_EQ(lists.bathItem[0].type, Rules::TYPE_BATH_ITEM);

    // A list that is no JSON leaves every tab empty; no text keeps the lists.
    ASSERT_TRUE(Rules::parseList(nullptr, lists) == false);
    EXPECT_EQ(lists.item.size(), 3u);
    for (const char* text : {"<html>busy</html>", "", "[1,2]", R"({"segment_exchanges": {"id": 1}})"}) {
        ASSERT_TRUE(Rules::parseList(text, lists)) << text;
        EXPECT_TRUE(lists.item.empty() && lists.fairy.empty() && lists.oval.empty() && lists.roomTheme.empty() &&
                    lists.bathItem.empty())
            << text;
    }
}

TEST(DataExchangeRules, ATabShowsItsOffersInStockCheapestFirst) {
    Rules::Lists lists;
    lists.item = {offer(1, 1, 300, 5), offer(2, 1, 50, 0), offer(3, 1, 100, -1), offer(4, 1, 100, 1),
                  offer(5, 1, 20, 3)};
    lists.fairy = {offer(11, 3, 200, 1)};
    lists.oval = {offer(21, 0, 1, 5)};
    // Stock 0 is dropped, -1 kept; equal prices stay together between the
    // cheaper and the dearer ones.
    const std::vector<int> shown = ids(Rules::shownList(lists, Rules::TAB_ITEM));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], 5);
    EXPECT_TRUE((shown[1] == 3 && shown[2] == 4) || (shown[1] == 4 && shown[2] == 3));
    EXPECT_EQ(shown[3], 1);
    EXPECT_EQ(ids(Rules::shownList(lists, Rules::TAB_FAIRY)), (std::vector<int>{11}));
    EXPECT_TRUE(Rules::shownList(lists, Rules::TAB_ROOM_THEME).empty());
    EXPECT_TRUE(Rules::shownList(lists, 4).empty());  // no tab: never the ovals
    EXPECT_TRUE(Rules::shownList(lists, -1).empty());
    // Tab numbers against their empty-tab messages.
    const int messages[] = {1026, 1028, 1027, 1025};
    for (int tab = 0; tab < Rules::kTabs; ++tab) EXPECT_EQ(Rules::emptyTabMessage(tab), messages[tab]) << tab;
}

TEST(DataExchangeRules, TheExchangeButtonNeedsAnOfferInRangeInStockAndCovered) {
    const std::vector<Info> shown = {offer(1, 1, 200, 5), offer(2, 1, 150, 0), offer(3, 1, 150, -1)};
    const struct {
        int index;
        int total;
        bool live;
    } cases[] = {
        {0, 150, false},  // 200 against 150: listed, but not for this total
        {0, 200, true},   // the total exactly
        {0, 199, false},  // one short
        {1, 1000, false}, // stock 0
        {2, 150, true},   // stock -1: unlimited
        {3, 1000, false}, // past the list's end
        {-1, 1000, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::buttonEnabled(shown, c.index, c.total), c.live) << c.index << " " << c.total;
    EXPECT_FALSE(Rules::buttonEnabled({}, 0, 1000));
}

TEST(DataExchangeRules, StepsAreSeventyFiveOnTheCardsTabEightyElsewhere) {
    EXPECT_EQ(Rules::steps(3, Rules::TAB_FAIRY), (std::vector<float>{75, 75, 75}));
    for (int tab : {Rules::TAB_ITEM, Rules::TAB_ROOM_THEME, Rules::TAB_BATH_ITEM})
        EXPECT_EQ(Rules::steps(2, tab), (std::vector<float>{80, 80})) << tab;
    EXPECT_TRUE(Rules::steps(0, Rules::TAB_ITEM).empty());
    // The strip is at least the view's width; past it, 55 plus the steps.
    EXPECT_EQ(Rules::stripWidth(Rules::steps(0, Rules::TAB_ITEM)), 320);
    EXPECT_EQ(Rules::stripWidth(Rules::steps(3, Rules::TAB_ITEM)), 320);  // 295
    EXPECT_EQ(Rules::stripWidth(Rules::steps(4, Rules::TAB_ITEM)), 375);
    EXPECT_EQ(Rules::stripWidth(Rules::steps(4, Rules::TAB_FAIRY)), 355);
}

TEST(DataExchangeRules, EachKindHasItsPicturesAndSoldOutOffersAreDownloadedOvalsNot) {
    const struct {
        Info o;
        int type;
        const char* small;
        const char* large;
    } cases[] = {
        {offer(1, Rules::TYPE_ITEM, 1, 1, 31), 9, "item_00031_t1.jpg", "item_00031_l1.jpg"},
        {offer(2, Rules::TYPE_ROOM_THEME, 1, 1, 3), 8, "room_00003_t1.jpg", "room_00003_w2.png"},
        {offer(3, Rules::TYPE_FAIRY, 1, 1, 203), 1, "fairy_203_0_l3.jpg", "fairy_203_0_l2.jpg"},
        {offer(4, Rules::TYPE_BATH_ITEM, 1, 1, 51), 22, "bath_item_00051_t1.jpg", "bath_item_00051_l1.jpg"},
        {offer(5, Rules::TYPE_OVAL, 1, 1, 2), 0, "", ""},
    };
    for (const auto& c : cases) {
        const Rules::Picture small = Rules::getContantFilename(c.o, true), large = Rules::getContantFilename(c.o, false);
        EXPECT_EQ(small.type, c.type) << c.o.id;
        EXPECT_EQ(large.type, c.type) << c.o.id;
        EXPECT_EQ(small.name, c.small) << c.o.id;
        EXPECT_EQ(large.name, c.large) << c.o.id;
    }
    Rules::Lists lists;
    lists.item = {offer(1, Rules::TYPE_ITEM, 50, 0, 34)};  // sold out: downloaded all the same
    lists.fairy = {offer(2, Rules::TYPE_FAIRY, 50, 1, 203)};
    lists.roomTheme = {offer(3, Rules::TYPE_ROOM_THEME, 50, 1, 3)};
    lists.bathItem = {offer(4, Rules::TYPE_BATH_ITEM, 50, -1, 52)};
    lists.oval = {offer(5, Rules::TYPE_OVAL, 50, 1, 2)};
    std::vector<std::string> names;
    for (const Rules::Picture& p : Rules::downloadsOf(lists)) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"fairy_203_0_l2.jpg", "fairy_203_0_l3.jpg", "item_00034_l1.jpg",
                                               "item_00034_t1.jpg", "room_00003_w2.png", "room_00003_t1.jpg",
                                               "bath_item_00052_l1.jpg", "bath_item_00052_t1.jpg"}));
}

TEST(DataExchangeRules, TheTotalIsHeldInRangeAndOnlyAnObjectReplyCounts) {
    const struct {
        long long room;
        int shown;
    } totals[] = {{0, 0}, {300, 300}, {-5, 0}, {999999, 999999}, {1000000, 999999}, {2147483647, 999999}};
    for (const auto& t : totals) EXPECT_EQ(Rules::shownTotal(t.room), t.shown) << t.room;

    const struct {
        const char* text;
        bool counts;
    } replies[] = {{R"({"segment": 250})", true}, {"{}", true},     {"exchanged", false}, {"", false},
                   {"[]", false},                 {"null", false},  {nullptr, false},     {"{\"a\":", false}};
    for (const auto& r : replies)
        EXPECT_EQ(Rules::exchangeReplyCounts(r.text), r.counts) << (r.text ? r.text : "(null)");

    EXPECT_EQ(Rules::listUrl("http://127.0.0.1:8000/"), "http://127.0.0.1:8000/segment_exchanges.json");
    EXPECT_EQ(Rules::exchangeUrl("http://127.0.0.1:8000/", 21), "http://127.0.0.1:8000/segment_exchanges/21/exchange.json");
}

}  // namespace

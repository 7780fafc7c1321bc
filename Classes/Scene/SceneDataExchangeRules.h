// The data exchange's replies as records and its decisions apart from its
// nodes: the offer list of GET "segment_exchanges.json" split into five
// lists by kind, which offers a tab shows in which order and with which
// steps, each offer's pictures and the downloads, the exchange call's URL,
// whether an exchange reply counts, the shown total and whether an offer
// can be exchanged.
//
//   SceneDataExchangeRules::Lists lists;
//   if (SceneDataExchangeRules::parseList(text, lists)) ...              // false: no text, lists kept
//   auto shown = SceneDataExchangeRules::shownList(lists, SceneDataExchangeRules::TAB_ITEM);
//   auto steps = SceneDataExchangeRules::steps(shown.size(), SceneDataExchangeRules::TAB_ITEM);
//   for (const auto& d : SceneDataExchangeRules::downloadsOf(lists)) queue(d.type, d.name);
//   int32_t total = SceneDataExchangeRules::shownTotal(gameData::getInstance()->userRoomCopy[0]);
//   if (SceneDataExchangeRules::exchangeReplyCounts(text)) total -= offer.price;
//
// Replies are read with the JSON layer: a list that is not JSON reads as an
// empty object (every list empty); numbers are 32-bit, truncated and
// clamped; a missing key reads 0 or "". An entry of "segment_exchanges"
// that is no object reads as an empty one (an oval of stock 0).
//
// Kinds: checkType reads "content_type" by its exact text ("Oval" 0,
// "Item" 1, "RoomTheme" 2, "Fairy" 3, "BathItem" 4, any other text 0), so an
// unknown type joins the ovals, which no tab lists and nothing downloads.
// Tabs against screen order: tab 0 items, 1 cards, 2 room themes, 3 bath
// items; the screen shows them as items, cards, bath items, room themes.
//
// Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SceneDataExchangeRules {
public:
    // One element of "segment_exchanges", fields in reply order.
    struct EXCHANGE_ITEM_INFO {
        int32_t type = 0;        // checkType of content_type
        int32_t id = 0;          // the offer id of the exchange path
        int32_t content_id = 0;  // card, item, room theme or bath item id
        std::string name;
        std::string content_type;
        std::string description;
        std::string stock_message;
        int32_t stock = 0;  // 0 sold out; negative: no stock message
        int32_t price = 0;  // in room data
    };

    enum Type { TYPE_OVAL = 0, TYPE_ITEM = 1, TYPE_ROOM_THEME = 2, TYPE_FAIRY = 3, TYPE_BATH_ITEM = 4 };
    enum Tab { TAB_ITEM = 0, TAB_FAIRY = 1, TAB_ROOM_THEME = 2, TAB_BATH_ITEM = 3 };
    static constexpr int kTabs = 4;
    static constexpr int32_t kMaxTotal = 999999;

    // The five lists by kind, each in reply order.
    struct Lists {
        std::vector<EXCHANGE_ITEM_INFO> fairy, oval, item, roomTheme, bathItem;
    };

    static int checkType(const std::string& contentType);

    // ---- the list reply
    // False for a null text (the lists stay as they were); otherwise the
    // lists are cleared and filled from "segment_exchanges".
    static bool parseList(const char* text, Lists& out);
    // The list a tab reads (an empty one for a tab outside 0 to 3).
    static const std::vector<EXCHANGE_ITEM_INFO>& tabList(const Lists& lists, int tab);
    // The tab's offers whose stock is not 0, cheapest first.
    static std::vector<EXCHANGE_ITEM_INFO> shownList(const Lists& lists, int tab);
    // The step after each of n entries: 75 on the cards tab, 80 elsewhere.
    static std::vector<float> steps(size_t n, int tab);
    // The strip's content width: 55 plus the steps, at least 320.
    static float stripWidth(const std::vector<float>& steps);
    // The message of an empty tab: 1026 items, 1028 cards, 1027 room
    // themes, 1025 bath items (0 for another tab).
    static int emptyTabMessage(int tab);

    // ---- pictures
    struct Picture {
        int type = 0;  // resource type; 0 with an empty name: none
        std::string name;
    };
    // An offer's small (strip) or large (panel, dialogs) picture.
    static Picture getContantFilename(const EXCHANGE_ITEM_INFO& offer, bool small);
    // Every card, item, room theme and bath item offer, sold-out ones
    // included, in that list order: its large picture, then its small one.
    static std::vector<Picture> downloadsOf(const Lists& lists);

    // ---- the exchange
    // The shown total from the room's saved data amount, held to 0 ... 999999.
    static int32_t shownTotal(int64_t roomData);
    // The stock is not 0 and the price is not above the total.
    static bool canExchange(const EXCHANGE_ITEM_INFO& offer, int64_t total);
    // Whether the exchange button of setInfo(index) is live over the shown list.
    static bool buttonEnabled(const std::vector<EXCHANGE_ITEM_INFO>& shown, int index, int64_t total);
    // The reply of an exchange counts (the total is lowered, the result
    // shown) only when it parses as a JSON object.
    static bool exchangeReplyCounts(const char* text);
    // "<base>segment_exchanges.json" and "<base>segment_exchanges/<id>/exchange.json".
    static std::string listUrl(const std::string& base);
    static std::string exchangeUrl(const std::string& base, int32_t offerId);
};

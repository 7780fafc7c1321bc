// The point exchange's replies as records and its decisions apart from its
// nodes: the offer list of GET "battle_arena_point_exchange" (sold-out
// offers dropped, cheapest first), the result of POST
// "battle_arena_point_exchange/%d/exchange", which offers a tab shows and
// with which steps, the files the shop downloads, and which shop voice
// plays when.
//
//   SceneExchangeRules::TopReply top = SceneExchangeRules::parseTop(text);   // never fails
//   std::vector<int> cards = SceneExchangeRules::tabOffers(top.offers, SceneExchangeRules::TAB_CARD);
//   std::vector<float> steps = SceneExchangeRules::tabSteps(top.offers, SceneExchangeRules::TAB_ITEM);
//   SceneExchangeRules::HTTP_INFO_EXCHANGE_RESULT result;
//   if (SceneExchangeRules::parseResult(text, result)) balance = result.point;   // else: reload, balance kept
//   for (const auto& d : SceneExchangeRules::downloadsOf(top.offers, shopVoices)) queue(d.type, d.name);
//
// Replies are read with the JSON layer: a text that is not JSON reads as an
// empty object (no point, no offers). Numbers are 32-bit, truncated and
// clamped; a missing key reads 0 or "". An entry of "exchanges" that is no
// object reads as an offer of stock 0 and is dropped with the sold-out ones.
//
// Kinds: checkType is the scene's own reading of a content type ("Item" 1,
// "BathItem" 2, "Fairy" and anything else 0) and picks the popup's and the
// result page's boxes; what a tab lists, what the strip shows and which card
// pictures are fetched go by the exact texts "Fairy", "Item" and
// "BathItem", so an "Oval" or an unknown type is listed under no tab and
// fetches nothing.
//
// Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mivet {

class SceneExchangeRules {
public:
    // ---- records
    // "content" of a card offer.
    struct HTTP_INFO_REWARD_FAIRY {
        int32_t id = 0;  // the master card id
        int32_t trademark_id = 0;
        int32_t rarity = 0;
        int32_t hp = 0;
        int32_t attack = 0;
        int32_t cost = 0;
    };
    // "content" of an item or bath item offer.
    struct HTTP_INFO_REWARD_ITEM {
        std::string name;
        std::string description;
        int32_t id = 0;  // the item or bath item id
    };
    // "content"."oval" of an oval offer: kept, never shown.
    struct HTTP_INFO_REWARD_OVAL {
        int32_t id = 0;
        std::string name;
        std::string description;
    };
    // One entry of "exchanges".
    struct HTTP_INFO_REWARD {
        int32_t id = 0;  // the offer id of the exchange call
        int32_t stock = 0;  // -1: no stock message
        std::string stock_message;
        std::string content_type;  // "Fairy", "Item", "BathItem", "Oval"
        int32_t price = 0;
        std::string before_comment;
        HTTP_INFO_REWARD_FAIRY fairy;  // read for "Fairy"
        HTTP_INFO_REWARD_ITEM item;    // read for "Item" and "BathItem"
        HTTP_INFO_REWARD_OVAL oval;    // read for "Oval"
    };
    // The exchange reply.
    struct HTTP_INFO_EXCHANGE_RESULT {
        std::string content_type;
        int32_t content_id = 0;
        std::string name;         // "content"."name"
        std::string description;  // "content"."description"
        std::string card_message;
        int32_t price = 0;
        int32_t point = 0;  // the new balance
        std::string after_comment;
    };
    struct TopReply {
        int32_t point = 0;
        std::vector<HTTP_INFO_REWARD> offers;  // stock 0 dropped, cheapest first
    };

    // ---- kinds and tabs
    enum Tab { TAB_CARD = 0, TAB_ITEM = 1, TAB_BATH_ITEM = 2 };
    static constexpr int kTabs = 3;
    static constexpr int kFirstTab = TAB_ITEM;
    static constexpr const char* kFairy = "Fairy";
    static constexpr const char* kItem = "Item";
    static constexpr const char* kBathItem = "BathItem";
    static constexpr const char* kOval = "Oval";

    // "Item" 1, "BathItem" 2, every other text 0.
    static int checkType(const std::string& contentType);
    // The tab listing a content type: exactly "Fairy" 0, "Item" 1,
    // "BathItem" 2; -1 for any other text.
    static int tabOf(const std::string& contentType);
    // Indexes into offers (price order) of the tab's offers.
    static std::vector<int> tabOffers(const std::vector<HTTP_INFO_REWARD>& offers, int tab);
    // The steps after each of the tab's entries (ExchangeShopRules::pointSteps
    // over the whole price order).
    static std::vector<float> tabSteps(const std::vector<HTTP_INFO_REWARD>& offers, int tab);
    // The message a tab shows without offers: 1238 cards, 1239 items, 1240
    // bath items (0 for another tab).
    static int emptyTabMessage(int tab);

    // ---- replies
    static TopReply parseTop(const char* text);
    // True when the reply counts: an object with a numeric "point" and a
    // text "content_type". Otherwise out is left empty.
    static bool parseResult(const char* text, HTTP_INFO_EXCHANGE_RESULT& out);
    // The POST path of an offer.
    static std::string exchangePath(int32_t offerId);

    // ---- buying
    // The stock is not 0 and the balance minus the price is not negative.
    static bool rewardItemCanBuy(const HTTP_INFO_REWARD& offer, int32_t balance);

    // ---- pictures and downloads
    struct Download {
        int type = 0;  // resource type
        std::string name;
    };
    // The strip's picture of an offer of a tab (the master card's size type
    // 1, "item_%05d_t1.jpg", "bath_item_%05d_t1.jpg"); empty name for an
    // offer no tab lists.
    static Download stripPicture(const HTTP_INFO_REWARD& offer);
    // The large picture the confirmation shows (the master card's size type
    // 7, "item_%05d_l1.jpg", "bath_item_%05d_l1.jpg"); empty likewise.
    static Download largePicture(const HTTP_INFO_REWARD& offer);
    // In order: per offer its two pictures (card size types 1 and 7, item or
    // bath item small and large), the shop's music, every shop voice, the
    // shop's own voice.
    static std::vector<Download> downloadsOf(const std::vector<HTTP_INFO_REWARD>& offers,
                                             const std::vector<std::string>& shopVoices);

    // ---- voices (empty: none plays). r is a random draw (any value).
    // At the greeting, with two shop voices or more: voice 0, voice 1 or
    // the shop's own voice.
    static std::string greetingVoice(const std::vector<std::string>& shopVoices, long r);
    // At the confirmation, with more than 3 shop voices: voice 3 for a card,
    // voice 1 otherwise.
    static std::string confirmVoice(const std::vector<std::string>& shopVoices, bool card);
    // At the result, with more than 4 shop voices: voice 1, voice 4 or the
    // shop's own voice.
    static std::string resultVoice(const std::vector<std::string>& shopVoices, long r);

    static constexpr const char* kMusicFile = "BGM_ThemeZuzividor.m4a";
    static constexpr const char* kOwnVoice = "voice_zuzividor_0400_01.m4a";
    static constexpr int kVoiceCategory = 1300;
    static constexpr int kVoiceCharacter = 6;
    static constexpr int kFirstComment = 1241, kLastComment = 1244;
};

}  // namespace mivet

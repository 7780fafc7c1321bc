/*
 * Turns the server's replies into plain records and derives the shop's choices from them, keeping
 * no state between calls. Parsing comes first: parseTop filters and sorts the offers, and the
 * indexes from tabOffers point into that sorted vector, so they hold only while it stays
 * unchanged. Tabs, step kinds and pictures are chosen through tabOf, so one exact text comparison
 * decides all three. An offer of a type without a tab keeps its place in the step calculation but
 * gets no picture.
 */
#include "Scene/SceneExchangeRules.h"

#include "Common/BathItemInfo.h"
#include "Common/ItemInfo.h"
#include "Common/JSON.h"
#include "Common/UtilFunc.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ExchangeShopRules.h"

namespace mivet {

namespace {

// Tests both number forms of picojson, whole and fractional. A quoted number or a null fails just
// like a missing key.
bool isNumber(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && (it->second.is<int64_t>() || it->second.is<double>());
}

// Needed beside JSON::getString, which gives "" for a missing key and so cannot tell it from an
// empty text. An empty string passes here.
bool isText(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>();
}

// An entry of "exchanges" that is no object reads as an empty one.
picojson::object objectOf(const picojson::value& v) {
    // In picojson, get on a value of another type is an error, hence the question with is first.
    return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object();
}

// Reads the shared fields, then just the part of "content" that content_type names. The other
// records keep their zero and empty defaults, so look at content_type before using fairy, item or
// oval.
SceneExchangeRules::HTTP_INFO_REWARD readOffer(const picojson::object& o) {
    SceneExchangeRules::HTTP_INFO_REWARD r;
    r.id = JSON::getInteger(o, "id");
    r.stock = JSON::getInteger(o, "stock");
    r.stock_message = JSON::getString(o, "stock_message");
    r.content_type = JSON::getString(o, "content_type");
    r.price = JSON::getInteger(o, "price");
    r.before_comment = JSON::getString(o, "before_comment");
    const picojson::object content = JSON::getObject(o, "content");
    if (r.content_type == SceneExchangeRules::kFairy) {
        r.fairy.id = JSON::getInteger(content, "id");
        r.fairy.trademark_id = JSON::getInteger(content, "trademark_id");
        r.fairy.rarity = JSON::getInteger(content, "rarity");
        r.fairy.hp = JSON::getInteger(content, "hp");
        r.fairy.attack = JSON::getInteger(content, "attack");
        r.fairy.cost = JSON::getInteger(content, "cost");
    } else if (r.content_type == SceneExchangeRules::kItem || r.content_type == SceneExchangeRules::kBathItem) {
        r.item.name = JSON::getString(content, "name");
        r.item.description = JSON::getString(content, "description");
        r.item.id = JSON::getInteger(content, "id");
    } else if (r.content_type == SceneExchangeRules::kOval) {
        // An oval's fields sit one level deeper than those of the other kinds.
        const picojson::object oval = JSON::getObject(content, "oval");
        r.oval.id = JSON::getInteger(oval, "id");
        r.oval.name = JSON::getString(oval, "name");
        r.oval.description = JSON::getString(oval, "description");
    }
    return r;
}

// A type without a tab still yields a kind instead of being skipped, so tabSteps gets exactly one
// kind per offer, in offer order.
int kindOf(const std::string& type) {
    switch (SceneExchangeRules::tabOf(type)) {
        case SceneExchangeRules::TAB_CARD: return ExchangeShopRules::KIND_CARD;
        case SceneExchangeRules::TAB_ITEM: return ExchangeShopRules::KIND_ITEM;
        case SceneExchangeRules::TAB_BATH_ITEM: return ExchangeShopRules::KIND_BATH_ITEM;
        default: return ExchangeShopRules::KIND_OTHER;
    }
}

// Sets resource type and file name together. A type without a tab leaves the name empty, which the
// views' offerPicture reads as "no picture".
SceneExchangeRules::Download picture(const SceneExchangeRules::HTTP_INFO_REWARD& offer, bool large) {
    SceneExchangeRules::Download d;
    switch (SceneExchangeRules::tabOf(offer.content_type)) {
        case SceneExchangeRules::TAB_CARD:
            d.type = RESOURCE_TYPE_CARD;
            d.name = UtilFunc::getMasterFairyFilename(offer.fairy.id, large ? UtilFunc::CARD_SIZE_L2_B : UtilFunc::CARD_SIZE_L3, 0);
            break;
        case SceneExchangeRules::TAB_ITEM: {
            // Only the image names are taken from this record, so its text arguments stay empty.
            const ItemInfo item = ItemInfo::make(offer.item.id, "", "");
            d.type = RESOURCE_TYPE_ITEM;
            d.name = large ? item.largeImage : item.thumbImage;
            break;
        }
        case SceneExchangeRules::TAB_BATH_ITEM: {
            const BathItemInfo item = BathItemInfo::make(offer.item.id);
            d.type = RESOURCE_TYPE_BATH_ITEM;
            d.name = large ? item.largeImage : item.thumbImage;
            break;
        }
        default:
            break;
    }
    return d;
}

}  // namespace

// Has no value for "unknown": an oval gives 0 just as a card does. Code that needs a real card
// must use tabOf or compare with kFairy.
int SceneExchangeRules::checkType(const std::string& contentType) {
    if (contentType == kItem) return 1;
    if (contentType == kBathItem) return 2;
    return 0;
}

// The comparison is case-sensitive, so "item" gives -1.
int SceneExchangeRules::tabOf(const std::string& contentType) {
    if (contentType == kFairy) return TAB_CARD;
    if (contentType == kItem) return TAB_ITEM;
    if (contentType == kBathItem) return TAB_BATH_ITEM;
    return -1;
}

// Keeps the order of the input. For the types Item, Fairy, Item and TAB_ITEM the result is 0, 2:
// positions in offers, not offer ids.
std::vector<int> SceneExchangeRules::tabOffers(const std::vector<HTTP_INFO_REWARD>& offers, int tab) {
    std::vector<int> rows;
    for (size_t i = 0; i < offers.size(); ++i)
        if (tabOf(offers[i].content_type) == tab) rows.push_back(static_cast<int>(i));
    return rows;
}

std::vector<float> SceneExchangeRules::tabSteps(const std::vector<HTTP_INFO_REWARD>& offers, int tab) {
    std::vector<int> kinds;
    kinds.reserve(offers.size());
    for (const HTTP_INFO_REWARD& o : offers) kinds.push_back(kindOf(o.content_type));
    return ExchangeShopRules::pointSteps(kinds, tab);
}

int SceneExchangeRules::emptyTabMessage(int tab) {
    switch (tab) {
        case TAB_CARD: return 1238;
        case TAB_ITEM: return 1239;
        case TAB_BATH_ITEM: return 1240;
        default: return 0;
    }
}

SceneExchangeRules::TopReply SceneExchangeRules::parseTop(const char* text) {
    TopReply top;
    const picojson::object reply = JSON::JSONParse(text);
    top.point = JSON::getInteger(reply, "point");
    for (const picojson::value& entry : JSON::getArray(reply, "exchanges")) {
        HTTP_INFO_REWARD offer = readOffer(objectOf(entry));
        // Only a stock of exactly 0 is dropped; -1 stays in the list.
        if (offer.stock != 0) top.offers.push_back(std::move(offer));
    }
    // Must happen before anyone takes indexes or steps from the offers, since sorting moves them.
    ExchangeShopRules::sortByPrice(top.offers);
    return top;
}

// Resets out first, so a failed reply cannot leave the values of an earlier exchange behind.
bool SceneExchangeRules::parseResult(const char* text, HTTP_INFO_EXCHANGE_RESULT& out) {
    out = HTTP_INFO_EXCHANGE_RESULT();
    picojson::object reply;
    if (!JSON::JSONParse(text, reply)) return false;
    // Both required keys are checked before any field is filled. The remaining keys may be missing
    // and then read 0 or "".
    if (!isNumber(reply, "point") || !isText(reply, "content_type")) return false;
    out.content_type = JSON::getString(reply, "content_type");
    out.content_id = JSON::getInteger(reply, "content_id");
    const picojson::object content = JSON::getObject(reply, "content");
    out.name = JSON::getString(content, "name");
    out.description = JSON::getString(content, "description");
    out.card_message = JSON::getString(reply, "card_message");
    out.price = JSON::getInteger(reply, "price");
    out.point = JSON::getInteger(reply, "point");
    out.after_comment = JSON::getString(reply, "after_comment");
    return true;
}

// Takes the offer's own id, not that of its content: 42 gives
// "battle_arena_point_exchange/42/exchange".
std::string SceneExchangeRules::exchangePath(int32_t offerId) {
    return "battle_arena_point_exchange/" + std::to_string(offerId) + "/exchange";
}

// With a price of 500, a balance of 500 is enough and 499 is not.
bool SceneExchangeRules::rewardItemCanBuy(const HTTP_INFO_REWARD& offer, int32_t balance) {
    return ExchangeShopRules::canBuy(offer.stock, balance, offer.price);
}

SceneExchangeRules::Download SceneExchangeRules::stripPicture(const HTTP_INFO_REWARD& offer) {
    return picture(offer, false);
}

SceneExchangeRules::Download SceneExchangeRules::largePicture(const HTTP_INFO_REWARD& offer) {
    return picture(offer, true);
}

// Nothing is merged: two offers with the same picture give repeated entries. Two listed offers and
// five voices give 4 + 1 + 5 + 1 = 11 entries, and with neither, the music and the own voice
// remain.
std::vector<SceneExchangeRules::Download> SceneExchangeRules::downloadsOf(const std::vector<HTTP_INFO_REWARD>& offers,
                                                                           const std::vector<std::string>& shopVoices) {
    std::vector<Download> out;
    for (const HTTP_INFO_REWARD& offer : offers) {
        if (tabOf(offer.content_type) < 0) continue;
        out.push_back(picture(offer, false));
        out.push_back(picture(offer, true));
    }
    out.push_back({RESOURCE_TYPE_SOUND, kMusicFile});
    for (const std::string& v : shopVoices) out.push_back({RESOURCE_TYPE_VOICE, v});
    out.push_back({RESOURCE_TYPE_VOICE, kOwnVoice});
    return out;
}

// The draw is made unsigned before the remainder, because a negative long would give a negative
// index. A draw of 7 gives 7 % 3 = 1, which is voice 1.
std::string SceneExchangeRules::greetingVoice(const std::vector<std::string>& shopVoices, long r) {
    if (shopVoices.size() < 2) return std::string();
    const std::string choices[3] = {shopVoices[0], shopVoices[1], kOwnVoice};
    return choices[static_cast<unsigned long>(r) % 3];
}

// The size test covers index 3 and applies to both cases, so with three voices an item is
// confirmed silently too.
std::string SceneExchangeRules::confirmVoice(const std::vector<std::string>& shopVoices, bool card) {
    if (shopVoices.size() <= 3) return std::string();
    return shopVoices[card ? 3 : 1];
}

// Index 4 needs at least five voices. A draw of 5 gives 5 % 3 = 2, the shop's own voice.
std::string SceneExchangeRules::resultVoice(const std::vector<std::string>& shopVoices, long r) {
    if (shopVoices.size() <= 4) return std::string();
    const std::string choices[3] = {shopVoices[1], shopVoices[4], kOwnVoice};
    return choices[static_cast<unsigned long>(r) % 3];
}

}  // namespace mivet

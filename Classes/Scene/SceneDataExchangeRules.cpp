/*
 * Turns the text of the offer list reply into lists by kind and answers questions about them
 * without touching a node. parseList reads an entry with readOffer, which derives the kind from
 * the content type text, and listOfType picks the list the entry joins. From the filled lists
 * shownList derives what a tab displays and downloadsOf names the pictures to fetch. The caller
 * owns the lists and passes them in, so parseList comes first. Price order, strip width and the
 * buying decision are left to ExchangeShopRules.
 */
#include "Scene/SceneDataExchangeRules.h"

#include "Common/BathItemInfo.h"
#include "Common/JSON.h"
#include "Common/RoomFiles.h"
#include "Common/UtilFunc.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ExchangeShopRules.h"

namespace {

using Info = SceneDataExchangeRules::EXCHANGE_ITEM_INFO;

Info readOffer(const picojson::value& entry) {
    // The type is tested first because picojson's get fails on a value of another type.
    const picojson::object o = entry.is<picojson::object>() ? entry.get<picojson::object>() : picojson::object();
    Info r;
    r.content_type = JSON::getString(o, "content_type");
    r.type = SceneDataExchangeRules::checkType(r.content_type);
    r.id = JSON::getInteger(o, "id");
    r.content_id = JSON::getInteger(o, "content_id");
    r.name = JSON::getString(o, "name");
    r.description = JSON::getString(o, "description");
    r.stock_message = JSON::getString(o, "stock_message");
    r.stock = JSON::getInteger(o, "stock");
    r.price = JSON::getInteger(o, "price");
    return r;
}

// The result refers into lists, so appending through it changes the caller's object. The default
// branch takes the ovals and any other number, so no offer is dropped.
std::vector<Info>& listOfType(SceneDataExchangeRules::Lists& lists, int type) {
    switch (type) {
        case SceneDataExchangeRules::TYPE_ITEM: return lists.item;
        case SceneDataExchangeRules::TYPE_ROOM_THEME: return lists.roomTheme;
        case SceneDataExchangeRules::TYPE_FAIRY: return lists.fairy;
        case SceneDataExchangeRules::TYPE_BATH_ITEM: return lists.bathItem;
        default: return lists.oval;
    }
}

}  // namespace

int SceneDataExchangeRules::checkType(const std::string& contentType) {
    if (contentType == "Item") return TYPE_ITEM;
    if (contentType == "RoomTheme") return TYPE_ROOM_THEME;
    if (contentType == "Fairy") return TYPE_FAIRY;
    if (contentType == "BathItem") return TYPE_BATH_ITEM;
    return TYPE_OVAL;
}

bool SceneDataExchangeRules::parseList(const char* text, Lists& out) {
    if (!text) return false;
    // Starting from fresh lists keeps a second reply from being appended to the first.
    out = Lists();
    const picojson::object reply = JSON::JSONParse(text);
    for (const picojson::value& entry : JSON::getArray(reply, "segment_exchanges")) {
        Info offer = readOffer(entry);
        // std::move is only a cast here: the offer is emptied inside push_back, after its type has
        // chosen the list.
        listOfType(out, offer.type).push_back(std::move(offer));
    }
    return true;
}

const std::vector<SceneDataExchangeRules::EXCHANGE_ITEM_INFO>& SceneDataExchangeRules::tabList(const Lists& lists,
                                                                                               int tab) {
    // Static because a reference is returned; a local vector would be gone before the caller read
    // it.
    static const std::vector<EXCHANGE_ITEM_INFO> none;
    switch (tab) {
        case TAB_ITEM: return lists.item;
        case TAB_FAIRY: return lists.fairy;
        case TAB_ROOM_THEME: return lists.roomTheme;
        case TAB_BATH_ITEM: return lists.bathItem;
        default: return none;
    }
}

std::vector<SceneDataExchangeRules::EXCHANGE_ITEM_INFO> SceneDataExchangeRules::shownList(const Lists& lists, int tab) {
    std::vector<EXCHANGE_ITEM_INFO> shown;
    // Only a stock of exactly 0 hides an offer, so -1 passes just as 5 does.
    for (const EXCHANGE_ITEM_INFO& o : tabList(lists, tab))
        if (o.stock != 0) shown.push_back(o);
    // After sorting, an index into this copy no longer matches a position in lists.
    ExchangeShopRules::sortByPrice(shown);
    return shown;
}

std::vector<float> SceneDataExchangeRules::steps(size_t n, int tab) {
    return std::vector<float>(n, ExchangeShopRules::dataStep(tab == TAB_FAIRY));
}

float SceneDataExchangeRules::stripWidth(const std::vector<float>& steps) {
    // Three items give 55 + 3 * 80 = 295, which is raised to 320; five give 455.
    return ExchangeShopRules::stripWidth(steps, ExchangeShopRules::kDataMinWidth);
}

int SceneDataExchangeRules::emptyTabMessage(int tab) {
    switch (tab) {
        case TAB_ITEM: return 1026;
        case TAB_FAIRY: return 1028;
        case TAB_ROOM_THEME: return 1027;
        case TAB_BATH_ITEM: return 1025;
        default: return 0;
    }
}

SceneDataExchangeRules::Picture SceneDataExchangeRules::getContantFilename(const EXCHANGE_ITEM_INFO& offer, bool small) {
    Picture p;
    switch (offer.type) {
        case TYPE_ITEM: {
            const ItemInfo item = UtilFunc::getItemInfo(offer.content_id);
            p.type = RESOURCE_TYPE_ITEM;
            p.name = small ? item.thumbImage : item.largeImage;
            break;
        }
        case TYPE_ROOM_THEME:
            p.type = RESOURCE_TYPE_ROOM;
            // For room themes the thumbnail kind is the large picture, and the small one has a
            // kind of its own.
            p.name = RoomFiles::getRoomFile(offer.content_id, small ? ROOM_FILE_KIND_EXCHANGE : ROOM_FILE_KIND_THUMBNAIL);
            break;
        case TYPE_FAIRY:
            p.type = RESOURCE_TYPE_CARD;
            p.name = UtilFunc::getMasterFairyFilename(offer.content_id,
                                                      small ? UtilFunc::CARD_SIZE_L3 : UtilFunc::CARD_SIZE_L2_B, 0);
            break;
        case TYPE_BATH_ITEM: {
            const BathItemInfo item = UtilFunc::Get_BathItemInfo(offer.content_id);
            p.type = RESOURCE_TYPE_BATH_ITEM;
            p.name = small ? item.thumbImage : item.largeImage;
            break;
        }
        default:
            break;
    }
    return p;
}

std::vector<SceneDataExchangeRules::Picture> SceneDataExchangeRules::downloadsOf(const Lists& lists) {
    std::vector<Picture> out;
    for (const std::vector<EXCHANGE_ITEM_INFO>* list : {&lists.fairy, &lists.item, &lists.roomTheme, &lists.bathItem})
        for (const EXCHANGE_ITEM_INFO& o : *list) {
            // Two entries per offer and no merging: offers that share a content id name the same
            // pictures again.
            out.push_back(getContantFilename(o, false));
            out.push_back(getContantFilename(o, true));
        }
    return out;
}

int32_t SceneDataExchangeRules::shownTotal(int64_t roomData) {
    if (roomData < 0) return 0;
    // The comparison is made in 64 bits before narrowing, so 5000000000 becomes 999999 instead of
    // wrapping.
    return roomData > kMaxTotal ? kMaxTotal : static_cast<int32_t>(roomData);
}

bool SceneDataExchangeRules::canExchange(const EXCHANGE_ITEM_INFO& offer, int64_t total) {
    return ExchangeShopRules::canBuy(offer.stock, total, offer.price);
}

bool SceneDataExchangeRules::buttonEnabled(const std::vector<EXCHANGE_ITEM_INFO>& shown, int index, int64_t total) {
    // Refuses -1, the index used while nothing is selected, and any index into an empty list.
    if (index < 0 || static_cast<size_t>(index) >= shown.size()) return false;
    return canExchange(shown[static_cast<size_t>(index)], total);
}

bool SceneDataExchangeRules::exchangeReplyCounts(const char* text) {
    picojson::object reply;
    // Only the success of the parse matters; the object's contents are not looked at.
    return text && JSON::JSONParse(text, reply);
}

std::string SceneDataExchangeRules::listUrl(const std::string& base) { return base + "segment_exchanges.json"; }

std::string SceneDataExchangeRules::exchangeUrl(const std::string& base, int32_t offerId) {
    // Nothing is put between base and path, so base has to end with its own slash.
    return base + "segment_exchanges/" + std::to_string(offerId) + "/exchange.json";
}

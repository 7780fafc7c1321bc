#include "Common/UtilFunc.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"

namespace {

const char* const kSource = "jni/../../Classes/Common/UtilFunc";

// ---- the player record reader's rules -------------------------------------
// A number member reads as its value truncated toward zero and held in the
// int32 range; any other kind, and an absent key, reads as 0. A text member
// reads only from a string; anything else is the empty text. A flag reads
// false only for the boolean false: an absent key or another kind is true.

int32_t toInt32(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

double numberOf(const simdjson::dom::object& user, const char* key) {
    simdjson::dom::element value;
    if (user.at_key(key).get(value) != simdjson::SUCCESS) return 0.0;
    double number = 0.0;
    if (!value.is_number() || value.get_double().get(number) != simdjson::SUCCESS) return 0.0;
    return number;
}

int32_t intOf(const simdjson::dom::object& user, const char* key) {
    return toInt32(numberOf(user, key));
}

std::string_view textOf(const simdjson::dom::object& user, const char* key) {
    std::string_view text;
    if (user.at_key(key).get_string().get(text) != simdjson::SUCCESS) return {};
    return text;
}

bool flagOf(const simdjson::dom::object& user, const char* key) {
    bool flag = true;
    if (user.at_key(key).get_bool().get(flag) != simdjson::SUCCESS) return true;
    return flag;
}

void copyText(char* dst, std::size_t capacity, std::string_view text) {
    FixedText::copy(dst, capacity, text.data(), text.size());
}

// ---- the built-in oval table ------------------------------------------------

struct OvalKind {
    const char* name;
    int attack;
    int hp;
    int cost;
};

const OvalKind kOvalKinds[8] = {
    {"ロングソード", 0, 1000, 0}, {"カタナ", 500, 1500, 0}, {"ハンマー", 2000, 0, 0}, {"皮の盾", 1000, 0, 0},
    {"鉄の鎧", 2000, 0, 0},       {"甲冑", 2500, 0, 0},     {"リボン", 0, 0, -2},   {"小人の靴", 500, 500, -1},
};

// Rows 1 to 8 element 0, rows 9 to 16 element 2, rows 17 to 24 element 1.
const int kOvalBlockElement[3] = {0, 2, 1};

std::string g_uuidCopy;
FairyCardInfo g_emptyCard;

}  // namespace

// ---- decks ------------------------------------------------------------------

bool UtilFunc::isEnableDeckSub(const UserDeckSub& slot) {
    return slot.userFairyId > 0;
}

bool UtilFunc::isEnableDeck(const UserDeck& decks, int deck) {
    if (!UserDeck::validDeck(deck)) return false;
    return isEnableDeckSub(decks.slot(deck, 1)) && isEnableDeckSub(decks.slot(deck, 4)) &&
           isEnableDeckSub(decks.slot(deck, 7));
}

bool UtilFunc::isSameDeck(const UserDeckSub& a, const UserDeckSub& b) {
    return a.element == b.element && a.userFairyId == b.userFairyId;
}

bool UtilFunc::isSameFairy(const FairyCardInfo& a, const FairyCardInfo& b) {
    return a.userFairyId == b.userFairyId;
}

bool UtilFunc::isDeckSetCard(const UserDeckSub& slot) {
    if (!isEnableDeckSub(slot)) return false;
    const UserDeck& decks = gameData::getInstance()->userDeck;
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s)
            if (isSameDeck(decks.slot(d, s), slot)) return true;
    return false;
}

bool UtilFunc::isDeckSetCard(const FairyCardInfo& card) {
    if (card.userFairyId <= 0) return false;
    const UserDeck& decks = gameData::getInstance()->userDeck;
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s)
            if (decks.slot(d, s).userFairyId == card.userFairyId) return true;
    return false;
}

int UtilFunc::Get_LineCost(int line) {
    int total = gameData::getInstance()->userProfile.maxLineCost;
    int share = total / 3;
    int rest = total % 3;
    if (line == 0 && (rest == 1 || rest == 2)) return share + 1;
    if (line == 1 && rest == 2) return share + 1;
    return share;
}

// ---- player record ----------------------------------------------------------

void UtilFunc::Set_UserData(const char* userJson, bool full) {
    if (!userJson || !*userJson) return;
    static simdjson::dom::parser parser;
    simdjson::dom::object user;
    if (parser.parse(userJson, std::strlen(userJson)).get_object().get(user) != simdjson::SUCCESS) {
        Print_Msg(3, kSource, __LINE__, "Set_UserData: the user record is not a JSON object");
        return;
    }

    UserProfile& p = gameData::getInstance()->userProfile;
    if (full) {
        std::string name(textOf(user, "name"));
        Print_Msg(4, kSource, __LINE__, "Character name = %s", name.c_str());
    }
    p.id = intOf(user, "id");
    p.maxFairyCount = intOf(user, "max_fairy_count");
    p.fairyCount = intOf(user, "fairy_count");
    p.maxFellow = intOf(user, "max_fellow");
    p.fellowCount = intOf(user, "fellow_count");
    p.level = intOf(user, "level");
    p.minExp = intOf(user, "min_exp");
    p.exp = toInt32(numberOf(user, "exp") - static_cast<double>(p.minExp));
    p.maxExp = intOf(user, "max_exp");
    p.maxStamina = intOf(user, "max_stamina");
    p.stamina = intOf(user, "stamina");
    p.maxAp = intOf(user, "max_ap");
    p.ap = intOf(user, "ap");
    p.money = intOf(user, "money");
    p.tutee = flagOf(user, "tutee?");
    p.emailRegistered = flagOf(user, "email_registered?");
    p.dpoint = intOf(user, "dpoint");
    copyText(p.name, sizeof p.name, textOf(user, "name"));
    copyText(p.code, sizeof p.code, textOf(user, "code"));
    p.maxLineCost = intOf(user, "max_line_cost");
    p.newsCount = intOf(user, "news_count");
    p.freeGachaCount = intOf(user, "free_gacha_count");
    p.skbGauge = intOf(user, "skb_gauge");

    if (full) {
        for (bool& entry : p.tutorialDemo) entry = false;
        simdjson::dom::array ids;
        if (user.at_key("tutorial_demo_ids").get_array().get(ids) == simdjson::SUCCESS) {
            for (simdjson::dom::element id : ids) {
                double number = 0.0;
                if (!id.is_number() || id.get_double().get(number) != simdjson::SUCCESS) continue;
                int32_t demo = toInt32(number);
                if (demo >= 0 && demo < UserProfile::kTutorialDemos) p.tutorialDemo[demo] = true;
            }
        }
    }
    iAccType.store(intOf(user, "acc_type"));
}

// ---- device key -------------------------------------------------------------

const char* UtilFunc::Get_UUID() {
    g_uuidCopy = AppDatabase::Get_UniqueID();
    return g_uuidCopy.c_str();
}

// ---- owned cards and ovals --------------------------------------------------

FairyCardInfo* UtilFunc::getFairyParam(int userFairyId) {
    for (FairyCardInfo& card : gameData::getInstance()->ownedCards)
        if (card.userFairyId == userFairyId) return &card;
    g_emptyCard = FairyCardInfo();
    return &g_emptyCard;
}

UtilFunc::OvalData UtilFunc::Get_OvalData(int row) {
    if (row <= 0 || row > 24) return OvalData{0, 0, "", 0, 0, 0};
    int block = (row - 1) / 8;
    int kind = (row - 1) % 8;
    const OvalKind& k = kOvalKinds[kind];
    return OvalData{kind, kOvalBlockElement[block], k.name, k.attack, k.hp, k.cost};
}

int UtilFunc::Get_TotalOvalHP(const FairyCardInfo& card) {
    int sum = 0;
    for (int id : card.ovalIds)
        if (id >= 0) sum += Get_OvalData(id).hp;
    return sum;
}

int UtilFunc::Get_TotalOvalHP(const UserDeckSub& slot) {
    int sum = 0;
    for (int id : slot.ovalIds)
        if (id >= 0) sum += Get_OvalData(id).hp;
    return sum;
}

int UtilFunc::Get_TotalOvalATK(const UserDeckSub& slot) {
    int sum = 0;
    for (int id : slot.ovalIds)
        if (id >= 0) sum += Get_OvalData(id).attack;
    return sum;
}

int UtilFunc::Get_TotalOvalCST(const UserDeckSub& slot) {
    int sum = 0;
    for (int id : slot.ovalIds)
        if (id >= 0) sum += Get_OvalData(id).cost;
    return sum;
}

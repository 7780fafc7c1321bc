/*
 * Shared helpers around the one gameData instance: the server's user record is copied into the
 * profile, and decks, cards, skills and items are looked up in its lists. Many text results point
 * into static buffers or the game state's own strings, so a caller copies what it must keep past
 * the next call or list change. Some state lives here as well: the database version that goes into
 * the User-Agent, the cached sort names, and the stopwatch slots, which are started before they
 * are read or ended. Much of the remainder works on its arguments alone, such as the UTF-8, URL
 * and splitting helpers.
 */
#include "Common/UtilFunc.h"

#include "Common/ReplyReader.h"

#include <simdjson.h>
#include <sys/time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "Common/AppDatabase.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "engine/Director.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Common/UtilFunc");

// ---- the player record reader's rules -------------------------------------
// A number member reads as its value truncated toward zero and held in the
// int32 range; any other kind, and an absent key, reads as 0. A text member
// reads only from a string; anything else is the empty text. A flag reads
// false only for the boolean false: an absent key or another kind is true.

using replyread::flagOf;
using replyread::intOf;
using replyread::numberOf;
using replyread::textOf;
using replyread::toInt32;

// A string_view need not end in a NUL, so the length travels with the pointer.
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

// The index is the kind, (row - 1) % 8 in Get_OvalData; the numbers are attack, HP and cost. The
// last two kinds have a negative cost and so lower a cost sum, by 2 and by 1.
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

void UtilFunc::swap(UserDeckSub& a, UserDeckSub& b) {
    const UserDeckSub t = a;
    a = b;
    b = t;
}

// Level and ovals may differ. Two empty slots compare equal too, which is why isDeckSetCard
// rejects an empty slot before it searches.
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

// Matches on the owned card id alone, while the slot overload wants the element to agree as well.
// Ids of 0 or below stop here first, because an empty slot holds -1 and would count as a match.
bool UtilFunc::isDeckSetCard(const FairyCardInfo& card) {
    if (card.userFairyId <= 0) return false;
    const UserDeck& decks = gameData::getInstance()->userDeck;
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s)
            if (decks.slot(d, s).userFairyId == card.userFairyId) return true;
    return false;
}

// Splits the profile's maxLineCost over three lines without losing the remainder: the first lines
// take one more each. A total of 11 gives 4, 4, 3 and a total of 10 gives 4, 3, 3. Any line other
// than 0 and 1 gets the plain third.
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
    // A null or empty text, or one that is not a JSON object, leaves the profile as it was.
    // Otherwise the plain fields are all rewritten, so a key missing from the record does not keep
    // its old value: numbers drop to 0 and texts become empty. Pass the whole user object, not
    // just the changed members.
    if (!userJson || !*userJson) return;
    // The parser owns the parsed document: user and the text views read from it stay valid only
    // until the next parse, so texts are copied into the profile. Being static, it reuses its
    // buffers between calls but must not be used by two threads at once.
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
    // minExp must be set before this line. The subtraction is done in double and then held to the
    // int32 range, so extreme values cannot overflow an integer: exp 1250 with min_exp 1000 stores
    // 250.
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

    // Only a full update touches the demo flags. They are cleared first, so a demo whose id is no
    // longer listed turns off, and an absent or wrongly typed list leaves them all false.
    if (full) {
        for (bool& entry : p.tutorialDemo) entry = false;
        simdjson::dom::array ids;
        if (user.at_key("tutorial_demo_ids").get_array().get(ids) == simdjson::SUCCESS) {
            for (simdjson::dom::element id : ids) {
                double number = 0.0;
                // An entry that is not a number is skipped without ending the loop, so the ids
                // after it still count.
                if (!id.is_number() || id.get_double().get(number) != simdjson::SUCCESS) continue;
                int32_t demo = toInt32(number);
                // The array has 32 entries, so an id such as 32 or -1 is ignored rather than
                // written outside it. A repeated id sets the same flag again.
                if (demo >= 0 && demo < UserProfile::kTutorialDemos) p.tutorialDemo[demo] = true;
            }
        }
    }
    iAccType.store(intOf(user, "acc_type"));
}

// ---- device key -------------------------------------------------------------

const char* UtilFunc::Get_UUID() {
    // The copy keeps the returned pointer valid until the next call, which may replace the
    // string's storage.
    g_uuidCopy = AppDatabase::Get_UniqueID();
    return g_uuidCopy.c_str();
}

// ---- owned cards and ovals --------------------------------------------------

FairyCardInfo* UtilFunc::getFairyParam(int userFairyId) {
    // A hit returns the game state's own record, so writing through the pointer changes the owned
    // card, and the pointer must not be kept across changes to the list.
    for (FairyCardInfo& card : gameData::getInstance()->ownedCards)
        if (card.userFairyId == userFairyId) return &card;
    // The result is never null. The shared stand-by record is reset on every miss, so whatever an
    // earlier caller wrote into it does not show up as card data.
    g_emptyCard = FairyCardInfo();
    return &g_emptyCard;
}

// Rows count from 1, in three blocks of eight that repeat the same kinds with another element. Row
// 12 gives block 11 / 8 = 1 and kind 11 % 8 = 3, so element 2 with the fourth kind's values. A row
// outside 1 to 24 gives zeros and an empty name, which adds nothing to the totals below.
UtilFunc::OvalData UtilFunc::Get_OvalData(int row) {
    if (row <= 0 || row > 24) return OvalData{0, 0, "", 0, 0, 0};
    int block = (row - 1) / 8;
    int kind = (row - 1) % 8;
    const OvalKind& k = kOvalKinds[kind];
    return OvalData{kind, kOvalBlockElement[block], k.name, k.attack, k.hp, k.cost};
}

// An empty oval place holds a negative id and is passed over. Id 0 gets past the test but adds 0,
// since Get_OvalData has no row 0.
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

// The sum is zero or negative with the built-in table: four ovals of cost -2 give -8. Callers add
// it to a cost rather than subtract it.
int UtilFunc::Get_TotalOvalCST(const UserDeckSub& slot) {
    int sum = 0;
    for (int id : slot.ovalIds)
        if (id >= 0) sum += Get_OvalData(id).cost;
    return sum;
}

// ---- card sort orders -------------------------------------------------------

bool UtilFunc::CompFairyTotalAbilityBig(const FairyCardInfo& a, const FairyCardInfo& b) {
    // HP and attack are added in 64 bits, since two large int32 values could overflow. All the
    // comparers below use a strict < or >, as std::sort requires; with >= two equal cards would
    // each come before the other. Cards with equal keys are left in no set order by std::sort.
    return static_cast<int64_t>(a.hp) + a.attack > static_cast<int64_t>(b.hp) + b.attack;
}
bool UtilFunc::CompFairyTotalAbilityLess(const FairyCardInfo& a, const FairyCardInfo& b) {
    return static_cast<int64_t>(a.hp) + a.attack < static_cast<int64_t>(b.hp) + b.attack;
}
bool UtilFunc::CompFairyCostBig(const FairyCardInfo& a, const FairyCardInfo& b) { return a.cost > b.cost; }
bool UtilFunc::CompFairyCostLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.cost < b.cost; }
bool UtilFunc::CompFairyAtkBig(const FairyCardInfo& a, const FairyCardInfo& b) { return a.attack > b.attack; }
bool UtilFunc::CompFairyAtkLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.attack < b.attack; }
bool UtilFunc::CompFairyHpBig(const FairyCardInfo& a, const FairyCardInfo& b) { return a.hp > b.hp; }
bool UtilFunc::CompFairyHpLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.hp < b.hp; }
bool UtilFunc::CompFairyRareBig(const FairyCardInfo& a, const FairyCardInfo& b) { return a.rarity > b.rarity; }
bool UtilFunc::CompFairyRareLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.rarity < b.rarity; }
bool UtilFunc::CompFairyLevelBig(const FairyCardInfo& a, const FairyCardInfo& b) { return a.level > b.level; }
bool UtilFunc::CompFairyLevelLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.level < b.level; }
bool UtilFunc::CompFairyDataAdd(const FairyCardInfo& a, const FairyCardInfo& b) { return a.userFairyId > b.userFairyId; }
bool UtilFunc::CompFairyDataLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.userFairyId < b.userFairyId; }
bool UtilFunc::CompFairyMivetidLess(const FairyCardInfo& a, const FairyCardInfo& b) { return a.mivetId < b.mivetId; }
// Sorts by the free skill's id, highest first, so cards with larger ids lead; it does not look at
// hasFreeSkill.
bool UtilFunc::CompFairySkillHas(const FairyCardInfo& a, const FairyCardInfo& b) { return a.freeSkillId > b.freeSkillId; }

namespace {

struct SortRow {
    int message;
    UtilFunc::CompFairyFunc compare;
};

// The row index is the order number callers pass in, and also the index into g_sortTexts, so both
// arrays must keep the same length. Moving a row changes the meaning of that number. Row 12 is the
// fallback for numbers out of range.
const SortRow kSortRows[13] = {
    {1192, UtilFunc::CompFairyTotalAbilityBig}, {1193, UtilFunc::CompFairyTotalAbilityLess},
    {1196, UtilFunc::CompFairyCostBig},         {1197, UtilFunc::CompFairyCostLess},
    {1200, UtilFunc::CompFairyAtkBig},          {1201, UtilFunc::CompFairyAtkLess},
    {1202, UtilFunc::CompFairyHpBig},           {1203, UtilFunc::CompFairyHpLess},
    {1194, UtilFunc::CompFairyRareBig},         {1195, UtilFunc::CompFairyRareLess},
    {1198, UtilFunc::CompFairyLevelBig},        {1199, UtilFunc::CompFairyLevelLess},
    {1204, UtilFunc::CompFairyDataAdd},
};

// Numbered apart from kSortRows: order 2 is the cost order there but the lowest total ability
// here. Row 0 is the fallback, and g_webSortTexts must stay as long as this table.
const SortRow kWebSortRows[16] = {
    {1191, UtilFunc::CompFairyMivetidLess},     {1192, UtilFunc::CompFairyTotalAbilityBig},
    {1193, UtilFunc::CompFairyTotalAbilityLess}, {1194, UtilFunc::CompFairyRareBig},
    {1195, UtilFunc::CompFairyRareLess},        {1196, UtilFunc::CompFairyCostBig},
    {1197, UtilFunc::CompFairyCostLess},        {1198, UtilFunc::CompFairyLevelBig},
    {1199, UtilFunc::CompFairyLevelLess},       {1200, UtilFunc::CompFairyAtkBig},
    {1201, UtilFunc::CompFairyAtkLess},         {1202, UtilFunc::CompFairyHpBig},
    {1203, UtilFunc::CompFairyHpLess},          {1204, UtilFunc::CompFairyDataAdd},
    {1205, UtilFunc::CompFairyDataLess},        {1206, UtilFunc::CompFairySkillHas},
};

// The display texts, copied from the message table on first use. A text
// asked for before the master database was there is asked for again, so an
// early call does not leave an order without its name for good.
std::string g_sortTexts[13];
std::string g_webSortTexts[16];

// The index must already be in range; the two index functions below see to that. An empty cache
// entry means not fetched yet, and a null message is stored as empty, so it is looked up again
// next time. The pointer returned stays good once the text is filled, as a filled entry is not
// rewritten.
const char* sortText(std::string* cache, const SortRow* rows, int index) {
    if (cache[index].empty()) {
        const char* text = r4MessageManager::Get_Message(rows[index].message);
        cache[index] = text ? text : "";
    }
    return cache[index].c_str();
}

// An unknown order falls back to 12, newest id first, while the web list falls back to 0, the
// mivet id order. The name and the comparer both go through the same function, so they cannot
// disagree.
int sortIndex(int order) { return order >= 0 && order <= 12 ? order : 12; }
int webSortIndex(int order) { return order >= 0 && order <= 15 ? order : 0; }

}  // namespace

const char* UtilFunc::getSortText(int order) {
    return sortText(g_sortTexts, kSortRows, sortIndex(order));
}

UtilFunc::CompFairyFunc UtilFunc::getCompFairyFunc(int order) {
    return kSortRows[sortIndex(order)].compare;
}

const char* UtilFunc::getWebSortText(int order) {
    return sortText(g_webSortTexts, kWebSortRows, webSortIndex(order));
}

UtilFunc::CompFairyFunc UtilFunc::getWebCompFairyFunc(int order) {
    return kWebSortRows[webSortIndex(order)].compare;
}

// ---- master look-ups ---------------------------------------------------------

namespace {

// Handed out by Get_MasterFairy when the master list is empty, and reset each time before use.
FairyCardInfo g_emptyMaster;
// Shared result texts: fixed buffers, so that a pointer a caller still
// holds reads the newer text rather than freed memory.
char g_freeSkillName[128];
char g_voiceText[256];
std::string g_dbVersion = "0";
char g_fileName[128];
char g_giftName[64];
char g_userAgent[128];
char g_lineBreakText[1024];

const char* const kUnknownSkill = "????";

}  // namespace

// Searches from the back, so the last of several rows with one id wins. An unknown id is logged
// and answered with the first master card, or with an empty record when the list is empty. The
// result is never null, but a caller that must know whether the card exists has to compare fairyId
// itself.
FairyCardInfo* UtilFunc::Get_MasterFairy(int fairyId) {
    std::vector<FairyCardInfo>& cards = gameData::getInstance()->masterCards;
    for (auto it = cards.rbegin(); it != cards.rend(); ++it)
        if (it->fairyId == fairyId) return &*it;
    Print_Msg(2, kSource, __LINE__, "Get_MasterFairy error id=%d", fairyId);
    if (!cards.empty()) return &cards.front();
    g_emptyMaster = FairyCardInfo();
    return &g_emptyMaster;
}

// Follows Get_MasterFairy: the last matching row wins, and an unknown id gives the first mivet's
// name, or "" for an empty list. The pointer belongs to the list's string.
const char* UtilFunc::Get_MivetName(int mivetId) {
    const std::vector<MivetInfo>& mivets = gameData::getInstance()->mivets;
    for (auto it = mivets.rbegin(); it != mivets.rend(); ++it)
        if (it->id == mivetId) return it->name.c_str();
    Print_Msg(2, kSource, __LINE__, "Get_MivetName error id=%d", mivetId);
    return mivets.empty() ? "" : mivets.front().name.c_str();
}

// Unlike the card and mivet look-ups this takes the first matching row, and a miss gives the text
// "none" without a log line.
const char* UtilFunc::Get_SkillName(int id) {
    for (const SkillInfo& skill : gameData::getInstance()->skills)
        if (skill.id == id) return skill.name.c_str();
    return "none";
}

const char* UtilFunc::Get_SkillDesc(int id) {
    for (const SkillInfo& skill : gameData::getInstance()->skills)
        if (skill.id == id) return skill.description.c_str();
    return "none";
}

const char* UtilFunc::Get_FairySkillName(const FairyCardInfo& card, int type, bool noLevel) {
    switch (type) {
        case SKILL_TYPE_LEADER:
            if (card.hasLeaderSkill) return Get_SkillName(card.leaderSkillId);
            break;
        case SKILL_TYPE_FREE:
            if (card.hasFreeSkill) {
                // The name is combined with the level, as in "name Lv3", so it needs a buffer of
                // its own. The next free skill name overwrites it; copy the first before asking
                // for a second.
                std::string text = Get_SkillName(card.freeSkillId);
                if (!noLevel) text += " Lv" + std::to_string(card.freeSkillLevel);
                FixedText::copy(g_freeSkillName, text);
                return g_freeSkillName;
            }
            break;
        case SKILL_TYPE_UNIQUE:
            if (card.uniqueSkillId != 0) return card.hasUniqueSkill ? Get_SkillName(card.uniqueSkillId) : kUnknownSkill;
            break;
        default:
            return "";
    }
    return r4MessageManager::Get_Message(1058);
}

// The fallbacks are the other way round from Get_FairySkillName: a missing skill gives "", and an
// unknown type gives message 1058.
const char* UtilFunc::Get_FairySkillDesc(const FairyCardInfo& card, int type) {
    switch (type) {
        case SKILL_TYPE_LEADER:
            return card.hasLeaderSkill ? Get_SkillDesc(card.leaderSkillId) : "";
        case SKILL_TYPE_FREE:
            return card.hasFreeSkill ? Get_SkillDesc(card.freeSkillId) : "";
        case SKILL_TYPE_UNIQUE:
            if (card.uniqueSkillId == 0) return "";
            return card.hasUniqueSkill ? Get_SkillDesc(card.uniqueSkillId) : kUnknownSkill;
        default:
            return r4MessageManager::Get_Message(1058);
    }
}

// The test against 0 matters: a card that cannot be limit-broken has 0 of 0, which would otherwise
// count as complete and pick lbDescription. With a maximum of 4, counts 0 to 3 give the normal
// text and 4 the other one.
const char* UtilFunc::Get_FairyDescription(const FairyCardInfo& card) {
    if (card.maxLimitBreakCount != 0 && card.limitBreakCount >= card.maxLimitBreakCount) return card.lbDescription;
    return card.description;
}

// Uses the same completeness test as Get_FairyDescription to choose category 2500 or 2400, then
// takes the first entry of that list.
const char* UtilFunc::Get_FairyVoiceDesc(const FairyCardInfo& card, const VoiceCardInfo& voices) {
    bool complete = card.maxLimitBreakCount != 0 && card.limitBreakCount >= card.maxLimitBreakCount;
    int list = VoiceCardInfo::listOfCategory(complete ? 2500 : 2400);
    // Cleared first, so a missing or empty list returns "" and not the text of the previous card.
    g_voiceText[0] = '\0';
    if (list >= 0 && !voices.lists[list].empty()) FixedText::copy(g_voiceText, voices.lists[list].front());
    return g_voiceText;
}

bool UtilFunc::isSozaiCard(const FairyCardInfo& card) {
    return card.sozaiCard;
}

bool UtilFunc::isSubNameFairyCard(const FairyCardInfo& card) {
    return card.subName[0] != '\0';
}

bool UtilFunc::isEvolveFairy(int fairyId) {
    for (const EvolveInfo& row : gameData::getInstance()->evolutions)
        if (row.fairyId == fairyId) return true;
    return false;
}

// Returns a record by value, so it stays good when the item list changes. The last matching row
// wins, and an unknown id keeps its id with an empty name and description.
ItemInfo UtilFunc::getItemInfo(int id) {
    const std::vector<ItemInfo>& items = gameData::getInstance()->items;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->id == id) return ItemInfo::make(id, it->name, it->description);
    return ItemInfo::make(id, "", "");
}

BathItemInfo UtilFunc::Get_BathItemInfo(int id) {
    return BathItemInfo::make(id);
}

// These are substring tests, so their order counts: "ContentItem" also contains "Item" and would
// come out as 2 if the shorter word were tried first. A type with none of the words gives 0.
int UtilFunc::getContentTypeEnum(const std::string& type) {
    if (type.find("ContentItem") != std::string::npos) return 4;
    if (type.find("Item") != std::string::npos) return 2;
    if (type.find("Fairy") != std::string::npos) return 1;
    if (type.find("Oval") != std::string::npos) return 3;
    return 0;
}

// A null version becomes "", not the initial "0". The value shows up in the next Get_UserAgent, so
// set it before requests are built.
void UtilFunc::Set_DBVersion(const char* version) {
    g_dbVersion = version ? version : "";
}

// The pointer follows the stored string and may dangle after the next Set_DBVersion.
const char* UtilFunc::Get_DBVersion() {
    return g_dbVersion.c_str();
}

// ---- image file names ----------------------------------------------------------

const char* UtilFunc::getCardSizeSuffix(int sizeType) {
    // An unknown size gives "", which leaves the built file name without an extension. Both L2
    // sizes share one picture.
    switch (sizeType) {
        case CARD_SIZE_T1: return "_t1.jpg";
        case CARD_SIZE_L3: return "_l3.jpg";
        case CARD_SIZE_L1: return "_l1.jpg";
        case CARD_SIZE_L2:
        case CARD_SIZE_L2_B: return "_l2.jpg";
        case CARD_SIZE_C1: return "_c1.png";
        case CARD_SIZE_C2: return "_c2.png";
        case CARD_SIZE_W: return "_w.jpg";
        default: return "";
    }
}

// Card 12, variant 0 and CARD_SIZE_T1 give "fairy_12_0_t1.jpg". Every card file name function ends
// here and shares g_fileName, so two names wanted together must be copied.
const char* UtilFunc::getMasterFairyFilename(int fairyId, int sizeType, int variant) {
    std::snprintf(g_fileName, sizeof g_fileName, "fairy_%d_%d%s", fairyId, variant, getCardSizeSuffix(sizeType));
    return g_fileName;
}

// The limit break count is the picture variant, so a card's file name changes with each limit
// break.
const char* UtilFunc::getFairyFilename(const FairyCardInfo& card, int sizeType) {
    return getMasterFairyFilename(card.fairyId, sizeType, card.limitBreakCount);
}

// An id that is not owned still gives a name, built from the empty record's values; check
// ownership first if that matters.
const char* UtilFunc::getFairyFilename(int userFairyId, int sizeType) {
    const FairyCardInfo* card = getFairyParam(userFairyId);
    return getMasterFairyFilename(card->fairyId, sizeType, card->limitBreakCount);
}

const char* UtilFunc::getCardSpriteFilename(const UserDeckSub& slot, int sizeType) {
    return getFairyFilename(slot.userFairyId, sizeType);
}

// The id is padded to five digits: 42 gives "contentitem_00042_t1.jpg". It has its own buffer, so
// it does not disturb a card file name.
const char* UtilFunc::getGiftFilename(int id) {
    std::snprintf(g_giftName, sizeof g_giftName, "contentitem_%05d_t1.jpg", id);
    return g_giftName;
}

// The rarity is the index: 1 is "N", 5 is "SR" and 10 is "SFR". 0 and values outside the table
// give "".
const char* UtilFunc::getCardRarityName(int rarity) {
    static const char* const kLabels[11] = {"", "N", "HN", "R", "HR", "SR", "SSR", "UR", "SUR", "FR", "SFR"};
    return rarity >= 0 && rarity <= 10 ? kLabels[rarity] : "";
}

// ---- User-Agent ------------------------------------------------------------------

namespace {

// A platform text as a header may carry it: control characters (a CR or
// LF would end the header) become spaces.
std::string headerSafe(const std::string& text) {
    // The cast matters where char is signed: without it the bytes of UTF-8 text from 0x80 up would
    // be negative, fall below 0x20 and be blanked.
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

}  // namespace

// Built anew on each call, so a later Set_DBVersion is picked up. The OS version, the model name
// and the database version come from outside this function and each pass through headerSafe.
const char* UtilFunc::Get_UserAgent() {
    const zephraBase::ZPAppPlatform& platform = zephraBase::ZPAppPlatform::instance();
    std::string text = std::string("mivet/") + gameData::kAppVersion + " (Android; " + headerSafe(platform.osVersion) +
                       "; " + headerSafe(platform.modelName) + "; DB" + headerSafe(g_dbVersion) + ")";
    FixedText::copy(g_userAgent, text);
    return g_userAgent;
}

// ---- text helpers ------------------------------------------------------------------

namespace {

// The byte length a leading byte announces: 1 below 0x80, else the count
// of its leading one bits with the two lowest bits cleared.
int announcedLength(unsigned char lead) {
    // For 0xE3 the masked value is 0xE0, so the length is 3. A stray continuation byte such as
    // 0x81 gives 1, and the mask caps 0xFF at 6 where its own bits would give 8.
    if (lead < 0x80) return 1;
    unsigned char bits = static_cast<unsigned char>(lead & 0xFC);
    int n = 0;
    while (bits & 0x80) {
        ++n;
        bits = static_cast<unsigned char>(bits << 1);
    }
    return n;
}

// The bytes of the character at p that are really there (at most the
// announced length, never past the NUL).
int presentLength(const unsigned char* p, int announced) {
    // Starts at 1 because callers stop at the NUL before asking, so each step moves on by at least
    // one byte. The bytes that follow are only tested against 0, not for being valid continuation
    // bytes.
    int n = 1;
    while (n < announced && p[n] != 0) ++n;
    return n;
}

// The length test comes first so that a text shorter than three bytes is not read past its end. A
// byte order mark is thus counted neither as a character nor as width.
const unsigned char* skipByteOrderMark(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (std::strlen(text) > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
    return p;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of "%XX" at text (text[0] is the "%"), or -1 when the two
// characters after it are not both hexadecimal digits.
int percentByte(const char* text) {
    // The first test stops at a NUL in text[1] before text[2] is read, so a "%" at the very end is
    // not read past.
    if (text[1] == '\0' || text[2] == '\0') return -1;
    int high = hexValue(text[1]), low = hexValue(text[2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

// Counts characters, not bytes: "aあ" is four bytes and gives 2. A character cut off by the end of
// the text still counts as one, and null gives 0.
int UtilFunc::strlen_utf8(const char* text) {
    if (!text) return 0;
    int count = 0;
    for (const unsigned char* p = skipByteOrderMark(text); *p;) {
        p += presentLength(p, announcedLength(*p));
        ++count;
    }
    return count;
}

// Measures display width in half-width columns: single-byte characters take 1, others 2, so "aあ"
// gives 3.
int UtilFunc::strcount_utf8(const char* text) {
    if (!text) return 0;
    int width = 0;
    for (const unsigned char* p = skipByteOrderMark(text); *p;) {
        int announced = announcedLength(*p);
        int present = presentLength(p, announced);
        if (announced == 1) {
            width += 1;
        } else if (announced == 3 && present == 3) {
            // The three raw bytes are packed side by side, not decoded to a code point. EF BD A1
            // to EF BE 9F are the half-width katakana forms U+FF61 to U+FF9F, which take one
            // column although they are three bytes long.
            unsigned code = (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
            width += code >= 0xEFBDA1u && code <= 0xEFBE9Fu ? 1 : 2;
        } else {
            width += 2;
        }
        p += present;
    }
    return width;
}

// Counts the characters needed to print the value, minus sign included: 0 gives 1 and -12 gives 3.
// The work is done in long long because the lowest int has no positive counterpart in int.
int UtilFunc::getKeta(int value) {
    long long v = value;
    int digits = value < 0 ? 1 : 0;
    if (v < 0) v = -v;
    do {
        ++digits;
        v /= 10;
    } while (v > 0);
    return digits;
}

// Returns the position of the terminating NUL, not the start, so calls can be chained to append.
// size is the room left, NUL included; when it is too small the last digits are dropped: 1234 with
// size 3 writes "12". A null buffer or a size below 1 writes nothing.
char* UtilFunc::ultos(char* buffer, unsigned value, int size) {
    if (!buffer || size < 1) return buffer;
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char* out = buffer;
    // The digits were collected lowest first, so they are copied backwards, leaving one byte for
    // the NUL.
    for (int i = n - 1; i >= 0 && out - buffer < size - 1; --i) *out++ = digits[i];
    *out = '\0';
    return out;
}

// Turns the two characters backslash and n, as stored in master texts, into one real line break. A
// backslash before anything else is kept. The result sits in a shared buffer that the next call
// overwrites.
const char* UtilFunc::Replace_LineBreak(const char* text) {
    if (!text) {
        g_lineBreakText[0] = '\0';
        return g_lineBreakText;
    }
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            out += '\n';
            ++p;
        } else {
            out += *p;
        }
    }
    FixedText::copy(g_lineBreakText, out);
    return g_lineBreakText;
}

// An empty from matches at every position and would never run out, hence the early return. The
// search resumes after the inserted text, so a replacement containing from, such as "a" by "aa",
// does not feed on itself.
void UtilFunc::strReplace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Appends to out without clearing it. Empty pieces are kept: "a,,b" gives "a", "" and "b", "a,"
// ends with "", and an empty text gives one empty piece. An empty separator yields the whole text
// as one piece.
void UtilFunc::splitString(std::vector<std::string>* out, const std::string& text, const std::string& separator) {
    if (!out) return;
    if (separator.empty()) {
        out->push_back(text);
        return;
    }
    std::string::size_type from = 0;
    for (std::string::size_type at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
        out->push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    out->push_back(text.substr(from));
}

int UtilFunc::CountString(std::string& text, int start, std::string separator) {
    int n = 0;
    if (!separator.empty()) {
        std::string::size_type p = start < 0 ? 0 : static_cast<std::string::size_type>(start);
        for (std::string::size_type at = text.find(separator, p); at != std::string::npos;
             at = text.find(separator, p)) {
            if (at == p)
                text.erase(p, 1);
            else
                ++n;
            p = at + separator.size();
        }
    }
    long long last = -1;
    if (!separator.empty() && text.rfind(separator) != std::string::npos)
        last = static_cast<long long>(text.rfind(separator));
    // A separator that closes the text is taken off the count again: "a,b," from 0 finds two and
    // returns 1.
    if (last == static_cast<long long>(text.size()) - static_cast<long long>(separator.size())) --n;
    return n;
}

// Form encoding: a space becomes "+", and each remaining byte outside the kept set becomes "%"
// with two capital hex digits, so あ turns into "%E3%81%82". Appends to out, which the caller
// clears if needed. The unsigned bytes keep c >> 4 within the 16 hex digits.
void UtilFunc::url_encode(const char* text, std::string& out) {
    if (!text) return;
    static const char kHex[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// Appends to out as well. A "%" without two hex digits after it is copied as it stands. After a
// good "%XX" the position moves by 2 here and by 1 in the loop.
void UtilFunc::url_decode(const char* text, std::string& out) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        if (*p == '+') {
            out += ' ';
        } else if (*p == '%' && percentByte(p) >= 0) {
            out += static_cast<char>(percentByte(p));
            p += 2;
        } else {
            out += *p;
        }
    }
}

// Like url_decode, but returns a new string and evens out encoded line breaks: "%0D%0A", "%0D" and
// "%0A" each become a single line feed. Reading past a final "%" is fine, as c_str() ends in a
// NUL.
std::string UtilFunc::decodeURLString(const std::string& text) {
    std::string out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        int byte = *p == '%' ? percentByte(p) : -1;
        if (byte == '\r' || byte == '\n') {
            out += '\n';
            p += 3;
            // Takes the line feed of a CR LF pair along with its carriage return; otherwise the
            // pair would give two line breaks.
            if (byte == '\r' && p < end && *p == '%' && percentByte(p) == '\n') p += 3;
        } else if (byte >= 0) {
            out += static_cast<char>(byte);
            p += 3;
        } else {
            out += *p == '+' ? ' ' : *p;
            ++p;
        }
    }
    return out;
}

// The value starts keyLength characters after the first place key is found, so the "=" belongs to
// the key: "id=5&x=1" with "id=", 3 and "&" gives "5". Without a delimiter, or when it does not
// occur again, the value runs to the end. A missing key and an empty value both give "".
std::string UtilFunc::getQueryParam(const std::string& text, const char* key, int keyLength, const char* delimiter) {
    if (!key) return "";
    std::string::size_type at = text.find(key);
    if (at == std::string::npos) return "";
    std::string::size_type from = at + static_cast<std::string::size_type>(keyLength < 0 ? 0 : keyLength);
    if (from >= text.size()) return "";
    std::string::size_type to = delimiter && *delimiter ? text.find(delimiter, from) : std::string::npos;
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string UtilFunc::getQueryParam(const std::string& text, const std::string& key, const std::string& delimiter) {
    return getQueryParam(text, key.c_str(), static_cast<int>(key.size()), delimiter.c_str());
}

// ---- numbers and geometry --------------------------------------------------------

kite::Point UtilFunc::getLeftDownPosForRect(float w, float h) {
    // The lower left corner that centres a w by h rectangle in the window: in a 480 by 320 window
    // a 100 by 50 rectangle goes to (190, 135).
    kite::Size window = kite::Director::getInstance()->getWinSize();
    return kite::Point(window.width / 2 - w / 2, window.height / 2 - h / 2);
}

// Flips y within a fixed height of 480 whatever the window size: y 100 from the top becomes 380
// from the bottom. Applying it twice gives the point back.
kite::Point UtilFunc::changeOriginFromLeftUpToLeftDown(const kite::Point& point) {
    return kite::Point(point.x, 480.0f - point.y);
}

// ---- stopwatches -------------------------------------------------------------------

namespace {

// One slot of the table; the start time is split into whole seconds and the microseconds left
// over. busy alone says whether the slot is taken.
struct Stopwatch {
    bool busy = false;
    long seconds = 0;
    long micros = 0;
};

Stopwatch g_stopwatches[UtilFunc::kStopwatches];
UtilFunc::Clock g_clock;

// Microseconds since the epoch, from the installed clock or the system's.
int64_t clockNow() {
    // Every stopwatch and getCurrentTime read the time here, so an installed clock replaces it for
    // all of them.
    if (g_clock) return g_clock();
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

float elapsed(const Stopwatch& watch) {
    // The difference is taken in whole microseconds and only then made a float; a float of the
    // epoch time itself would be too coarse to show fractions of a second.
    const int64_t now = clockNow();
    const int64_t start = static_cast<int64_t>(watch.seconds) * 1000000 + watch.micros;
    return static_cast<float>(static_cast<double>(now - start) / 1000000.0);
}

// Guards the table: it lets the -1 of a failed start, or an ended slot, read as 0 seconds instead
// of touching memory outside the array.
bool running(int slot) {
    return slot >= 0 && slot < UtilFunc::kStopwatches && g_stopwatches[slot].busy;
}

}  // namespace

// An empty clock brings the system time back. Running watches keep their start stamp, so change
// the clock before starting one.
void UtilFunc::setClock(Clock clock) { g_clock = std::move(clock); }

// Takes the first free slot and returns its number, or -1 when all are busy. The slot stays taken
// until endMeasureSecond or clearMeasureInfo, so every start needs its end.
int UtilFunc::startMeasureSecond() {
    for (int slot = 0; slot < kStopwatches; ++slot) {
        Stopwatch& watch = g_stopwatches[slot];
        if (watch.busy) continue;
        // Read once, so that both parts belong to the same moment: 12345678 is stored as 12
        // seconds and 345678 microseconds.
        const int64_t now = clockNow();
        watch.busy = true;
        watch.seconds = static_cast<long>(now / 1000000);
        watch.micros = static_cast<long>(now % 1000000);
        return slot;
    }
    return -1;
}

float UtilFunc::nowMeasureSecond(int slot) {
    return running(slot) ? elapsed(g_stopwatches[slot]) : 0.0f;
}

// Reads the time before it frees the slot. A second call gives 0, unless the slot has been handed
// to another watch by then.
float UtilFunc::endMeasureSecond(int slot) {
    if (!running(slot)) return 0.0f;
    float seconds = elapsed(g_stopwatches[slot]);
    g_stopwatches[slot] = Stopwatch();
    return seconds;
}

void UtilFunc::clearMeasureInfo() {
    for (Stopwatch& watch : g_stopwatches) watch = Stopwatch();
}

// With micro set this is only the part below one second, 0 to 999999 for times since the epoch,
// not the whole time in microseconds.
long UtilFunc::getCurrentTime(bool micro) {
    const int64_t now = clockNow();
    return micro ? static_cast<long>(now % 1000000) : static_cast<long>(now / 1000000);
}

// ---- script cache cleanup ------------------------------------------------------------

namespace {

// Returns 1 only when a file was really removed, so the sum in deleteScriptCaches counts files and
// not names tried. A name that join refuses or that is not there counts 0.
int removeCached(const std::string& cache, const char* name) {
    std::string path;
    if (!zephraBase::IO::PlainFileName::join(cache, name, path)) return 0;
    if (!zephraBase::IO::Directory::exists(path.c_str())) return 0;
    return zephraBase::IO::Directory::remove(path.c_str()) ? 1 : 0;
}

}  // namespace

// Tries a fixed set of names instead of listing the directory, so other cached files stay: 15
// areas with 2 area and 20 stage scripts make 330, and 999 numbers with three pictures make 2997.
// Area 3, stage 7 gives "stage_st_1003_07.sc". Without a cache directory nothing is tried and the
// result is 0.
int UtilFunc::deleteScriptCaches() {
    std::string cache = zephraBase::IO::Directory::getCacheDirectory();
    if (cache.empty()) return 0;
    int removed = 0;
    char name[64];
    for (int area = 1; area <= 15; ++area) {
        std::snprintf(name, sizeof name, "area_st_10%02d.sc", area);
        removed += removeCached(cache, name);
        std::snprintf(name, sizeof name, "area_ed_10%02d.sc", area);
        removed += removeCached(cache, name);
        for (int stage = 1; stage <= 10; ++stage) {
            std::snprintf(name, sizeof name, "stage_st_10%02d_%02d.sc", area, stage);
            removed += removeCached(cache, name);
            std::snprintf(name, sizeof name, "stage_bs_10%02d_%02d.sc", area, stage);
            removed += removeCached(cache, name);
        }
    }
    // The background and character pictures go with the scripts, numbered with three digits from
    // 001 to 999; gaps in the numbering do no harm.
    for (int i = 1; i <= 999; ++i) {
        std::snprintf(name, sizeof name, "bg_%03d.jpg", i);
        removed += removeCached(cache, name);
        std::snprintf(name, sizeof name, "chara_mivet_%03d.png", i);
        removed += removeCached(cache, name);
        std::snprintf(name, sizeof name, "chara_human_%03d.png", i);
        removed += removeCached(cache, name);
    }
    return removed;
}

// The card and master-data utilities: sort orders, look-ups (last match for
// cards, characters and items, first match for skills and owned cards),
// skill texts, image names, the User-Agent, the text helpers as tables, the
// numeric helpers, stopwatches and the script cache cleanup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/UtilFunc.h"
#include "MasterTestKit.h"
#include "engine/Director.h"

using testing_support::exists;
using testing_support::writeFile;

namespace {

FairyCardInfo card(int userFairyId, int hp, int attack, int cost, int rarity, int level, int mivetId, int freeSkillId) {
    FairyCardInfo c;
    c.userFairyId = userFairyId;
    c.fairyId = userFairyId;
    c.hp = hp;
    c.attack = attack;
    c.cost = cost;
    c.rarity = rarity;
    c.level = level;
    c.mivetId = mivetId;
    c.freeSkillId = freeSkillId;
    return c;
}

// The cards come in by value, so each call sorts a new copy in the caller's order 1, 2, 3, 4. The
// sort is stable, so cards that compare equal stay in that order and the expected lists are exact.
std::vector<int> order(std::vector<FairyCardInfo> cards, UtilFunc::CompFairyFunc compare) {
    std::stable_sort(cards.begin(), cards.end(), compare);
    std::vector<int> ids;
    for (const FairyCardInfo& c : cards) ids.push_back(c.userFairyId);
    return ids;
}

class Util : public mastertest::MasterTest {};

TEST_F(Util, SortOrdersAndTheirTexts) {
    installMaster();
    // id: hp, attack, cost, rarity, level, mivet, free skill
    const std::vector<FairyCardInfo> cards = {
        card(1, 100, 500, 3, 2, 10, 4, 0),  // total 600
        card(2, 900, 50, 7, 5, 1, 2, 201),  // total 950
        card(3, 300, 200, 5, 1, 30, 9, 0),  // total 500
        card(4, 200, 800, 1, 3, 20, 1, 7),  // total 1000
    };
    struct Row {
        int order;
        std::vector<int> ids;
        const char* text;
    };
    // Orders 0 to 11 come in pairs, the even one with high values first and the odd one with low
    // values first: attack 800, 500, 200, 50 gives 4, 1, 3, 2 for order 4. Orders 12, 13 and -1
    // put the highest id first.
    const Row deckOrders[] = {
        {0, {4, 2, 1, 3}, "綜合能力高"}, {1, {3, 1, 2, 4}, "綜合能力低"}, {2, {2, 3, 1, 4}, "消費高"},
        {3, {4, 1, 3, 2}, "消費低"},     {4, {4, 1, 3, 2}, "攻擊力高"},   {5, {2, 3, 1, 4}, "攻擊力低"},
        {6, {2, 3, 4, 1}, "體力高"},     {7, {1, 4, 3, 2}, "體力低"},     {8, {2, 4, 1, 3}, "稀有度高"},
        {9, {3, 1, 4, 2}, "稀有度低"},   {10, {3, 4, 1, 2}, "等級高"},    {11, {2, 1, 4, 3}, "等級低"},
        {12, {4, 3, 2, 1}, "入手順（新）"}, {13, {4, 3, 2, 1}, "入手順（新）"}, {-1, {4, 3, 2, 1}, "入手順（新）"},
    };
    for (const Row& r : deckOrders) {
        EXPECT_EQ(order(cards, UtilFunc::getCompFairyFunc(r.order)), r.ids) << r.order;
        EXPECT_STREQ(UtilFunc::getSortText(r.order), r.text) << r.order;
    }
    // The web list has its own numbering, so an order number must go to the function and text of
    // its own family. Here the odd numbers from 1 to 11 put high values first, and 0, like the
    // unknown 16 and -5, sorts by mivetId from low to high: 1, 2, 4, 9 gives cards 4, 2, 1, 3.
    const Row webOrders[] = {
        {0, {4, 2, 1, 3}, "角色順"},      {1, {4, 2, 1, 3}, "綜合能力高"}, {2, {3, 1, 2, 4}, "綜合能力低"},
        {3, {2, 4, 1, 3}, "稀有度高"},    {4, {3, 1, 4, 2}, "稀有度低"},   {5, {2, 3, 1, 4}, "消費高"},
        {6, {4, 1, 3, 2}, "消費低"},      {7, {3, 4, 1, 2}, "等級高"},     {8, {2, 1, 4, 3}, "等級低"},
        {9, {4, 1, 3, 2}, "攻擊力高"},    {10, {2, 3, 1, 4}, "攻擊力低"},  {11, {2, 3, 4, 1}, "體力高"},
        {12, {1, 4, 3, 2}, "體力低"},     {13, {4, 3, 2, 1}, "入手順（新）"}, {14, {1, 2, 3, 4}, "入手順（舊）"},
        {15, {2, 4, 1, 3}, "持有技能"},   {16, {4, 2, 1, 3}, "角色順"},    {-5, {4, 2, 1, 3}, "角色順"},
    };
    for (const Row& r : webOrders) {
        EXPECT_EQ(order(cards, UtilFunc::getWebCompFairyFunc(r.order)), r.ids) << r.order;
        EXPECT_STREQ(UtilFunc::getWebSortText(r.order), r.text) << r.order;
    }
    EXPECT_EQ(UtilFunc::getWebCompFairyFunc(16), &UtilFunc::CompFairyMivetidLess);
    EXPECT_EQ(UtilFunc::getCompFairyFunc(13), &UtilFunc::CompFairyDataAdd);
}

TEST_F(Util, MasterLookUpsTakeTheLastMatchSkillsAndOwnedCardsTheFirst) {
    gameData* gd = gameData::getInstance();
    FairyCardInfo a = card(0, 1, 1, 1, 1, 1, 1, 0), b = a, c = a;
    a.fairyId = 7;
    FixedText::copy(a.name, "first seven");
    b.fairyId = 8;
    c.fairyId = 7;
    FixedText::copy(c.name, "last seven");
    gd->masterCards = {a, b, c};
    gd->mivets = {{3, "瑪奈", ""}, {5, "晶晶", ""}, {3, "瑪奈・覺醒", ""}};
    gd->skills = {{301, 1, "月光斬", "一列"}, {301, 2, "second", "second"}};
    gd->items = {ItemInfo::make(2, "AP回復藥", "first"), ItemInfo::make(2, "AP回復藥二", "last")};
    gd->evolutions = {{104, 101}};
    FairyCardInfo o1 = card(25, 0, 0, 0, 0, 3, 0, 0), o2 = o1;
    o1.fairyId = 7;
    o2.fairyId = 9;  // a second record with the same owned id: never found
    gd->ownedCards = {o1, o2};

    EXPECT_STREQ(UtilFunc::Get_MasterFairy(7)->name, "last seven");
    EXPECT_STREQ(UtilFunc::Get_MivetName(3), "瑪奈・覺醒");
    EXPECT_STREQ(UtilFunc::Get_SkillName(301), "月光斬");
    EXPECT_STREQ(UtilFunc::Get_SkillDesc(301), "一列");
    EXPECT_STREQ(UtilFunc::Get_SkillName(999), "none");
    EXPECT_STREQ(UtilFunc::Get_SkillDesc(999), "none");
    EXPECT_EQ(UtilFunc::getItemInfo(2).name, "AP回復藥二");
    EXPECT_EQ(UtilFunc::getItemInfo(2).thumbImage, "item_00002_t1.jpg");
    // An unknown item is no error: the name is empty, but the image names are still built from the
    // id asked for, padded to five digits, so 42 becomes 00042.
    ItemInfo none = UtilFunc::getItemInfo(42);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.largeImage, "item_00042_l1.jpg");
    EXPECT_EQ(UtilFunc::Get_BathItemInfo(3).thumbImage, "bath_item_00003_t1.jpg");
    EXPECT_EQ(UtilFunc::getFairyParam(25)->fairyId, 7);
    EXPECT_TRUE(UtilFunc::isEvolveFairy(104));
    EXPECT_FALSE(UtilFunc::isEvolveFairy(101));
    // This check stands before the misses below because it shows that an unknown skill or item
    // writes no log line, unlike an unknown card or mivet.
    EXPECT_TRUE(log().empty());

    // Misses: one level-2 line each and the first row.
    EXPECT_STREQ(UtilFunc::Get_MasterFairy(55)->name, "first seven");
    EXPECT_STREQ(UtilFunc::Get_MivetName(55), "瑪奈");
    EXPECT_TRUE(logged("Get_MasterFairy error id=55"));
    EXPECT_TRUE(logged("Get_MivetName error id=55"));
    EXPECT_TRUE(logged("jni/../../Classes/Common/UtilFunc"));
    EXPECT_EQ(kite::MessageBoxRecorder::getInstance()->records().size(), 2u);
    // With no first row to fall back on, the card look-up still returns a record, with id 0 and an
    // empty name, so the pointer is not null even then.
    gd->masterCards.clear();
    gd->mivets.clear();
    FairyCardInfo* empty = UtilFunc::Get_MasterFairy(7);
    EXPECT_EQ(empty->fairyId, 0);
    EXPECT_STREQ(empty->name, "");
    EXPECT_STREQ(UtilFunc::Get_MivetName(3), "");

    struct Kind {
        const char* text;
        int kind;
    };
    const Kind kinds[] = {{"ContentItem::ApRecover", 4}, {"RecoverItem", 2}, {"Fairy", 1},
                          {"Oval", 3},                   {"Gold", 0},        {"", 0}};
    for (const Kind& k : kinds) EXPECT_EQ(UtilFunc::getContentTypeEnum(k.text), k.kind) << k.text;
}

TEST_F(Util, SkillTextsDescriptionsAndVoices) {
    installMaster();
    gameData::getInstance()->skills = {{101, 1, "月之加護", "體力提升"}, {201, 1, "冰之箭", "少量傷害"},
                                       {301, 1, "月光斬", "一列傷害"}};
    FairyCardInfo c;
    c.leaderSkillId = 101;
    c.freeSkillId = 201;
    c.freeSkillLevel = 3;
    c.uniqueSkillId = 301;
    c.hasLeaderSkill = c.hasFreeSkill = c.hasUniqueSkill = true;
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_LEADER, false), "月之加護");
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_FREE, false), "冰之箭 Lv3");
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_FREE, true), "冰之箭");
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_UNIQUE, false), "月光斬");
    // An unknown type gives an empty name here but the text 無 as description further down, so the
    // two functions do not share a fallback.
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, 3, false), "");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_LEADER), "體力提升");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_FREE), "少量傷害");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_UNIQUE), "一列傷害");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, 9), "無");
    c.hasLeaderSkill = c.hasFreeSkill = c.hasUniqueSkill = false;
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_LEADER, false), "無");
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_FREE, false), "無");
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_UNIQUE, false), "????");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_LEADER), "");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_FREE), "");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_UNIQUE), "????");
    c.uniqueSkillId = 0;
    EXPECT_STREQ(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_UNIQUE, false), "無");
    EXPECT_STREQ(UtilFunc::Get_FairySkillDesc(c, UtilFunc::SKILL_TYPE_UNIQUE), "");
    // The free skill text is shared and cut on a character boundary.
    std::string longName;
    // 50 characters of 3 bytes make 150 bytes. The result has 126, which is 42 whole characters,
    // and the level no longer fits; 127 bytes would end inside the 43rd.
    for (int i = 0; i < 50; ++i) longName += "技";
    gameData::getInstance()->skills = {{201, 1, longName, ""}};
    c.hasFreeSkill = true;
    EXPECT_EQ(std::string(UtilFunc::Get_FairySkillName(c, UtilFunc::SKILL_TYPE_FREE, false)).size(), 126u);

    FixedText::copy(c.description, "平常");
    FixedText::copy(c.lbDescription, "突破");
    VoiceCardInfo voices;
    // Number 2400 holds the normal voice and 2500 the one for a card at its limit break maximum.
    // 2400 gets two files to show that the first one added is used.
    voices.addMasterFile(2400, "voice_a_2400_01");
    voices.addMasterFile(2400, "voice_a_2400_02");
    voices.addMasterFile(2500, "voice_a_2500_01");
    struct Row {
        int breaks, maxBreaks;
        const char* description;
        const char* voice;
    };
    // A card is at its maximum when the count has reached a maximum above 0: 5 of 4 counts as
    // reached, but 0 of 0 does not, although the two are equal.
    const Row rows[] = {
        {0, 0, "平常", "voice_a_2400_01.m4a"}, {2, 4, "平常", "voice_a_2400_01.m4a"},
        {4, 4, "突破", "voice_a_2500_01.m4a"}, {5, 4, "突破", "voice_a_2500_01.m4a"},
    };
    for (const Row& r : rows) {
        c.limitBreakCount = r.breaks;
        c.maxLimitBreakCount = r.maxBreaks;
        EXPECT_STREQ(UtilFunc::Get_FairyDescription(c), r.description) << r.breaks;
        EXPECT_STREQ(UtilFunc::Get_FairyVoiceDesc(c, voices), r.voice) << r.breaks;
    }
    EXPECT_STREQ(UtilFunc::Get_FairyVoiceDesc(c, VoiceCardInfo()), "");
    FairyCardInfo plain;
    EXPECT_FALSE(UtilFunc::isSubNameFairyCard(plain));
    EXPECT_FALSE(UtilFunc::isSozaiCard(plain));
    FixedText::copy(plain.subName, "副名");
    plain.sozaiCard = true;
    EXPECT_TRUE(UtilFunc::isSubNameFairyCard(plain));
    EXPECT_TRUE(UtilFunc::isSozaiCard(plain));
}

TEST_F(Util, ImageNamesRarityAndUserAgent) {
    // The names are made from fairyId 7 and limit break count 2. The owned id 25 only serves to
    // find the card and does not appear in them.
    FairyCardInfo owned;
    owned.userFairyId = 25;
    owned.fairyId = 7;
    owned.limitBreakCount = 2;
    gameData::getInstance()->ownedCards = {owned};
    struct Row {
        int size;
        const char* name;
    };
    // Sizes 3 and 7 share one suffix. The sizes outside 0 to 7 give the bare stem without suffix
    // or extension.
    const Row sizes[] = {{0, "fairy_7_2_t1.jpg"}, {1, "fairy_7_2_l3.jpg"}, {2, "fairy_7_2_l1.jpg"},
                         {3, "fairy_7_2_l2.jpg"}, {4, "fairy_7_2_c1.png"}, {5, "fairy_7_2_c2.png"},
                         {6, "fairy_7_2_w.jpg"},  {7, "fairy_7_2_l2.jpg"}, {8, "fairy_7_2"},
                         {-1, "fairy_7_2"}};
    for (const Row& r : sizes) EXPECT_STREQ(UtilFunc::getFairyFilename(25, r.size), r.name) << r.size;
    EXPECT_STREQ(UtilFunc::getFairyFilename(owned, UtilFunc::CARD_SIZE_L1), "fairy_7_2_l1.jpg");
    UserDeckSub slot;
    slot.userFairyId = 25;
    EXPECT_STREQ(UtilFunc::getCardSpriteFilename(slot, UtilFunc::CARD_SIZE_T1), "fairy_7_2_t1.jpg");
    // An owned id that is not in the list yields the name for fairy 0 with 0 breaks, not an empty
    // text.
    EXPECT_STREQ(UtilFunc::getFairyFilename(99, UtilFunc::CARD_SIZE_T1), "fairy_0_0_t1.jpg");
    EXPECT_STREQ(UtilFunc::getMasterFairyFilename(106, UtilFunc::CARD_SIZE_C2, 0), "fairy_106_0_c2.png");
    // One shared text: the next call overwrites it.
    const char* first = UtilFunc::getMasterFairyFilename(1, 0, 0);
    UtilFunc::getMasterFairyFilename(2, 0, 0);
    EXPECT_STREQ(first, "fairy_2_0_t1.jpg");
    EXPECT_STREQ(UtilFunc::getGiftFilename(12), "contentitem_00012_t1.jpg");

    const char* labels[] = {"", "N", "HN", "R", "HR", "SR", "SSR", "UR", "SUR", "FR", "SFR"};
    for (int r = 0; r <= 10; ++r) EXPECT_STREQ(UtilFunc::getCardRarityName(r), labels[r]);
    EXPECT_STREQ(UtilFunc::getCardRarityName(11), "");
    EXPECT_STREQ(UtilFunc::getCardRarityName(-1), "");

    // Without a shell the platform texts are empty.
    UtilFunc::Set_DBVersion("0");
    EXPECT_STREQ(UtilFunc::Get_DBVersion(), "0");
    EXPECT_STREQ(UtilFunc::Get_UserAgent(), "mivet/1.0.4 (Android; ; ; DB0)");
    // A line break inside a header value would start a new header line, so CR and LF each become a
    // space. That is why two spaces stand before the X in the result.
    UtilFunc::Set_DBVersion("20240301\r\nX-Evil: 1");
    EXPECT_STREQ(UtilFunc::Get_UserAgent(), "mivet/1.0.4 (Android; ; ; DB20240301  X-Evil: 1)");
    UtilFunc::Set_DBVersion(std::string(200, '9').c_str());
    EXPECT_EQ(std::string(UtilFunc::Get_UserAgent()).size(), 127u);
    UtilFunc::Set_DBVersion("0");
}

TEST_F(Util, SwapExchangesWholeSlots) {
    UserDeckSub a, b;
    a.fairyId = 101;
    a.ovalIds[3] = 9;
    a.userFairyId = 5001;
    b.level = 30;
    UtilFunc::swap(a, b);
    EXPECT_EQ(a.level, 30);
    EXPECT_EQ(a.userFairyId, -1);
    EXPECT_EQ(b.fairyId, 101);
    EXPECT_EQ(b.ovalIds[3], 9);
    EXPECT_EQ(b.userFairyId, 5001);
    // Both arguments may be the same slot, and the swap must then keep its values.
    UtilFunc::swap(b, b);
    EXPECT_EQ(b.userFairyId, 5001);
}

TEST_F(Util, Utf8Counts) {
    struct Row {
        const char* name;
        std::string text;
        int characters;
        int width;
    };
    // The width is 1 for ASCII and half-width katakana and 2 for the other characters: é and x
    // give 2 + 1 = 3. The katakana range ends between two of the rows: EF BE 9F is still 1 wide,
    // EF BE A0 is 2. A leading byte-order mark counts for nothing.
    const Row rows[] = {
        {"ascii", "abc", 3, 3},
        {"empty", "", 0, 0},
        {"chinese", "月光精靈", 4, 8},
        {"half-width katakana", "\xef\xbd\xb1\xef\xbe\x9f", 2, 2},  // ｱ ﾟ
        {"just outside half-width", "\xef\xbd\xa0\xef\xbe\xa0", 2, 4},
        {"two-byte", "\xc3\xa9x", 2, 3},
        {"four-byte", "\xf0\x9f\x98\x80", 1, 2},
        {"byte-order mark", "\xef\xbb\xbf" "ab", 2, 2},
        {"mark alone", "\xef\xbb\xbf", 0, 0},
        {"two bytes are never a mark", "\xef\xbb", 1, 2},
        // Cut sequences count once and stop at the end of the text.
        {"cut three-byte", "a\xe6\x9c", 2, 3},
        {"cut four-byte", "\xf0\x9f", 1, 2},
        {"lead byte at the end", "ab\xe6", 3, 4},
        {"six-byte lead", "\xfc\x80", 1, 2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(UtilFunc::strlen_utf8(r.text.c_str()), r.characters) << r.name;
        EXPECT_EQ(UtilFunc::strcount_utf8(r.text.c_str()), r.width) << r.name;
    }
    EXPECT_EQ(UtilFunc::strlen_utf8(nullptr), 0);
    EXPECT_EQ(UtilFunc::strcount_utf8(nullptr), 0);
}

TEST_F(Util, UrlEncodingAndDecoding) {
    struct Row {
        std::string plain;
        std::string encoded;
    };
    // This is the form style of encoding: a space becomes +, letters, digits and - . _ * stay, and
    // the rest become % with upper-case hex digits. Even ~ is encoded.
    const Row rows[] = {
        {"a b/\xc3\xa9", "a+b%2F%C3%A9"},
        {"AZaz09-._*", "AZaz09-._*"},
        {"~!?&=%+\n", "%7E%21%3F%26%3D%25%2B%0A"},
        {"", ""},
    };
    for (const Row& r : rows) {
        std::string out = "prefix:";
        UtilFunc::url_encode(r.plain.c_str(), out);
        EXPECT_EQ(out, "prefix:" + r.encoded);
        std::string back;
        UtilFunc::url_decode(r.encoded.c_str(), back);
        EXPECT_EQ(back, r.plain);
    }
    struct Decode {
        const char* encoded;
        std::string decoded;
        std::string url;  // decodeURLString
    };
    // A % without two hex digits after it stays as it is: 5%2 remains 5%2. decodeURLString also
    // turns CR LF or a lone CR into one LF, so %0D%0a gives one line break but %0D%0D gives two.
    const Decode decodes[] = {
        {"%e6%9c%88", "\xe6\x9c\x88", "\xe6\x9c\x88"},
        {"100%", "100%", "100%"},
        {"5%2", "5%2", "5%2"},
        {"%zz!", "%zz!", "%zz!"},
        {"a+b", "a b", "a b"},
        {"l1%0Al2%0dl3%0D%0al4", "l1\nl2\rl3\r\nl4", "l1\nl2\nl3\nl4"},
        {"%0D%0D", "\r\r", "\n\n"},
    };
    for (const Decode& d : decodes) {
        std::string out;
        UtilFunc::url_decode(d.encoded, out);
        EXPECT_EQ(out, d.decoded) << d.encoded;
        EXPECT_EQ(UtilFunc::decodeURLString(d.encoded), d.url) << d.encoded;
    }
    std::string untouched = "x";
    UtilFunc::url_encode(nullptr, untouched);
    UtilFunc::url_decode(nullptr, untouched);
    EXPECT_EQ(untouched, "x");
}

TEST_F(Util, TextHelpers) {
    struct Count {
        std::string text;
        int start;
        int count;
        std::string after;
    };
    // A final separator is not counted, so three lines give 2 with or without one. Counting from
    // position 2 leaves only the second separator, and a start beyond the end gives 0. The empty
    // text and a lone separator give -1, so a caller has to expect a negative count.
    const Count counts[] = {
        {"a\nb\nc", 0, 2, "a\nb\nc"},
        {"a\nb\nc\n", 0, 2, "a\nb\nc\n"},
        {"", 0, -1, ""},
        {"\n", 0, -1, ""},
        {"\na\nb", 0, 0, "ab"},  // a separator at the scan position loses its character, uncounted
        {"a\nb\nc", 2, 1, "a\nb\nc"},
        {"a\nb", 99, 0, "a\nb"},
    };
    for (const Count& c : counts) {
        std::string text = c.text;
        EXPECT_EQ(UtilFunc::CountString(text, c.start, "\n"), c.count) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
    std::string two = "ab<br>cd<br>";
    EXPECT_EQ(UtilFunc::CountString(two, 0, "<br>"), 1);

    struct Replace {
        std::string text, from, to, result;
    };
    // The replacement is not scanned again: turning a into aa in aaa ends at six letters instead
    // of going on forever. An empty search text changes nothing.
    const Replace replaces[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"a-b-c", "-", "", "abc"}, {"abc", "", "x", "abc"}, {"x%sy", "%s", "月", "x月y"},
    };
    for (const Replace& r : replaces) {
        std::string text = r.text;
        UtilFunc::strReplace(text, r.from, r.to);
        EXPECT_EQ(text, r.result);
    }

    // The vector already has an entry because splitString adds to it and does not clear it. Empty
    // pieces are kept, so the four commas in ,a,,b, give five pieces.
    std::vector<std::string> pieces = {"kept"};
    UtilFunc::splitString(&pieces, ",a,,b,", ",");
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "", "a", "", "b", ""}));
    pieces.clear();
    UtilFunc::splitString(&pieces, "one", "::");
    EXPECT_EQ(pieces, (std::vector<std::string>{"one"}));

    // The input holds a backslash and the letter n as two characters, and that pair becomes one
    // line break. The lone backslash at the end has no n after it and stays.
    EXPECT_STREQ(UtilFunc::Replace_LineBreak("第一行\\n第二行\\"), "第一行\n第二行\\");
    EXPECT_STREQ(UtilFunc::Replace_LineBreak(nullptr), "");
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "字";
    EXPECT_EQ(std::string(UtilFunc::Replace_LineBreak(longText.c_str())).size(), 1023u);

    struct Query {
        std::string text;
        std::string key;
        const char* delimiter;
        std::string value;
    };
    // The key includes its = because the value is taken from right behind the key up to the
    // delimiter or the end. With an empty delimiter the whole rest is the value.
    const Query queries[] = {
        {"stage_id=12&x=1", "stage_id=", "&", "12"},
        {"a=1&stage_id=12", "stage_id=", "&", "12"},
        {"stage_id=12&x=1", "missing=", "&", ""},
        {"x=1&stage_id=", "stage_id=", "&", ""},
        {"k=v", "k=", "", "v"},
    };
    for (const Query& q : queries) EXPECT_EQ(UtilFunc::getQueryParam(q.text, q.key, q.delimiter), q.value) << q.text;
    // This form takes a number of characters to skip: 2 steps over k=. A skip beyond the end gives
    // an empty text.
    EXPECT_EQ(UtilFunc::getQueryParam("k=abc", "k", 2, "&"), "abc");
    EXPECT_EQ(UtilFunc::getQueryParam("k", "k", 50, "&"), "");
    EXPECT_EQ(UtilFunc::getQueryParam("k=1", nullptr, 1, "&"), "");
}

TEST_F(Util, NumbersGeometryAndStopwatches) {
    struct Keta {
        int value, digits;
    };
    // The minus sign counts as a digit, so -100 has 4. The smallest int is included because it has
    // no positive counterpart and cannot simply be negated.
    const Keta ketas[] = {{0, 1}, {9, 1}, {10, 2}, {-1, 2}, {-100, 4}, {2147483647, 10}, {-2147483647 - 1, 11}};
    for (const Keta& k : ketas) EXPECT_EQ(UtilFunc::getKeta(k.value), k.digits) << k.value;

    struct Ultos {
        unsigned value;
        int size;
        std::string text;
    };
    // The size includes the end character, so 4 leaves room for 123 and 1 only for an empty text.
    // The largest value has 10 digits and needs 11.
    const Ultos ultoses[] = {{12345, 10, "12345"}, {12345, 4, "123"}, {0, 5, "0"}, {7, 1, ""}, {4294967295u, 11, "4294967295"}};
    for (const Ultos& u : ultoses) {
        // The buffer is full of # so that the text compares equal only if ultos writes the end
        // character itself. The returned pointer is the place of that character.
        char buffer[16] = "##############";
        char* end = UtilFunc::ultos(buffer, u.value, u.size);
        EXPECT_EQ(std::string(buffer), u.text);
        EXPECT_EQ(end, buffer + u.text.size());
    }
    char untouched[2] = "#";
    EXPECT_EQ(UtilFunc::ultos(untouched, 5, 0), untouched);
    EXPECT_STREQ(untouched, "#");

    struct Wrap {
        int value, wrapped, clamped;
    };
    // For repeatCheck the top value already wraps: 5 becomes 0, 7 becomes 7 - 5 = 2 and -1 becomes
    // 4. For limitCheck 5 is still allowed.
    const Wrap wraps[] = {{5, 0, 5}, {7, 2, 5}, {-1, 4, 0}, {3, 3, 3}, {0, 0, 0}};
    for (const Wrap& w : wraps) {
        int v = w.value, c = w.value;
        UtilFunc::repeatCheck(&v, 5, 0);
        UtilFunc::limitCheck(&c, 5, 0);
        EXPECT_EQ(v, w.wrapped) << w.value;
        EXPECT_EQ(c, w.clamped) << w.value;
    }
    float f = 370.0f;
    UtilFunc::repeatCheck(&f, 360.0f, 0.0f);
    EXPECT_FLOAT_EQ(f, 10.0f);

    EXPECT_EQ(UtilFunc::changeOriginFromLeftUpToLeftDown(kite::Point(10, 20)), kite::Point(10, 460));
    kite::Size window = kite::Director::getInstance()->getWinSize();
    EXPECT_EQ(UtilFunc::getLeftDownPosForRect(100, 40),
              kite::Point(window.width / 2 - 50, window.height / 2 - 20));

    UtilFunc::clearMeasureInfo();
    std::vector<int> slots;
    // Ten stopwatches can run at once and the lowest free slot is given first. This needs the
    // clear above, as one still running would shift the numbers.
    for (int i = 0; i < 10; ++i) slots.push_back(UtilFunc::startMeasureSecond());
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(UtilFunc::startMeasureSecond(), -1);
    EXPECT_GE(UtilFunc::nowMeasureSecond(3), 0.0f);
    EXPECT_LT(UtilFunc::nowMeasureSecond(3), 60.0f);
    // Ending a stopwatch frees its slot: reading 3 then gives 0, and since it is the only free
    // slot, the next start gets 3 again.
    EXPECT_GE(UtilFunc::endMeasureSecond(3), 0.0f);
    EXPECT_EQ(UtilFunc::nowMeasureSecond(3), 0.0f);
    EXPECT_EQ(UtilFunc::startMeasureSecond(), 3);
    EXPECT_EQ(UtilFunc::nowMeasureSecond(-1), 0.0f);
    EXPECT_EQ(UtilFunc::nowMeasureSecond(10), 0.0f);
    UtilFunc::clearMeasureInfo();
    EXPECT_EQ(UtilFunc::startMeasureSecond(), 0);
    UtilFunc::clearMeasureInfo();
    long seconds = UtilFunc::getCurrentTime(false);
    EXPECT_GT(seconds, 1600000000L);
    // With true the result is only the microsecond part within a second, 0 to 999999, not a full
    // time stamp in microseconds.
    long micros = UtilFunc::getCurrentTime(true);
    EXPECT_GE(micros, 0L);
    EXPECT_LT(micros, 1000000L);
}

TEST_F(Util, ScriptCacheCleanupRemovesOnlyItsFiles) {
    // The two lists meet at the limits: area 1015 goes and 1016 stays, stage part 10 goes and 11
    // stays, bg_999 goes and bg_1000 stays. A change to a range needs both lists changed.
    const char* removed[] = {"area_st_1001.sc", "area_ed_1015.sc", "stage_st_1003_10.sc", "stage_bs_1015_01.sc",
                             "bg_001.jpg",      "bg_999.jpg",      "chara_mivet_042.png", "chara_human_100.png"};
    const char* kept[] = {"area_st_1016.sc", "stage_st_1001_11.sc", "bg_1000.jpg", "tutorial_01.sc",
                          "area_st_3001.sc", "mypage.ini"};
    for (const char* name : removed) writeFile(cache + "/" + name, "x");
    for (const char* name : kept) writeFile(cache + "/" + name, "x");
    EXPECT_EQ(UtilFunc::deleteScriptCaches(), 8);
    for (const char* name : removed) EXPECT_FALSE(exists(cache + "/" + name)) << name;
    for (const char* name : kept) EXPECT_TRUE(exists(cache + "/" + name)) << name;
    // A second run finds nothing, so the return value counts files really deleted and not names
    // tried.
    EXPECT_EQ(UtilFunc::deleteScriptCaches(), 0);
}

}  // namespace

#include "Common/gameData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/AppDatabase.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "zephra/base/io/ZPByteReader.h"
#include "zephra/base/io/ZPByteWriter.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"

namespace {

// The built-in base URLs. The host program and the tests point the game at
// a local server through the environment instead.
const char* const kDefaultHostUrl = "https://game.mivet-app.net/";
const char* const kDefaultHostResUrl = "https://res.mivet-app.net/";

struct BaseUrls {
    std::mutex mutex;
    std::string host;
    std::string hostRes;
};

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

BaseUrls& baseUrls() {
    static BaseUrls* urls = [] {
        BaseUrls* u = new BaseUrls;
        u->host = fromEnvironment("MIVET_GAME_SERVER_URL", kDefaultHostUrl);
        u->hostRes = fromEnvironment("MIVET_RESOURCE_SERVER_URL", kDefaultHostResUrl);
        return u;
    }();
    return *urls;
}

std::string appVersion;  // the saved version, read once

}  // namespace

const char* const gameData::version_table = "app_version";
const char* const gameData::version_key = "version";
const char* const gameData::kAppVersion = "1.0.4";

gameData* gameData::_Data = nullptr;

gameData* gameData::getInstance() {
    if (!_Data) _Data = new gameData();
    return _Data;
}

void gameData::deleteInstance() {
    delete _Data;
    _Data = nullptr;
}

gameData::gameData() : stageId(questSelectValues[2]) {
    for (int i = 0; i < 24; ++i) {
        int32_t* cell = roomGrid[i];
        cell[0] = i % 8;
        cell[1] = i / 8;
        cell[2] = static_cast<int32_t>(lrand48() % 100);
        cell[3] = cell[4] = cell[5] = cell[6] = -1;
        cell[7] = 71;
    }
    roomGrid[0][3] = 0;
    roomGrid[0][5] = 2;
}

gameData::~gameData() = default;

// ---- base URLs ----------------------------------------------------------------

std::string gameData::Get_HostUrl() {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    return u.host;
}

std::string gameData::Get_HostResUrl() {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    return u.hostRes;
}

void gameData::Set_HostUrl(const std::string& url) {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    u.host = url;
}

void gameData::Set_HostResUrl(const std::string& url) {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    u.hostRes = url;
}

// ---- session ------------------------------------------------------------------

void gameData::setSessionId(const char* id) {
    std::size_t length = id ? std::strlen(id) : 0;
    std::memset(sessionId, 0, sizeof sessionId);
    // A cut session id would be a wrong credential; keep none instead.
    if (length == 0 || length >= sizeof sessionId) {
        PrintMsg::setSecret("session_id", nullptr);
        return;
    }
    std::memcpy(sessionId, id, length);
    PrintMsg::setSecret("session_id", sessionId);
}

// ---- decks --------------------------------------------------------------------

void gameData::updateUserDeck(const UserDeck& deck) {
    userDeck = deck;
}

UserDeck* gameData::getUserDeck() {
    return &userDeck;
}

namespace {

// The owned card in a slot, or null for an empty slot or an index out of range.
const FairyCardInfo* cardAt(const UserDeck& decks, int deck, int line, int column) {
    if (!UserDeck::validDeck(deck) || line < 0 || line >= UserDeck::kLines || column < 0 ||
        column >= UserDeck::kColumns)
        return nullptr;
    const UserDeckSub& slot = decks.decks[deck][line][column];
    if (!UtilFunc::isEnableDeckSub(slot)) return nullptr;
    return UtilFunc::getFairyParam(slot.userFairyId);
}

}  // namespace

int gameData::getCardCST(int deck, int line, int column) {
    const FairyCardInfo* card = cardAt(userDeck, deck, line, column);
    return card ? card->cost : 0;
}

int gameData::getCardATK(int deck, int line, int column) {
    const FairyCardInfo* card = cardAt(userDeck, deck, line, column);
    return card ? card->attack : 0;
}

int gameData::getCardHP(int deck, int line, int column) {
    const FairyCardInfo* card = cardAt(userDeck, deck, line, column);
    return card ? card->hp + UtilFunc::Get_TotalOvalHP(*card) : 0;
}

int gameData::getDeckLineCST(int deck, int line) {
    return getCardCST(deck, line, 0) + getCardCST(deck, line, 1) + getCardCST(deck, line, 2);
}

int gameData::getDeckLineATK(int deck, int line) {
    return getCardATK(deck, line, 0) + getCardATK(deck, line, 1) + getCardATK(deck, line, 2);
}

int gameData::getDeckLineHP(int deck, int line) {
    return getCardHP(deck, line, 0) + getCardHP(deck, line, 1) + getCardHP(deck, line, 2);
}

int gameData::getDeckTotalCST(int deck) {
    return getDeckLineCST(deck, 0) + getDeckLineCST(deck, 1) + getDeckLineCST(deck, 2);
}

int gameData::getDeckTotalATK(int deck) {
    return getDeckLineATK(deck, 0) + getDeckLineATK(deck, 1) + getDeckLineATK(deck, 2);
}

int gameData::getDeckTotalHP(int deck) {
    return getDeckLineHP(deck, 0) + getDeckLineHP(deck, 1) + getDeckLineHP(deck, 2);
}

int gameData::getMainDeckTotalCST() { return getDeckTotalCST(userDeck.mainDeckIndex); }
int gameData::getMainDeckTotalATK() { return getDeckTotalATK(userDeck.mainDeckIndex); }
int gameData::getMainDeckTotalHP() { return getDeckTotalHP(userDeck.mainDeckIndex); }
int gameData::getAttackDeckTotalCST() { return getDeckTotalCST(userDeck.offensiveDeckIndex); }
int gameData::getAttackDeckTotalATK() { return getDeckTotalATK(userDeck.offensiveDeckIndex); }
int gameData::getAttackDeckTotalHP() { return getDeckTotalHP(userDeck.offensiveDeckIndex); }
int gameData::getDeffenceDeckTotalCST() { return getDeckTotalCST(userDeck.defensiveDeckIndex); }
int gameData::getDeffenceDeckTotalATK() { return getDeckTotalATK(userDeck.defensiveDeckIndex); }
int gameData::getDeffenceDeckTotalHP() { return getDeckTotalHP(userDeck.defensiveDeckIndex); }

// ---- marquee messages -----------------------------------------------------------

void gameData::Pushback_Marquee(const MarqueeMessage& message) {
    marquees.push_back(message);
}

void gameData::Clear_Marquee() {
    marquees.clear();
}

std::string gameData::Get_MarqueeText(MarqueeTextType type) {
    std::vector<const MarqueeMessage*> matching;
    for (const MarqueeMessage& m : marquees)
        if (m.type == type) matching.push_back(&m);
    if (matching.empty()) return "";
    return matching[static_cast<std::size_t>(lrand48()) % matching.size()]->text;
}

// ---- app version ------------------------------------------------------------------

std::string gameData::Get_AppVersion() {
    if (!appVersion.empty()) return appVersion;
    appVersion = AppDatabase::DB_GetData(version_table, version_key);
    if (appVersion.empty()) appVersion = "none";
    return appVersion;
}

bool gameData::Save_AppVersion() {
    if (!AppDatabase::DB_SaveData(kAppVersion, version_table, version_key)) return false;
    appVersion = kAppVersion;
    return true;
}

bool gameData::Check_AppVersion(const char* text) {
    if (!text) return false;
    std::string saved = Get_AppVersion();
    return saved.compare(0, std::strlen(text), text) == 0;
}

// ---- battle snapshot --------------------------------------------------------------

void gameData::Clear_BattleStoreInfo() {
    battleStore.player = BATTLE_STORE_PLAYER_INFO();
    battleStore.enemy = BATTLE_STORE_PLAYER_INFO();
}

// ---- resume files -------------------------------------------------------------------
//
// Both files are little-endian: 32-bit integers, flags as 32-bit 0 or 1, and
// in "restore1.rd" texts as a 32-bit byte length followed by the bytes.

namespace {

using zephraBase::IO::AtomicFileStream;
using zephraBase::IO::Directory;
using zephraBase::IO::File;

constexpr unsigned kVersionField = 12;     // bytes of the version in "restore.rd"
constexpr unsigned kFixedText = 256;       // the char[256] members keep 255 bytes
// No "restore1.rd" this game writes comes near this; a bigger file is not one
// of ours and is not read into memory.
constexpr std::size_t kMaxQuestFile = 16u << 20;

std::string documentsFile(const char* name) {
    std::string dir = Directory::getDocumentsDirectory();
    if (dir.empty()) return std::string();
    return dir + "/" + name;
}

using zephraBase::IO::ByteReader;
using zephraBase::IO::ByteWriter;

// Flags are stored as 32-bit 0 or 1; only 1 reads as set.
void writeFlag(ByteWriter& w, bool value) { w.i32(value ? 1 : 0); }
bool readFlag(ByteReader& r) { return r.i32() == 1; }

// Texts: a 32-bit length, then the bytes. No text of ours comes near the
// file's own limit.
std::string readText(ByteReader& r) { return r.textI32(kMaxQuestFile); }

// A char[256] member: up to its terminator.
void writeFixedText(ByteWriter& w, const char (&s)[kFixedText]) { w.textI32(s, strnlen(s, kFixedText)); }

// Into a char[256]: the whole stored text is consumed, so the reader stays
// in step; the member keeps what fits in 255 bytes without splitting a
// UTF-8 character.
void readFixedText(ByteReader& r, char (&out)[kFixedText]) {
    std::string s = readText(r);
    std::size_t n = s.size();
    if (n > kFixedText - 1) {
        n = kFixedText - 1;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    }
    std::memset(out, 0, kFixedText);
    std::memcpy(out, s.data(), n);
}

// A held text, or the length 0 for none.
void writeOptionalText(ByteWriter& w, const char* s) {
    if (s)
        w.textI32(s, std::strlen(s));
    else
        w.i32(0);
}

// A stored JSON object: a length below 1 is an empty object, no bytes.
picojson::object readJson(ByteReader& r) {
    int32_t n = r.i32();
    const uint8_t* at = nullptr;
    if (!r.ok() || n < 1 || !r.take(static_cast<std::size_t>(n), &at)) return picojson::object();
    return JSON::JSONParse(reinterpret_cast<const char*>(at), static_cast<std::size_t>(n));
}

int32_t held(int32_t count, int32_t cap) { return count < 0 ? 0 : count > cap ? cap : count; }

// The part of a quest record that survives a resume; the same set both ways.
void copyResumeSet(const QuestInfo_& src, QuestInfo_& dst) {
    if (&src == &dst) return;
    std::memcpy(dst.questHeader, src.questHeader, sizeof dst.questHeader);
    for (int i = 0; i < QuestInfo_::kTexts; ++i) dst.questTexts[i] = src.questTexts[i];
    dst.badgesWon = src.badgesWon;

    dst.cardCount = held(src.cardCount, QuestInfo_::kMaxCards);
    for (int i = 0; i < dst.cardCount; ++i) {
        const QuestInfo_::Card& from = src.cards[i];
        QuestInfo_::Card& to = dst.cards[i];
        // The two flags belong to the record they are set in.
        to.entryId = from.entryId;
        to.entryValue1 = from.entryValue1;
        to.entryKind = from.entryKind;
        to.rarity = from.rarity;
        to.entryName = from.entryName;
        to.entryText = from.entryText;
        to.entryValue2 = from.entryValue2;
        to.entryValue3 = from.entryValue3;
        to.entryImage = from.entryImage;
    }
    for (int i = 0; i < QuestInfo_::kMaxBadges; ++i) dst.badges[i] = src.badges[i];
    dst.badgeCount = held(src.badgeCount, QuestInfo_::kMaxBadges);

    dst.questValue1 = src.questValue1;
    dst.totalExp = src.totalExp;
    dst.totalPoint = src.totalPoint;
    dst.expGainA = src.expGainA;
    dst.expGainB = src.expGainB;
    dst.questValue2 = src.questValue2;
    dst.levelKey = src.levelKey;

    dst.routeCount = held(src.routeCount, QuestInfo_::kMaxRoutes);
    for (int i = 0; i < dst.routeCount; ++i) {
        dst.routeA[i] = src.routeA[i];
        dst.routeB[i] = src.routeB[i];
        dst.routeC[i] = src.routeC[i];
    }
    dst.battleCounter = src.battleCounter;
    dst.moveCounter = src.moveCounter;
    dst.leaveReason = src.leaveReason;

    std::memcpy(dst.objectTableA, src.objectTableA, sizeof dst.objectTableA);
    std::memcpy(dst.objectTableB, src.objectTableB, sizeof dst.objectTableB);
    std::memcpy(dst.objectTableC, src.objectTableC, sizeof dst.objectTableC);
    std::memcpy(dst.objectStates, src.objectStates, sizeof dst.objectStates);
    dst.badgeChance = src.badgeChance;
    dst.diceLeft = src.diceLeft;
    std::memcpy(dst.masuEffects, src.masuEffects, sizeof dst.masuEffects);

    dst.stageId = src.stageId;
    dst.questValue3 = src.questValue3;
    dst.deckIndex = src.deckIndex;
    dst.supporterUserId = src.supporterUserId;
    dst.bossId = src.bossId;
    dst.encounterLevel = src.encounterLevel;
    dst.symbolId = src.symbolId;

    dst.battleCount = held(src.battleCount, QuestInfo_::kMaxBattleDrops);
    for (int i = 0; i < dst.battleCount; ++i) {
        dst.battleValues[i] = src.battleValues[i];
        dst.setBattleContentType(i, src.battleContentType(i));
        dst.setBattleDropName(i, src.battleDropName(i));
    }
}

// Items 9 to 25 of "restore1.rd": every field of the record.
void writeQuest(ByteWriter& w, const QuestInfo_& q) {
    w.i32s(q.questHeader, 3);
    for (const std::string& t : q.questTexts) w.textI32(t);
    w.i32(q.badgesWon);
    w.i32(q.cardCount);
    for (int i = 0; i < held(q.cardCount, QuestInfo_::kMaxCards); ++i) {
        const QuestInfo_::Card& c = q.cards[i];
        w.i32(c.entryId);
        w.i32(c.entryValue1);
        w.i32(c.entryValue2);
        w.textI32(c.entryKind);
        w.i32(c.rarity);
        w.textI32(c.entryName);
        w.textI32(c.entryText);
        w.i32(c.entryValue2);  // stored twice; the reader keeps the second
        w.i32(c.entryValue3);
        w.textI32(c.entryImage);
        writeFlag(w, c.entryFlag1);
        writeFlag(w, c.entryFlag2);
    }
    for (const std::string& b : q.badges) w.textI32(b);
    w.i32(q.badgeCount);
    w.i32(q.questValue1);
    w.i32(q.totalExp);
    w.i32(q.totalPoint);
    w.i32(q.expGainA);
    w.i32(q.expGainB);
    w.i32(q.questValue2);
    w.i32(q.levelKey);
    w.i32s(q.routeA, QuestInfo_::kMaxRoutes);
    w.i32s(q.routeB, QuestInfo_::kMaxRoutes);
    w.i32s(q.routeC, QuestInfo_::kMaxRoutes);
    w.i32(q.routeCount);
    w.i32(q.battleCounter);
    w.i32(q.moveCounter);
    w.i32(q.leaveReason);
    w.i32s(q.objectTableA, QuestInfo_::kObjects);
    w.i32s(q.objectTableB, QuestInfo_::kObjects);
    w.i32s(q.objectTableC, QuestInfo_::kObjects);
    w.write(q.objectStates, sizeof q.objectStates);
    for (bool f : q.popupFlags) writeFlag(w, f);
    w.i32(q.textIndex);
    w.i32s(q.levelUpData, 20);
    writeFlag(w, q.badgeChance);
    w.i32(q.stageId);
    w.i32(q.questValue3);
    w.i32(q.deckIndex);
    w.i32(q.supporterUserId);
    w.i32(q.bossId);
    w.i32(q.encounterLevel);
    w.i32(q.symbolId);
    w.i32(q.battleCount);
    w.i32s(q.battleValues, QuestInfo_::kMaxBattleDrops);
    for (int i = 0; i < QuestInfo_::kMaxBattleDrops; ++i) writeOptionalText(w, q.battleContentType(i));
    for (int i = 0; i < QuestInfo_::kMaxBattleDrops; ++i) writeOptionalText(w, q.battleDropName(i));
    w.i32(q.diceLeft);
    w.i32s(q.masuEffects, 4);
}

// The reverse of writeQuest, into q; counts held to their arrays.
void readQuest(ByteReader& r, QuestInfo_& q) {
    r.i32s(q.questHeader, 3);
    for (std::string& t : q.questTexts) t = readText(r);
    q.badgesWon = r.i32();
    q.cardCount = held(r.i32(), QuestInfo_::kMaxCards);
    for (int i = 0; i < q.cardCount && r.ok(); ++i) {
        QuestInfo_::Card& c = q.cards[i];
        c.entryId = r.i32();
        c.entryValue1 = r.i32();
        c.entryValue2 = r.i32();
        c.entryKind = readText(r);
        c.rarity = r.i32();
        c.entryName = readText(r);
        c.entryText = readText(r);
        c.entryValue2 = r.i32();
        c.entryValue3 = r.i32();
        c.entryImage = readText(r);
        c.entryFlag1 = readFlag(r);
        c.entryFlag2 = readFlag(r);
    }
    for (std::string& b : q.badges) b = readText(r);
    q.badgeCount = held(r.i32(), QuestInfo_::kMaxBadges);
    q.questValue1 = r.i32();
    q.totalExp = r.i32();
    q.totalPoint = r.i32();
    q.expGainA = r.i32();
    q.expGainB = r.i32();
    q.questValue2 = r.i32();
    q.levelKey = r.i32();
    r.i32s(q.routeA, QuestInfo_::kMaxRoutes);
    r.i32s(q.routeB, QuestInfo_::kMaxRoutes);
    r.i32s(q.routeC, QuestInfo_::kMaxRoutes);
    q.routeCount = held(r.i32(), QuestInfo_::kMaxRoutes);
    q.battleCounter = r.i32();
    q.moveCounter = r.i32();
    q.leaveReason = r.i32();
    r.i32s(q.objectTableA, QuestInfo_::kObjects);
    r.i32s(q.objectTableB, QuestInfo_::kObjects);
    r.i32s(q.objectTableC, QuestInfo_::kObjects);
    r.read(q.objectStates, sizeof q.objectStates);
    for (bool& f : q.popupFlags) f = readFlag(r);
    q.textIndex = r.i32();
    r.i32s(q.levelUpData, 20);
    q.badgeChance = readFlag(r);
    q.stageId = r.i32();
    q.questValue3 = r.i32();
    q.deckIndex = r.i32();
    q.supporterUserId = r.i32();
    q.bossId = r.i32();
    q.encounterLevel = r.i32();
    q.symbolId = r.i32();
    q.battleCount = held(r.i32(), QuestInfo_::kMaxBattleDrops);
    r.i32s(q.battleValues, QuestInfo_::kMaxBattleDrops);
    for (int i = 0; i < QuestInfo_::kMaxBattleDrops; ++i) {
        std::string t = readText(r);
        q.setBattleContentType(i, t.empty() ? nullptr : t.c_str());
    }
    for (int i = 0; i < QuestInfo_::kMaxBattleDrops; ++i) {
        std::string t = readText(r);
        q.setBattleDropName(i, t.empty() ? nullptr : t.c_str());
    }
    q.diceLeft = r.i32();
    r.i32s(q.masuEffects, 4);
}

}  // namespace

bool gameData::Save_RestoreState(int32_t state) {
    restoreState = state;
    ByteWriter w;
    w.i32(state);
    char version[kVersionField] = {};
    std::memcpy(version, kAppVersion, std::strlen(kAppVersion));
    w.write(version, sizeof version);
    writeFlag(w, tutorialInProgress);
    writeFlag(w, battleFromQuest);
    std::string path = documentsFile(kRestoreStateFile);
    if (path.empty() || !File::replace(path.c_str(), w.bytes().data(), w.bytes().size())) {
        Print_Msg(3, __FILE__, __LINE__, "%s not written (state %d)", kRestoreStateFile, state);
        return false;
    }
    return true;
}

bool gameData::Load_RestoreState() {
    std::vector<uint8_t> bytes;
    // Fixed offsets: what could be read is used as far as it goes, and
    // anything after the 24th byte is ignored.
    File::ReadError why = File::ReadError::None;
    std::string path = documentsFile(kRestoreStateFile);
    if (!File::readHead(path.c_str(), bytes, kRestoreStateFileSize, &why) && why == File::ReadError::Missing) {
        restoreState = RESTORE_NONE;
        return false;
    }
    ByteReader in(bytes);
    int32_t state = in.i32();
    char version[kVersionField];
    in.read(version, sizeof version);
    bool versionOk = in.ok() && strnlen(version, sizeof version) == std::strlen(kAppVersion) &&
                     std::memcmp(version, kAppVersion, std::strlen(kAppVersion)) == 0;
    tutorialInProgress = readFlag(in);
    battleFromQuest = readFlag(in);
    restoreState = versionOk ? state : RESTORE_NONE;
    return versionOk;
}

bool gameData::Set_QuestResumeData(const QuestInfo_* src) {
    if (!src) return false;
    copyResumeSet(*src, questResume);
    resumeStored = true;
    return true;
}

bool gameData::Copy_QuestResumeData(QuestInfo_* dst) {
    if (!dst) return false;
    if (resumeStored) copyResumeSet(questResume, *dst);
    return resumeStored;
}

void gameData::Reset_QuestResumeDataExp() {
    questResume.expGainA = 0;
    questResume.expGainB = 0;
}

bool gameData::Save_QuestData(int32_t state) {
    std::string path = documentsFile(kQuestDataFile);
    AtomicFileStream* out = path.empty() ? nullptr : File::openReplace(path.c_str());
    if (!out) {
        Print_Msg(3, __FILE__, __LINE__, "%s cannot be opened", kQuestDataFile);
        return false;
    }
    Save_RestoreState(RESTORE_NONE);

    ByteWriter w;
    // An empty object is stored as the length 0 alone.
    for (const picojson::object& o : questJson) w.textI32(o.empty() ? std::string() : JSON::serialize(o));
    writeFixedText(w, questSelectText);
    static const int kSelectOrder[5] = {1, 2, 3, 4, 0};
    for (int i : kSelectOrder) w.i32(questSelectValues[i]);
    writeFlag(w, pendingRewardFlag);
    w.i32(pendingRewardId);
    writeFixedText(w, pendingRewardName);
    writeFixedText(w, pendingRewardKind);
    writeFlag(w, resumeStored);
    writeQuest(w, questResume);

    const std::string& bytes = w.bytes();
    bool written = w.ok() && bytes.size() <= kMaxQuestFile &&
                   out->write(bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int64_t>(bytes.size());
    written = written && out->commit();
    zephraBase::IO::ZPCloseStream(&out);  // an uncommitted replacement is dropped here
    if (!written) {
        Print_Msg(3, __FILE__, __LINE__, "%s not written", kQuestDataFile);
        return false;
    }
    return Save_RestoreState(state);
}

bool gameData::Load_QuestData() {
    std::string path = documentsFile(kQuestDataFile);
    std::vector<uint8_t> bytes;
    File::ReadError why = File::ReadError::None;
    if (!File::readAll(path.c_str(), bytes, kMaxQuestFile, &why) && why == File::ReadError::Missing) return false;

    // Read into a copy, so that a refused file changes nothing.
    picojson::object json[3];
    char selectText[kFixedText];
    int32_t selectValues[5];
    char rewardName[kFixedText];
    char rewardKind[kFixedText];
    std::unique_ptr<QuestInfo_> quest(new QuestInfo_(questResume));

    ByteReader in(bytes);
    for (picojson::object& o : json) o = readJson(in);
    readFixedText(in, selectText);
    static const int kSelectOrder[5] = {1, 2, 3, 4, 0};
    for (int i : kSelectOrder) selectValues[i] = in.i32();
    bool rewardFlag = readFlag(in);
    int32_t rewardId = in.i32();
    readFixedText(in, rewardName);
    readFixedText(in, rewardKind);
    bool stored = readFlag(in);
    readQuest(in, *quest);

    if (why != File::ReadError::None || !in.ok() || in.remaining() != 0) {
        Print_Msg(3, __FILE__, __LINE__, "%s damaged, discarded", kQuestDataFile);
        Directory::remove(path.c_str());
        Save_RestoreState(RESTORE_NONE);
        return false;
    }

    for (int i = 0; i < 3; ++i) questJson[i] = std::move(json[i]);
    std::memcpy(questSelectText, selectText, sizeof questSelectText);
    std::memcpy(questSelectValues, selectValues, sizeof questSelectValues);
    pendingRewardFlag = rewardFlag;
    pendingRewardId = rewardId;
    std::memcpy(pendingRewardName, rewardName, sizeof pendingRewardName);
    std::memcpy(pendingRewardKind, rewardKind, sizeof pendingRewardKind);
    resumeStored = stored;
    questResume = *quest;
    return true;
}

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
#include "Common/StorageMessage.h"
#include "Common/QuestResumeCodec.h"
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
    std::string reviewHost;
    std::string reviewHostRes;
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
        // A build for the store review points both at the review servers;
        // without them the review pair is the normal pair.
        u->reviewHost = fromEnvironment("MIVET_REVIEW_GAME_SERVER_URL", u->host.c_str());
        u->reviewHostRes = fromEnvironment("MIVET_REVIEW_RESOURCE_SERVER_URL", u->hostRes.c_str());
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

gameData::gameData()
    : smallAreaId(questSelectValues[0]),
      questCost(questSelectValues[1]),
      stageId(questSelectValues[2]),
      questDeckIndex(questSelectValues[3]),
      questStartLevel(questSelectValues[4]),
      stageName(questSelectText),
      questJson(questJson_) {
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

std::string gameData::Get_ReviewHostUrl() {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    return u.reviewHost;
}

std::string gameData::Get_ReviewHostResUrl() {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    return u.reviewHostRes;
}

void gameData::Set_ReviewHostUrls(const std::string& host, const std::string& hostRes) {
    BaseUrls& u = baseUrls();
    std::lock_guard<std::mutex> lock(u.mutex);
    u.reviewHost = host;
    u.reviewHostRes = hostRes;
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
using zephraBase::IO::ByteReader;
using zephraBase::IO::ByteWriter;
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

// A stored JSON object: a length below 1 is an empty object, no bytes.
picojson::object readJson(ByteReader& r) {
    int32_t n = r.i32();
    const uint8_t* at = nullptr;
    if (!r.ok() || n < 1 || !r.take(static_cast<std::size_t>(n), &at)) return picojson::object();
    return JSON::JSONParse(reinterpret_cast<const char*>(at), static_cast<std::size_t>(n));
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
        // The file keeps the state it held: the state of the files beside it.
        StorageMessage::noteFailure(kRestoreStateFile);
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
    QuestResumeCodec::copyResumeSet(*src, questResume);
    resumeStored = true;
    return true;
}

bool gameData::Copy_QuestResumeData(QuestInfo_* dst) {
    if (!dst) return false;
    if (resumeStored) QuestResumeCodec::copyResumeSet(questResume, *dst);
    return resumeStored;
}

void gameData::Reset_QuestResumeDataExp() {
    questResume.expGainA = 0;
    questResume.expGainB = 0;
}

void gameData::Set_QuestJson(int slot, picojson::object value) {
    if (slot < 0 || slot >= 3) return;
    questJson_[slot] = std::move(value);
    questJsonText_[slot].clear();
    questJsonTextKept_[slot] = false;
}

// An empty object is stored as the length 0 alone.
const std::string& gameData::questJsonText(int slot) {
    if (!questJsonTextKept_[slot]) {
        questJsonText_[slot] = questJson_[slot].empty() ? std::string() : JSON::serialize(questJson_[slot]);
        questJsonTextKept_[slot] = true;
    }
    return questJsonText_[slot];
}

bool gameData::Save_QuestData(int32_t state) {
    std::string path = documentsFile(kQuestDataFile);
    AtomicFileStream* out = path.empty() ? nullptr : File::openReplace(path.c_str());
    if (!out) {
        StorageMessage::noteFailure(kQuestDataFile);
        // A drop of the resume holds even when no file can be written.
        if (state == RESTORE_NONE) Save_RestoreState(RESTORE_NONE);
        return false;
    }
    // The replacement is atomic: until it is committed the old file, and
    // the state that names it, stay as they were (a failed write no longer
    // drops a resume that was good).

    ByteWriter w;
    for (int i = 0; i < 3; ++i) w.textI32(questJsonText(i));
    writeFixedText(w, questSelectText);
    static const int kSelectOrder[5] = {1, 2, 3, 4, 0};
    for (int i : kSelectOrder) w.i32(questSelectValues[i]);
    writeFlag(w, pendingRewardFlag);
    w.i32(pendingRewardId);
    writeFixedText(w, pendingRewardName);
    writeFixedText(w, pendingRewardKind);
    writeFlag(w, resumeStored);
    QuestResumeCodec::writeQuest(w, questResume);

    const std::string& bytes = w.bytes();
    bool written = w.ok() && bytes.size() <= kMaxQuestFile &&
                   out->write(bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int64_t>(bytes.size());
    written = written && out->commit();
    zephraBase::IO::ZPCloseStream(&out);  // an uncommitted replacement is dropped here
    if (!written) {
        StorageMessage::noteFailure(kQuestDataFile);
        if (state == RESTORE_NONE) Save_RestoreState(RESTORE_NONE);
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
    QuestResumeCodec::readQuest(in, *quest);

    // Bytes after the record are not read: a later writer may add items.
    if (why != File::ReadError::None || !in.ok()) {
        Print_Msg(3, __FILE__, __LINE__, "%s damaged, discarded", kQuestDataFile);
        Directory::remove(path.c_str());
        Save_RestoreState(RESTORE_NONE);
        return false;
    }

    for (int i = 0; i < 3; ++i) Set_QuestJson(i, std::move(json[i]));
    std::memcpy(questSelectText, selectText, sizeof questSelectText);
    std::memcpy(questSelectValues, selectValues, sizeof questSelectValues);
    pendingRewardFlag = rewardFlag;
    pendingRewardId = rewardId;
    std::memcpy(pendingRewardName, rewardName, sizeof pendingRewardName);
    std::memcpy(pendingRewardKind, rewardKind, sizeof pendingRewardKind);
    resumeStored = stored;
    questResume = *quest;
    supporterUserId = questResume.supporterUserId;
    return true;
}

#include "Common/gameData.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Common/AppDatabase.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"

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

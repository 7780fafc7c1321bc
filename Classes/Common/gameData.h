// The one game-state object of the process: every scene reads and writes
// its members directly, and hands data to the next scene through it.
//
//   gameData* gd = gameData::getInstance();
//   gd->restoreState = 0;
//   int cost = gd->getMainDeckTotalCST();
//   std::string url = gameData::Get_HostUrl() + "users/home.json";
//
// Members are written on the game thread only, without locks. The base URLs
// are the exception: the shell's push-registration thread reads the game
// server's URL, so the two URLs are kept under a lock and handed out as
// copies. The object lives until the process ends (deleteInstance exists
// for tests).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/BATTLE_STORE_INFO.h"
#include "Common/EvolveInfo.h"
#include "Common/FairyCardInfo.h"
#include "Common/ItemInfo.h"
#include "Common/JSON.h"
#include "Common/MarqueeMessage.h"
#include "Common/MivetInfo.h"
#include "Common/QuestInfo_.h"
#include "Common/RoomRankInfo.h"
#include "Common/SkillInfo.h"
#include "Common/SystemVoiceInfo.h"
#include "Common/UserDeck.h"
#include "Common/UserLevelInfo.h"
#include "Common/UserProfile.h"

class gameData {
public:
    // The table and column of the save database that hold the app version.
    static const char* const version_table;  // "app_version"
    static const char* const version_key;    // "version"
    // The version this build saves and compares.
    static const char* const kAppVersion;    // "1.0.4"

    // ---- the object
    static gameData* getInstance();
    static void deleteInstance();
    virtual ~gameData();
    gameData(const gameData&) = delete;
    gameData& operator=(const gameData&) = delete;

    // ---- base URLs (each ends with "/"); any thread
    // The built-in defaults, replaced at first use by MIVET_GAME_SERVER_URL
    // and MIVET_RESOURCE_SERVER_URL when those are set.
    static std::string Get_HostUrl();
    static std::string Get_HostResUrl();
    static void Set_HostUrl(const std::string& url);
    static void Set_HostResUrl(const std::string& url);
    // The review servers' pair the start-up switches to when the update
    // check says "app_review": MIVET_REVIEW_GAME_SERVER_URL and
    // MIVET_REVIEW_RESOURCE_SERVER_URL, else the normal pair as first read.
    static std::string Get_ReviewHostUrl();
    static std::string Get_ReviewHostResUrl();
    static void Set_ReviewHostUrls(const std::string& host, const std::string& hostRes);

    // ---- session
    // Stores the session id (at most 127 characters; a longer one is
    // refused and clears it) and has the diagnostic log mask it. The
    // start-up sets it here rather than writing sessionId directly.
    void setSessionId(const char* id);

    // ---- decks
    void updateUserDeck(const UserDeck& deck);
    UserDeck* getUserDeck();
    // A slot's card values; 0 for an empty slot or an index out of range.
    int getCardCST(int deck, int line, int column);
    int getCardATK(int deck, int line, int column);
    int getCardHP(int deck, int line, int column);   // HP plus the card's oval HP bonus
    int getDeckLineCST(int deck, int line);
    int getDeckLineATK(int deck, int line);
    int getDeckLineHP(int deck, int line);
    int getDeckTotalCST(int deck);
    int getDeckTotalATK(int deck);
    int getDeckTotalHP(int deck);
    int getMainDeckTotalCST();
    int getMainDeckTotalATK();
    int getMainDeckTotalHP();
    int getAttackDeckTotalCST();
    int getAttackDeckTotalATK();
    int getAttackDeckTotalHP();
    int getDeffenceDeckTotalCST();
    int getDeffenceDeckTotalATK();
    int getDeffenceDeckTotalHP();

    // ---- marquee messages
    void Pushback_Marquee(const MarqueeMessage& message);
    void Clear_Marquee();
    // A random message of the type (lrand48), or "" without drawing.
    std::string Get_MarqueeText(MarqueeTextType type);

    // ---- app version in the save database
    // The saved version, read once and cached; "none" when none is saved.
    static std::string Get_AppVersion();
    // Saves "1.0.4" and caches it; false when the write failed.
    static bool Save_AppVersion();
    static bool Check_AppVersion(const char* text);

    // ---- the player record's values other screens show
    // The free gacha draws the footer's badge counts: the player record's
    // "free_gacha_count" (userProfile), read here so the count has one home.
    int32_t gachaCount() const { return userProfile.freeGachaCount; }

    // ---- battle snapshot
    // Empties both sides of battleStore; the reply, URLs and JSON stay.
    void Clear_BattleStoreInfo();

    // ---- resume state and quest resume files (documents directory)
    // "restore.rd": 24 bytes, little-endian: the state, the version text
    // "1.0.4" zero-padded to 12 bytes, tutorialInProgress and battleFromQuest
    // as 0 or 1. "restore1.rd": the quest context below and questResume.
    // Both files are replaced whole (old file or new one, never a mix).
    //
    //   gd->Set_QuestResumeData(&mapQuest);       // the map's record into questResume
    //   gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE);
    //   ...next launch:
    //   gd->Load_RestoreState();
    //   if (gd->Get_RestoreState() != RESTORE_NONE && gd->Load_QuestData())
    //       gd->Copy_QuestResumeData(&mapQuest);
    static constexpr const char* kRestoreStateFile = "restore.rd";
    static constexpr const char* kQuestDataFile = "restore1.rd";
    static constexpr unsigned kRestoreStateFileSize = 24;

    int32_t Get_RestoreState() const { return restoreState; }
    // Sets restoreState (kept even when the write fails), then replaces
    // "restore.rd"; false when the file could not be written, the old file
    // staying as it was.
    bool Save_RestoreState(int32_t state);
    // Start-up: reads "restore.rd". A missing file, or a version other than
    // "1.0.4" (compared within its 12 bytes; a file shorter than 16 bytes has
    // none), makes the state 0. When the file opens, each flag is true exactly
    // when its stored value is 1, false when the file ends before it; a
    // missing file leaves the flags alone. Bytes after the 24th are ignored.
    // True when a state was taken from the file.
    bool Load_RestoreState();

    // Copies the resume set of src into questResume and sets resumeStored:
    // everything but popupFlags, textIndex, levelUpData and the cards' two
    // flags; cardCount, badgeCount, routeCount and battleCount are held to
    // 0..50, 0..3, 0..200 and 0..5, and only that many cards, route rows and
    // battle slots are copied. False (nothing copied) for a null src.
    bool Set_QuestResumeData(const QuestInfo_* src);
    // The same set back from questResume into dst when resumeStored is set;
    // returns resumeStored (false for a null dst), dst untouched otherwise.
    bool Copy_QuestResumeData(QuestInfo_* dst);
    // Clears the two EXP counters of questResume.
    void Reset_QuestResumeDataExp();

    // Replaces "restore1.rd" by the quest context and questResume; once the
    // file is in place the state is saved as state. False when "restore1.rd"
    // could not be written (the old file and the state that names it stay:
    // a failed save never drops a good resume) or "restore.rd" could not
    // take the new state. Save_QuestData(0) drops the quest resume, and does
    // so even when no file can be written.
    bool Save_QuestData(int32_t state);
    // Reads "restore1.rd" into the quest context and questResume. False with
    // nothing changed when the file cannot be opened. The items are read in
    // order and whatever follows the last one is ignored. A short or damaged
    // file (a length past the end, a file cut inside an item) or one over
    // 16 MiB is refused whole: the game state stays as it was, the file is
    // deleted and the state saved as 0. Counts are held as
    // Set_QuestResumeData holds them; the three 256-byte texts keep at most
    // their first 255 bytes (cut on a character boundary).
    bool Load_QuestData();
    // The running stage's three replies (0 the stage start, 1 the
    // supporter's record, 2 the finish) are read through questJson and
    // written only here: each save writes them as text, and the stage's is
    // large, so its text is kept from one save to the next and dropped when
    // its slot is set. A slot out of 0 to 2 is ignored.
    void Set_QuestJson(int slot, picojson::object value);

    // ---- members, in order
    char sessionId[128] = {};
    bool storyCompletePending = false;
    const picojson::object (&questJson)[3];  // written through Set_QuestJson
    int32_t questSelectValues[5] = {};
    // The running stage's numbers quest select writes and the quest map
    // reads, kept in "restore1.rd" with the values they name.
    int32_t& smallAreaId;              // questSelectValues[0]
    int32_t& questCost;                // questSelectValues[1]: its stamina cost
    int32_t& stageId;                  // questSelectValues[2]
    int32_t& questDeckIndex;           // questSelectValues[3]: the deck it is played with (0 to 4)
    int32_t& questStartLevel;          // questSelectValues[4]: the player's level at its start
    char questSelectText[256] = {};
    char (&stageName)[256];            // questSelectText: the stage's name, shown as the map's title
    char questAreaName[256] = {};      // its small area's name
    int32_t supporterUserId = 0;       // the running stage's supporter (0 when none)
    bool tutorialInProgress = false;
    int32_t eventId = 0;
    bool maintenance = false;
    bool resumeStored = false;
    bool pendingRewardFlag = false;
    int32_t pendingRewardId = 0;
    char pendingRewardName[256] = {};
    char pendingRewardKind[256] = {};  // "Fairy" or "Oval" for a card, anything else an item
    QuestInfo_ questResume;
    std::vector<FairyCardInfo> ownedCards;
    std::vector<FairyCardInfo> masterCards;
    std::vector<MivetInfo> mivets;
    std::vector<EvolveInfo> evolutions;
    std::vector<SkillInfo> skills;
    std::vector<ItemInfo> items;
    std::vector<UserLevelInfo> levels;
    std::vector<RoomRankInfo> roomRanks;
    SystemVoiceInfo systemVoices;
    bool scriptCacheUse = true;
    bool homeVoicesReady = false;
    int32_t reinforceCardId = 0;
    // Which page the options scene opens: 1 its account tab alone, 0 the
    // full options (the sound tab first); written by the footer just
    // before it opens the scene.
    bool optionsAccountOnly = false;
    int32_t webViewMenuType = 0;
    bool webViewFlag = false;
    std::string webViewUrl;
    int32_t restoreState = 0;          // RestoreState
    UserProfile userProfile;
    UserDeck userDeck;
    int32_t roomGrid[24][8] = {};
    // The character room's state as it last saved it (its first value the
    // room data the data exchange spends); all 0 until the room saves.
    int32_t userRoomCopy[16] = {};
    bool battleFromShop = false;       // a lost battle was left for the shop page
    bool battleFromQuest = false;
    std::vector<MarqueeMessage> marquees;
    BATTLE_STORE_INFO battleStore;

private:
    gameData();
    static gameData* _Data;
    // questJson's storage, and each slot's text as the last save wrote it
    // (empty with the flag down until a save needs it).
    picojson::object questJson_[3];
    std::string questJsonText_[3];
    bool questJsonTextKept_[3] = {};
    const std::string& questJsonText(int slot);
};

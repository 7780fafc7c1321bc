// The start scene's decisions, apart from its nodes: what the session and
// registration replies say, which files each download batch queues for the
// cache as it is, where a stored resume state leads, and the two guards of
// the start-up's loops (the once-per-process review switch, the back-off of
// a registration answered without a user).
//
//   StartSceneRules::SessionReply r = StartSceneRules::readSessionReply(text);
//   if (r.hasUser()) UtilFunc::Set_UserData(r.userJson.c_str(), true);
//   StartSceneRules::queueFirstBatch(mode, r.resources, [&](int type, const char* n) { layer->Add_QueueRequest(type, n); });
//   StartSceneRules::RestoreCheck c = StartSceneRules::checkRestore(state, inTutorial);
//   StartSceneRules::Route to = StartSceneRules::routeRestore(state, inTutorial, fromQuest, load).route;
//
// Plain functions of their arguments except the review switch (one flag for
// the process) and the master-database probe (reads the file). The queue
// functions hand every name to the callback; the download layer itself
// skips what is cached or queued already. Game thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Common/JSON.h"

namespace StartSceneRules {

typedef std::function<void(int type, const char* name)> Enqueue;

// TutorialMode values.
constexpr int kTutorialNone = 0;     // outside the tutorial
constexpr int kTutorialNewUser = 1;  // to be registered, then the tutorial
constexpr int kTutorialRunning = 2;  // still in the tutorial

constexpr int kLayoutCount = 58;
extern const char* const kLayoutFiles[kLayoutCount];  // "bath_main.ini" ...
constexpr int kCharaTexCount = 8;
extern const char* const kCharaTex[kCharaTexCount];
constexpr int kStartVoiceCount = 6;
extern const char* const kStartVoices[kStartVoiceCount];
constexpr int kTitleCallVoiceCount = 11;
extern const char* const kTitleCallVoices[kTitleCallVoiceCount];
// The 76 tutorial voices installed from the package, in order.
const std::vector<std::string>& tutorialVoices();

// ---- replies
struct SessionReply {
    bool valid = false;         // a reply at all (below); fault says why not
    std::string fault;
    std::string userJson;       // the "user" object as compact text; "" when there is none
    std::string key;            // "zp159_key"
    std::string sessionId;      // "session_id", cut to 127 bytes
    picojson::array resources;  // "resources"
    bool tutee = false;         // the user's "tutee?"
    bool hasUser() const { return !userJson.empty(); }
};
// Only a JSON object with a "session_id" text that is not empty is a reply;
// within it a "user" that is absent or null is a device without a player,
// and any other "user" must be an object with members. Anything else (an
// HTML page, [], null, an empty or cut body, values of the wrong kind) is
// not valid: a failed request, never a device without a player. An invalid
// reply reads as one without a user.
SessionReply readSessionReply(const char* text);
// The TutorialMode a session reply gives.
int tutorialModeOf(const SessionReply& reply);

// ---- downloads
// The packaged files the scene installs on every start, in order.
void queueInstalls(const Enqueue& install);
// The first batch's display mode: 1 inside the tutorial, 3 outside.
int firstBatchMode(int tutorialMode);
// The first batch: the tutorial set or every animation file, then the
// footer pictures, the 58 layouts, the reply's resource names (type 17,
// only plain file names) and the master database; its parts below.
void queueFirstBatch(int tutorialMode, const picojson::array& resources, const Enqueue& queue);
// The mini-character textures, the tap sound, the music of ids 2, 13 and 12
// and the first area's two scripts.
void queueTutorialSet(const Enqueue& queue);
// The mini-character textures and every animation file.
void queueFullSet(const Enqueue& queue);
void queueFooter(const Enqueue& queue);
void queueLayouts(const Enqueue& queue);
void queueSessionResources(const picojson::array& resources, const Enqueue& queue);
void queueMasterDatabase(const Enqueue& queue);
// The second batch (outside the tutorial only): every texture the cached
// animation files name, the music, the sound effects and the jingles.
void queueSecondBatch(const Enqueue& queue);
// The master database file at path is a database: present, not empty and
// starting with the SQLite header. A file failing this is dropped and
// fetched again.
bool masterDatabaseUsable(const std::string& path);
// The master database a download left is the game's: it opens as SQLite
// and every table the game reads from it can be read (AppDatabase's
// kMasterTables). A file failing this is dropped and fetched once more.
bool masterDatabaseReadable(const std::string& path);

// ---- routing
struct RestoreCheck {
    bool resume;   // true: wait for the owned cards, then routeRestore
    int prepares;  // master tables loaded and owned cards asked: 0, 1 or 2 times
};
RestoreCheck checkRestore(int state, bool inTutorial);

enum class Route {
    Stay,           // the tutorial path goes on; nothing opens
    CharacterRoom,
    Battle,
    QuestResult,
    MikoShop,       // the quest's shop page of gameData::stageId
    QuestSelect,
    NoResume,       // a quest data load failed: start as without a resume
};
const char* routeName(Route route);
struct RouteResult {
    Route route = Route::Stay;
    bool setBattleFromQuest = false;  // resume state 17 marks the battle as the quest's
    int loads = 0;                    // quest data loads asked
};
// load: gameData::Load_QuestData; a false ends the routing with NoResume.
RouteResult routeRestore(int state, bool inTutorial, bool battleFromQuest, const std::function<bool()>& load);

// ---- loop guards
// True the first time in the process: the review pair is switched to at
// most once, so a review server answering "app_review" again starts as
// normal instead of switching and dropping the resume for ever.
bool takeReviewSwitch();
bool reviewSwitched();
void resetReviewSwitch();  // tests
// Seconds before the registration is asked again after the attempt-th
// reply without a user (0 first): 0.5 doubling, at most 8.
float registrationDelay(int attempt);

}  // namespace StartSceneRules

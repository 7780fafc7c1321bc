// The start scene's decisions: the routing table of the resume check and
// the routing, the session reply, what each download batch queues, and the
// two loop guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Common/StartSceneRules.h"
#include "Graphic/GlobalFotter.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "support/TestSupport.h"

namespace rules = StartSceneRules;
using rules::Route;

namespace {

// Keeps what a queue function enqueues, in call order and with repeats, so a test can check
// counts, first and last entries and the total.
struct Queued {
    std::vector<std::pair<int, std::string>> all;
    // The callback holds a pointer to this object, so the object must stay alive and in place
    // while the callback is in use. The name is copied into a string, so the caller's text need
    // not outlive the call.
    rules::Enqueue fn() {
        return [this](int type, const char* name) { all.emplace_back(type, name); };
    }
    // Counts entries, not distinct names: a file queued twice counts twice.
    size_t of(int type) const {
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [type](const auto& e) { return e.first == type; }));
    }
    // Type and name must both match; the same name under another type is not found.
    bool has(int type, const std::string& name) const {
        return std::find(all.begin(), all.end(), std::make_pair(type, name)) != all.end();
    }
};

}  // namespace

// Resume state x tutorial flag: whether a resume is prepared, how many times
// the owned cards are asked, where the owned cards' reply leads and how many
// quest loads it makes (battleFromQuest set where noted).
TEST(StartRouting, EveryResumeStateWithAndWithoutTheTutorial) {
    // The first three fields are the input and the rest the expected outcome. Where prepares is 0
    // the loop stops before the routing, so that row's route, loads and marksQuestBattle are not
    // compared.
    struct Case {
        int state;
        bool tutorial;
        bool fromQuest;
        bool resume;
        int prepares;
        Route route;
        int loads;
        bool marksQuestBattle;
    };
    // The loads add up by cause. State 12 loads nothing outside the tutorial and once inside it;
    // state 17 outside the tutorial loads once when the battle came from a quest. State 17 with
    // both therefore expects 2.
    const Case cases[] = {
        {0, false, false, false, 0, Route::Stay, 0, false},
        {0, true, false, false, 0, Route::Stay, 0, false},
        {-3, false, false, false, 0, Route::Stay, 0, false},
        {1, false, false, true, 1, Route::QuestSelect, 1, false},
        {1, true, false, false, 1, Route::Stay, 1, false},
        {5, false, false, true, 1, Route::QuestSelect, 1, false},
        {5, true, false, false, 1, Route::Stay, 1, false},
        {8, false, false, true, 1, Route::MikoShop, 1, false},
        {8, true, false, true, 1, Route::MikoShop, 1, false},   // the shop page even in the tutorial
        {10, false, false, true, 1, Route::QuestResult, 1, false},
        {10, true, false, false, 2, Route::Stay, 2, false},     // loaded a second time
        {11, false, false, true, 1, Route::QuestResult, 0, false},  // without loading
        {11, true, false, false, 1, Route::QuestResult, 0, false},
        {12, false, false, true, 1, Route::Battle, 0, false},
        {12, true, false, false, 2, Route::Stay, 1, false},
        {17, false, false, true, 1, Route::Battle, 0, true},
        {17, false, true, true, 1, Route::Battle, 1, true},    // the quest's battle loads the quest data
        {17, true, true, false, 2, Route::Stay, 2, true},
        {19, false, false, true, 1, Route::CharacterRoom, 0, false},
        {19, true, false, true, 1, Route::CharacterRoom, 0, false},
        {40, false, false, true, 1, Route::CharacterRoom, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " tutorial " << c.tutorial << " fromQuest " << c.fromQuest);
        // The check sees only the state and the tutorial flag; fromQuest matters to the routing
        // alone, so the two rows of state 17 outside the tutorial share the same check result.
        const rules::RestoreCheck check = rules::checkRestore(c.state, c.tutorial);
        EXPECT_EQ(check.resume, c.resume);
        EXPECT_EQ(check.prepares, c.prepares);
        if (c.prepares == 0) continue;  // nothing asks the owned cards: no routing
        int loads = 0;
        // The loader succeeds and counts its own calls, so the number the result reports is held
        // against the number of calls really made.
        const rules::RouteResult r = rules::routeRestore(c.state, c.tutorial, c.fromQuest, [&] {
            ++loads;
            return true;
        });
        // Comparing names makes a failed row print readable routes; the std::string on one side
        // makes it a comparison of text.
        EXPECT_EQ(rules::routeName(r.route), std::string(rules::routeName(c.route)));
        EXPECT_EQ(r.loads, c.loads);
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(r.setBattleFromQuest, c.marksQuestBattle);
    }
}

// fromQuest is true here because state 17 loads quest data only then; without it the failing
// loader would not be reached for that state.
TEST(StartRouting, AFailedQuestLoadEndsTheRoutingAsNoResume) {
    for (int state : {1, 5, 8, 10, 17}) {
        int loads = 0;
        const rules::RouteResult r = rules::routeRestore(state, false, true, [&] {
            ++loads;
            return false;
        });
        EXPECT_EQ(r.route, Route::NoResume) << state;
        // One call means the first failure ends the routing, with no second try.
        EXPECT_EQ(loads, 1) << state;
    }
    // Resume states that load nothing cannot fail.
    for (int state : {11, 12, 19})
        EXPECT_NE(rules::routeRestore(state, false, false, [] { return false; }).route, Route::NoResume) << state;
}

TEST(StartReplies, SessionReplyWithAndWithoutAUser) {
    // Longer than the session id limit: of these 200 characters the reply keeps the first 127 at
    // most, which the size check below pins down.
    const std::string longId(200, 's');
    const rules::SessionReply known = rules::readSessionReply(
        ("{\"session_id\":\"" + longId + "\",\"zp159_key\":\"k1\",\"resources\":[\"a.txt\"],"
         "\"user\":{\"code\":\"7\",\"tutee?\":true}}").c_str());
    EXPECT_TRUE(known.hasUser());
    EXPECT_EQ(known.sessionId.size(), 127u);
    EXPECT_EQ(known.key, "k1");
    ASSERT_EQ(known.resources.size(), 1u);
    // A user whose "tutee?" is true is inside the tutorial; the last case of this test has it
    // false and gets kTutorialNone.
    EXPECT_EQ(rules::tutorialModeOf(known), rules::kTutorialRunning);

    // An absent user and a null user mean the same: a valid reply for a device without a player,
    // which leads to registration.
    for (const char* text : {"{\"session_id\":\"x\"}", "{\"session_id\":\"x\",\"user\":null}"}) {
        const rules::SessionReply r = rules::readSessionReply(text);
        EXPECT_TRUE(r.valid) << text;
        EXPECT_FALSE(r.hasUser()) << text;
        EXPECT_EQ(rules::tutorialModeOf(r), rules::kTutorialNewUser) << text;
    }
    EXPECT_EQ(rules::tutorialModeOf(rules::readSessionReply("{\"session_id\":\"x\",\"user\":{\"tutee?\":false,\"id\":3}}")),
              rules::kTutorialNone);
}

// Only an object with a session id is a reply: anything else is a failed
// request, never "a device without a player" (which would register it
// again and drop its resume).
TEST(StartReplies, WhatIsNoSessionReplyAtAll) {
    // The boundary with the test above is narrow: a null user is a valid reply, while false, a
    // list, a text or an empty object in its place is a fault. An empty session_id gets the same
    // fault as a number.
    const struct {
        const char* text;
        const char* fault;
    } rows[] = {
        {"<!DOCTYPE html><html><body>Sign in to the network</body></html>", "not a JSON object"},
        {"[]", "not a JSON object"},
        {"null", "not a JSON object"},
        {"", "not a JSON object"},
        {"{\"session_id\":\"s1\",\"user\":{\"code\":\"7\",\"lev", "not a JSON object"},  // cut
        {"{\"user\":{\"code\":\"7\"}}", "no session_id"},
        {"{\"session_id\":5,\"user\":{\"code\":\"7\"}}", "session_id is no text"},
        {"{\"session_id\":\"\",\"user\":{\"code\":\"7\"}}", "session_id is no text"},
        {"{\"session_id\":\"s1\",\"user\":\"7\"}", "user is not an object"},
        {"{\"session_id\":\"s1\",\"user\":[]}", "user is not an object"},
        {"{\"session_id\":\"s1\",\"user\":false}", "user is not an object"},
        {"{\"session_id\":\"s1\",\"user\":{}}", "user is an empty object"},
    };
    for (const auto& row : rows) {
        const rules::SessionReply r = rules::readSessionReply(row.text);
        EXPECT_FALSE(r.valid) << row.text;
        EXPECT_EQ(r.fault, row.fault) << row.text;
        // This holds even where the user part is well formed, as in the row with session_id 5, so
        // a caller that looks only at hasUser() must check valid first or it would take a failed
        // reply for a new device.
        EXPECT_FALSE(r.hasUser()) << row.text;
    }
}

TEST(StartDownloads, TheTutorialSetAndTheFullFirstBatch) {
    picojson::array names;
    // Of these names only patch_a.txt and patch_b.txt may pass: a parent path, a subfolder, an
    // empty name and the number added below are dropped, which gives the count of 2 expected for
    // both batches.
    for (const char* n : {"patch_a.txt", "../escape.txt", "sub/dir.txt", "", "patch_b.txt"}) names.emplace_back(std::string(n));
    names.emplace_back(3.0);  // not a name

    Queued tutorial;
    rules::queueFirstBatch(rules::kTutorialNewUser, names, tutorial.fn());
    Queued full;
    rules::queueFirstBatch(rules::kTutorialNone, names, full.fn());
    for (const Queued* q : {&tutorial, &full}) {
        EXPECT_EQ(q->of(RESOURCE_TYPE_CHIBI), 8u);
        EXPECT_EQ(q->of(RESOURCE_TYPE_INI), 58u);
        EXPECT_EQ(q->of(GlobalFotter::kResourceType), 6u);
        // Only the plain names the session gave become cache paths.
        EXPECT_EQ(q->of(RESOURCE_TYPE_PATCH), 2u);
        EXPECT_TRUE(q->has(RESOURCE_TYPE_PATCH, "patch_b.txt"));
        // The master database closes the queue in both modes. The cast gives the pair the int type
        // of the recorded entries.
        EXPECT_EQ(q->all.back(), std::make_pair(static_cast<int>(RESOURCE_TYPE_DB), std::string(ResourceManager::kMasterDbName)));
    }
    // A new user and a running tutorial share mode 1, so both get the same kind of first batch.
    EXPECT_EQ(rules::firstBatchMode(rules::kTutorialNewUser), 1);
    EXPECT_EQ(rules::firstBatchMode(rules::kTutorialRunning), 1);
    EXPECT_EQ(rules::firstBatchMode(rules::kTutorialNone), 3);
    // The tutorial's own files, no animation file; the full batch every animation file.
    EXPECT_EQ(tutorial.of(RESOURCE_TYPE_SSP_DATA), 0u);
    EXPECT_TRUE(tutorial.has(RESOURCE_TYPE_SCRIPT, "area_ed_3001.sc"));
    EXPECT_TRUE(tutorial.has(RESOURCE_TYPE_SOUND, "QVSE02_ButtonTap.m4a"));
    for (int id : {2, 13, 12}) EXPECT_TRUE(tutorial.has(RESOURCE_TYPE_SOUND, AppSoundPlayer::BGM_TABLE[id])) << id;
    EXPECT_GT(full.of(RESOURCE_TYPE_SSP_DATA), 300u);
    EXPECT_TRUE(full.has(RESOURCE_TYPE_SSP_DATA, "title_logo_anim.ssd"));
    EXPECT_EQ(full.of(RESOURCE_TYPE_SCRIPT), 0u);
}

TEST(StartDownloads, TheSecondBatchQueuesEveryNamedSound) {
    Queued q;
    rules::queueSecondBatch(q.fn());
    // A set, because only presence matters here, not how often or in what order a sound is queued.
    std::set<std::string> sounds;
    for (const auto& e : q.all)
        if (e.first == RESOURCE_TYPE_SOUND) sounds.insert(e.second);
    // Sound ids start at 1 and include the count itself. An effect id may have an empty name and
    // is skipped; the jingle loop allows no such gap.
    for (int id = 1; id <= AppSoundPlayer::kSeCount; ++id)
        if (*AppSoundPlayer::SE_TABLE[id]) { EXPECT_TRUE(sounds.count(AppSoundPlayer::SE_TABLE[id])) << id; }
    for (int id = 1; id <= AppSoundPlayer::kJingleCount; ++id) EXPECT_TRUE(sounds.count(AppSoundPlayer::JINGLE_TABLE[id]));
    // The empty effect names must not reach the queue as files without a name.
    for (const auto& e : q.all) EXPECT_FALSE(e.second.empty());
}

TEST(StartDownloads, TheInstalledFilesInTheirOrder) {
    Queued q;
    rules::queueInstalls(q.fn());
    EXPECT_EQ(rules::tutorialVoices().size(), 76u);
    EXPECT_EQ(rules::tutorialVoices().front(), "voice_Katia_1006_01.m4a");
    EXPECT_EQ(rules::tutorialVoices().back(), "voice_rarud_1100_01.m4a");
    // The queue begins and ends with voices other than the first and last of tutorialVoices(), so
    // that list is only one run inside the larger order.
    EXPECT_EQ(q.all.front(), std::make_pair(static_cast<int>(RESOURCE_TYPE_VOICE), std::string("voice_rarud_0200_01.m4a")));
    EXPECT_EQ(q.all.back(), std::make_pair(static_cast<int>(RESOURCE_TYPE_VOICE), std::string("voice_rarud_0500_01.m4a")));
    EXPECT_TRUE(q.has(RESOURCE_TYPE_DB, ResourceManager::kMasterDbName));
    // The sum is 116 entries, with the 76 tutorial voices as one term. Repeats count, so adding or
    // removing any installed file means changing its term.
    EXPECT_EQ(q.all.size(), 2u + 3 + 4 + 1 + 2 + 2 + 2 + 1 + 76 + 1 + 5 + 11 + 6);
}

TEST(StartDownloads, AMasterDatabaseThatIsNoDatabaseIsUnusable) {
    testing_support::TempDir dir;
    const std::string path = dir.file("master.ssd");
    EXPECT_FALSE(rules::masterDatabaseUsable(path));  // missing
    // No bytes, a header cut after 13 characters, and a full 4096 bytes with the wrong start:
    // length alone does not make a file usable.
    for (const std::string& bytes : {std::string(), std::string("SQLite format"), std::string(4096, 'x')}) {
        testing_support::writeFile(path, bytes);
        EXPECT_FALSE(rules::masterDatabaseUsable(path)) << bytes.size();
    }
    // The explicit length 16 keeps the zero byte that ends the SQLite header; without it the
    // string would stop at 15 characters. Only zeros follow, so a true result speaks for the
    // header and not for any tables behind it.
    testing_support::writeFile(path, std::string("SQLite format 3\0", 16) + std::string(100, '\0'));
    EXPECT_TRUE(rules::masterDatabaseUsable(path));
}

// The switch is state of the whole process, so the test resets it first, whatever ran before, and
// again at the end for the tests that follow. Only the first take after a reset returns true.
TEST(StartGuards, TheReviewSwitchIsTakenOncePerProcess) {
    rules::resetReviewSwitch();
    EXPECT_FALSE(rules::reviewSwitched());
    EXPECT_TRUE(rules::takeReviewSwitch());
    EXPECT_FALSE(rules::takeReviewSwitch());
    EXPECT_TRUE(rules::reviewSwitched());
    rules::resetReviewSwitch();
}

TEST(StartGuards, TheRegistrationBackOffDoublesToEightSeconds) {
    // The delay is 0.5 s doubled once per earlier attempt: attempt 4 gives 0.5 x 16 = 8, and
    // attempt 5 would give 16 but stays at 8.
    const float expected[] = {0.5f, 1, 2, 4, 8, 8, 8};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(rules::registrationDelay(i), expected[i]) << i;
    // A very high attempt number must still give the cap; 0.5 doubled 1000 times is far beyond
    // what a float can hold.
    EXPECT_FLOAT_EQ(rules::registrationDelay(1000), 8);
}

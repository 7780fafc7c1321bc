// The update context without a Java VM: the review return page as a table,
// the replace-all helper, and the update callback with the shell's answer
// handed to the game thread (posted calls drained on the test thread).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Common/MivetUpdateContext.h"
#include "Common/gameData.h"
#include "support/PostQueue.h"
#include "zephra/base/android/ZPBridges.h"

using mivet::UpdateContext;

namespace {

// The host URL is global state, so each test starts from a known one and puts the old one back.
class UpdateContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::PostQueue::install(); }
    void SetUp() override {
        saved = gameData::Get_HostUrl();
        gameData::Set_HostUrl("http://game.test/");
    }
    void TearDown() override { gameData::Set_HostUrl(saved); }
    std::string saved;
};

// The encoded form that stands for a slash in the return part: "shops", this and "items" become
// "shops/items".
const char* const kSolidus = "%EF%BC%8F";

// The return part comes last and is inserted as given, so a row can also append further parameters
// or characters that are not allowed.
std::string review(const std::string& returnPart) { return "webview://review?x=1&return_url=" + returnPart; }

}  // namespace

TEST_F(UpdateContextTest, TheReviewReturnPageIsOnlyEverAPlainPathBelowTheGameServer) {
    const std::string s = kSolidus;
    // Encoded slashes are turned into "/", one leading slash is dropped, and the rest must be a
    // plain path, or the page falls back to "invitations". Two encoded slashes and "shops" give
    // "//shops", then "/shops". Dots inside a name pass, as in "c.d~e"; the segments "." and ".."
    // don't.
    struct Row {
        std::string url;
        const char* page;  // after "http://game.test/"
    } rows[] = {
        {review(s + "shops" + s + "items"), "shops/items"},
        {review("shops"), "shops"},
        {review("a-b_c.d~e/f1"), "a-b_c.d~e/f1"},
        {review(s + s + "shops"), "/shops"},  // one leading slash goes, the second stays
        {review(""), "invitations"},
        {review(s), "invitations"},
        {"webview://review?x=1", "invitations"},
        // What follows the return part stays in it, and makes it no plain path.
        {review(s + "shops&from=review"), "invitations"},
        {review("shops?tab=1"), "invitations"},
        {review("shops#top"), "invitations"},
        {review(s + ".." + s + "admin"), "invitations"},
        {review("shops/../admin"), "invitations"},
        {review("./shops"), "invitations"},
        {review("%2e%2e/admin"), "invitations"},
        {review("http://elsewhere.test/x"), "invitations"},
        {review("@elsewhere.test"), "invitations"},
        {review("shops\\items"), "invitations"},
        {review("sh ops"), "invitations"},
        {review("%ef%bc%8fshops"), "invitations"},  // only the exact encoding is a slash
    };
    UpdateContext* u = UpdateContext::getInstance();
    for (const Row& r : rows) {
        // The context is a singleton and many rows in a row expect the same page. Without this
        // reset, a call that set nothing would pass on the previous row's value.
        u->reviewReturnUrl = "unset";
        u->prepareReview(r.url);
        EXPECT_EQ(u->reviewReturnUrl, std::string("http://game.test/") + r.page) << r.url;
    }

    // The base URL is taken when the page is set.
    u->prepareReview(review("shops"));
    // The stored page keeps the old host, while makeReviewReturnURL reads the host at the time of
    // its call.
    gameData::Set_HostUrl("http://review.test/");
    EXPECT_EQ(u->reviewReturnUrl, "http://game.test/shops");
    EXPECT_EQ(UpdateContext::makeReviewReturnURL("invitations"), "http://review.test/invitations");
}

TEST_F(UpdateContextTest, ReplaceAllNeverSearchesWhatItPutIn) {
    // Replacing "a" by "aa" in "aa" gives "aaaa"; searching the inserted text again would find a
    // new "a" each time and not end. An empty pattern leaves the text as it is, and a null
    // replacement deletes the match whatever its length says.
    struct Row {
        const char* text;
        const char* pattern;
        unsigned patternLength;
        const char* replacement;
        unsigned replacementLength;
        const char* result;
    } rows[] = {
        {"aXbXc", "X", 1, "--", 2, "a--b--c"},
        {"aa", "a", 1, "aa", 2, "aaaa"},
        {"%EF%BC%8Fa%EF%BC%8F", "%EF%BC%8F", 9, "/", 1, "/a/"},
        {"abcabc", "abX", 2, "Z", 1, "ZcZc"},  // the lengths count, not the texts
        {"abc", "b", 1, "XYZ", 1, "aXc"},
        {"abc", "b", 1, nullptr, 3, "ac"},
        {"abc", "", 0, "X", 1, "abc"},
        {"abc", nullptr, 0, "X", 1, "abc"},
        {"", "a", 1, "b", 1, ""},
    };
    // A null pattern is printed as "(null)", because streaming a null char pointer is undefined.
    for (const Row& r : rows)
        EXPECT_EQ(UpdateContext::stringReplaceAll(r.text, r.pattern, r.patternLength, r.replacement, r.replacementLength),
                  r.result)
            << r.text << " / " << (r.pattern ? r.pattern : "(null)");
}

namespace {
// The starting values differ from what the test expects, so a callback that didn't run can't look
// like one that did.
struct Seen {
    void* context = nullptr;
    int result = -1;
    std::thread::id thread;
    int calls = 0;
} g_seen;
void onUpdate(void* context, int result) {
    g_seen.context = context;
    g_seen.result = result;
    g_seen.thread = std::this_thread::get_id();
    ++g_seen.calls;
}
}  // namespace

TEST_F(UpdateContextTest, TheShellsUpdateAnswerReachesTheCallbackOnTheGameThread) {
    UpdateContext* u = UpdateContext::getInstance();
    // Only the address of marker matters: it must come back unchanged as the callback's context.
    int marker = 0;
    u->startUpdate(&marker, &onUpdate);
    EXPECT_EQ(u->context, &marker);
    EXPECT_EQ(u->callback, &onUpdate);
    std::thread shell([] { zephraBase::Bridge::deliverCheckUpdate(5); });
    shell.join();
    // The shell's thread has ended and the callback hasn't run, so the answer was posted rather
    // than delivered there. The drain then runs exactly that one call.
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(testing_support::PostQueue::drain(), 1);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.context, &marker);
    EXPECT_EQ(g_seen.result, 5);
    EXPECT_EQ(g_seen.thread, std::this_thread::get_id());

    // With no callback set, an answer must be dropped without a crash, and the count stays at 1.
    u->callback = nullptr;
    UpdateContext::callbackForCheckUpdate(6);
    testing_support::PostQueue::drain();
    EXPECT_EQ(g_seen.calls, 1);
}

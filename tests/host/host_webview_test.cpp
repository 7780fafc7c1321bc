// The device program plays the web page scene's two touch scripts in real
// time against the local server: from the arena hub's footer through every
// group of page commands to the quest map, and a new player's tutorial page
// with both tutorial downloads and its Next button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Startup.h"
#include "support/TestSupport.h"

namespace {

using HostRun = testing_support::ProgramRun;

// Runs the host with the game and the resources both served by one local server, so its request
// log holds the whole traffic of the run. The 30000 frames are the upper bound of a run; each test
// passes its own condition for ending sooner.
HostRun host(const testing_support::TempDir& tmp, const devserver::Server& server, const char* script,
             const std::vector<std::string>& args) {
    std::vector<std::string> all = {MIVET_HOST_BIN,   "--data",     tmp.file("device"),
                                    "--assets",       std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
                                    "--game-url",     server.baseUrl(), "--resource-url", server.baseUrl(),
                                    "--touches",      std::string(MIVET_FIXTURES_DIR) + "/touches/" + script,
                                    "--screenshots",  tmp.file("screens"), "--frames", "30000", "--realtime"};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::runProgram(all, tmp.file("host.log"));
}

// Requests for the path (without the query) and their statuses, in order.
std::vector<int> statuses(const devserver::Server& server, const std::string& path) {
    // A path that was never asked for gives an empty list. Comparing the result with {200}
    // therefore checks three things at once: the request was made, it was made once, and it
    // succeeded.
    std::vector<int> out;
    for (const devserver::Request& r : server.requests())
        if (r.path == path) out.push_back(r.replyStatus);
    return out;
}

// A plain substring search over the whole output: it tells that a line was printed, not when or
// how often. Checks of order search for positions themselves.
bool said(const HostRun& r, const std::string& line) { return r.output.find(line) != std::string::npos; }

// Only the named pictures have to exist. Others in the directory, such as those the host takes of
// each scene, do not fail the check.
void expectShots(const testing_support::TempDir& tmp, const std::vector<std::string>& names) {
    const std::vector<std::string> shots = testing_support::listDir(tmp.file("screens"));
    for (const std::string& n : names)
        EXPECT_NE(std::find(shots.begin(), shots.end(), n + ".png"), shots.end()) << n;
}

}  // namespace

TEST(HostWebView, TheFooterPageRunsEveryGroupOfCommandsAndLeavesForTheQuestMap) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    // The fault is used up by one request: the first answer for the flaky page is 500 and the next
    // one is the normal page with 200. That gives the script a failure to retry, and the log
    // should then read {500, 200}.
    devserver::Fault once;
    once.status = 500;
    once.times = 1;
    server.fault("/webview/flaky", once);
    ASSERT_TRUE(server.start());
    // The world's routes and the fault are in place before the server starts, and the server
    // before the host, which needs its base URL on the command line.
    HostRun r = host(tmp, server, "webview_footer.touches",
                     {"--until-scene", "mivet.SceneQuest"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(said(r, "reached mivet::SceneQuest")) << r.output;
    EXPECT_TRUE(said(r, "touch section 5 starts on SceneWebView")) << r.output;  // the review's new page

    // The pages, each asked for once; the flaky one twice (the retry).
    for (const char* page : {"/gachas", "/webview/list", "/webview/card", "/webview/clipboard", "/webview/notice",
                             "/webview/sounds", "/webview/edge", "/webview/check", "/webview/after_check",
                             "/webview/story", "/webview/after_story", "/webview/pictures", "/webview/review",
                             "/invitations", "/webview/browser", "/webview/foreign", "/webview/leave"})
        EXPECT_EQ(statuses(server, page), std::vector<int>{200}) << page;
    EXPECT_EQ(statuses(server, "/webview/flaky"), (std::vector<int>{500, 200}));
    // The missing banner is a picture inside a page, so its 404 must not stop the script. The
    // pages after it are still expected above with 200.
    EXPECT_EQ(statuses(server, "/webview/banner_missing.png"), std::vector<int>{404});
    EXPECT_EQ(statuses(server, "/invitations/add_invitation_review_record"), std::vector<int>{200});
    // A lower bound, because the number of refreshes during a real-time run is not fixed by the
    // script.
    EXPECT_GE(statuses(server, "/users/home.json").size(), 1u);  // the header's refresh
    EXPECT_EQ(statuses(server, "/resources/script/story_opening.sc"), std::vector<int>{200});

    // What the page and the shell were told.
    for (const char* line : {"executeJsInWebView(\"rw.changeSelectBox(1)\", 1)",
                             "executeJsInWebView(\"rw.setSendFinish(false)\", 1)",
                             "setStringToClipboard(\"邀請碼\nMV-7Q2K-91\")",
                             "setRectWebView(0, -88, 640, 1136, 1)", "setRectWebView(0, 86, 640, 780, 1)",
                             "reloadWebView(1)", "execReview(",
                             "execUrlScheme(\"https://example.com/news?id=7\")"})
        EXPECT_TRUE(said(r, line)) << line;
    // The foreign page's calls changed nothing.
    EXPECT_FALSE(said(r, "setStringToClipboard(\"foreign\")"));
    // The review's return page replaced the page: the first view went before the second came.
    const size_t removed = r.output.find("removeWebView(1)", r.output.find("execReview("));
    // Both searches start at the execReview( call, since views were added before it as well.
    // Searching from the beginning of the output would find the very first addWebView and compare
    // the wrong pair.
    const size_t added = r.output.find("addWebView", r.output.find("execReview("));
    EXPECT_LT(removed, added);
    expectShots(tmp, {"wv_gacha_page", "wv_list", "wv_card_detail", "wv_clipboard", "wv_header_notice", "wv_loading",
                      "wv_edge", "wv_edge_end", "wv_resource_check", "wv_story", "wv_after_story", "wv_pictures",
                      "wv_retry_popup", "wv_retried", "wv_review_return", "wv_foreign"});
    server.stop();
}

TEST(HostWebView, ANewPlayersTutorialPagePlaysBothDownloadsAndShowsItsNextButton) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    // The scenario is chosen before the server starts, so the host's first request already meets a
    // new player.
    ASSERT_TRUE(devserver::startup::setScenario(world, devserver::startup::kNewPlayer));
    ASSERT_TRUE(server.start());
    HostRun r = host(tmp, server, "webview_new_player.touches",
                     {"--until-scene", "SceneWebView", "--until-frames", "1800"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(statuses(server, "/tutorials/start_page"), std::vector<int>{200});
    EXPECT_EQ(statuses(server, "/tutorials/conversation"), std::vector<int>{200});
    // After the conversation: the animation files and sounds, then the animation textures.
    size_t conversation = 0, lastData = 0, firstImage = 0;
    // One copy of the log is taken, so all the indices below refer to the same list.
    const std::vector<devserver::Request> requests = server.requests();
    // Finds three positions in the log: the conversation, the last data file after it and the
    // first image after it. Index 0 doubles as "not seen yet", which works because the start page
    // is asked for before the conversation. With the conversation at 12, data at 13 to 20 and
    // images from 21, the checks below compare 20 > 12 and 21 > 20.
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::string& p = requests[i].path;
        if (p == "/tutorials/conversation") conversation = i;
        // The 20 is the length of the prefix "/resources/ssp/data/", and the 21 below that of
        // "/resources/ssp/image/". Each must change together with its string, or the comparison
        // can no longer match.
        if (conversation && p.compare(0, 20, "/resources/ssp/data/") == 0) lastData = i;
        if (conversation && !firstImage && p.compare(0, 21, "/resources/ssp/image/") == 0) firstImage = i;
    }
    EXPECT_GT(lastData, conversation);
    // The last data file coming before the first image means that the two downloads do not
    // overlap: no data request follows once images have begun.
    EXPECT_GT(firstImage, lastData);
    EXPECT_TRUE(said(r, "executeJsInWebView(\"edgeEx._fromServerAction('play');\", 1)"));
    const size_t next = r.output.find("executeJsInWebView(\"edgeEx._showObject('Stage_btn_Next');\", 1)");
    EXPECT_NE(next, std::string::npos) << r.output;
    // The pictures come from the script, one at the start, one during the first download and one
    // with the Next button, so they also show that the script got that far.
    expectShots(tmp, {"wv_tutorial_start", "wv_tutorial_download_1", "wv_tutorial_next"});
    server.stop();
}

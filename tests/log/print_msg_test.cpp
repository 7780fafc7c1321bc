// The diagnostic log: each level's line in "DebugLog.txt", its message box
// and its post; account flags; cut lengths; masked secrets; no post from
// inside a post; lines from several threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "engine/MessageBox.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using testing_support::TempDir;

namespace {

// Sends lines through the log and checks the three places they can end up: a real file in a
// temporary folder, a recorder of message boxes, and a sender that stores posts instead of using
// the network. The sender, the secrets, the account flag and the open log file are shared by the
// whole process, so the fixture resets them around each test. The log keeps its file open between
// lines; a test that deletes or moves the file therefore also closes it, and the next line opens a
// new one.
struct Post {
    std::string path;
    std::string error;  // the "error" member of the body
};

class PrintMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders must exist before the first line is logged, since the log file goes into
        // Documents under this root.
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(tmp.file("files").c_str()));
        logPath = tmp.file("files/Documents/DebugLog.txt");
        PrintMsg::closeLogFile();
        PrintMsg::clearSecrets();
        iAccType = 0;
        kite::MessageBoxRecorder::getInstance()->clear();
        // Runs inside the logging call, on the thread that logs. onPost is called with the lock
        // still held and the mutex is not recursive, so a hook must not lead to a second post on
        // the same thread.
        PrintMsg::setSender([this](const char* path, const std::string& body) {
            std::lock_guard<std::mutex> lock(mutex);
            posts.push_back(Post{path, JSON::getString(JSON::JSONParse(body.c_str()), "error")});
            rawBodies.push_back(body);
            if (onPost) onPost();
        });
    }
    void TearDown() override {
        // The sender holds a pointer to this fixture, so it is removed before the fixture is
        // destroyed.
        PrintMsg::setSender(nullptr);
        PrintMsg::closeLogFile();
        PrintMsg::clearSecrets();
        iAccType = 0;
    }
    std::vector<kite::MessageBoxRecord> boxes() { return kite::MessageBoxRecorder::getInstance()->records(); }
    std::string logText() { return testing_support::readFile(logPath); }

    // " [d-m h:mi]" for now, as the log writes it.
    static std::string stampNow() {
        // Months count from 0 in tm, hence the 1 added below. Nothing is padded: 9:07 on 5 March
        // gives " [5-3 9:7]".
        time_t now = time(nullptr);
        struct tm lt;
        localtime_r(&now, &lt);
        return " [" + std::to_string(lt.tm_mday) + "-" + std::to_string(lt.tm_mon + 1) + " " +
               std::to_string(lt.tm_hour) + ":" + std::to_string(lt.tm_min) + "]";
    }

    TempDir tmp;
    std::string logPath;
    // Guards the two lists below against posts from several threads.
    std::mutex mutex;
    std::vector<Post> posts;
    // The bodies as sent, with their JSON escapes; posts holds the decoded text.
    std::vector<std::string> rawBodies;
    std::function<void()> onPost;
};

TEST_F(PrintMsgTest, EachLevelToFileBoxAndPost) {
    struct Row {
        int level;
        const char* line;   // without the time stamp
        const char* title;  // "" for no box
        bool posted;        // with acc_type 0
        const char* ending; // after the stamp in the file
    };
    // Levels 0 and 9 stand for any level without a name: no prefix, a box titled "Msg", and a line
    // break of their own ahead of the one the file adds.
    const Row rows[] = {
        {1, "[FATAL] [jni/../../Classes/Http/HttpConnection.cpp line 42] lost 7", "FATAL", true, "\r\n"},
        {2, "[ERROR] [jni/../../Classes/Http/HttpConnection.cpp line 42] lost 7", "ERROR", true, "\r\n"},
        {3, "[WARN] [jni/../../Classes/Http/HttpConnection.cpp line 42] lost 7", "", false, "\r\n"},
        {4, "[LOG] lost 7", "", false, "\r\n"},
        {0, "lost 7", "Msg", false, "\r\n\r\n"},
        {9, "lost 7", "Msg", false, "\r\n\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        kite::MessageBoxRecorder::getInstance()->clear();
        posts.clear();
        // Closing before the delete makes the next line start a new file; a handle left open would
        // go on writing to the deleted one.
        PrintMsg::closeLogFile();
        unlink(logPath.c_str());
        // The minute can change during the call, so the stamp is taken on both sides and either
        // one is accepted.
        std::string before = stampNow();
        Print_Msg(r.level, "jni/../../Classes/Http/HttpConnection.cpp", 42, "lost %d", 7);
        std::string after = stampNow();
        std::string file = logText();
        std::string a = r.line + before + r.ending, b = r.line + after + r.ending;
        EXPECT_TRUE(file == a || file == b) << file;
        // Drops only the break added for the file. At levels 0 and 9 one "\r\n" remains, and the
        // box text has it too.
        std::string line = file.substr(0, file.size() - 2);  // what Print_Msg built
        auto shown = boxes();
        if (*r.title) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, r.title);
            EXPECT_EQ(shown[0].text, line);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        ASSERT_EQ(posts.size(), r.posted ? 1u : 0u);
        if (r.posted) {
            EXPECT_EQ(posts[0].path, "errors");
            EXPECT_EQ(posts[0].error, line);
        }
    }
}

TEST_F(PrintMsgTest, AccountFlagPostsEveryLineAndTheFileIsOnlyAppended) {
    testing_support::writeFile(logPath, "earlier run\r\n");
    // Flags 1 and 3 post lines of levels that stay local under flag 0, while flag 2 does not. The
    // file gets the line in every case.
    iAccType = 1;
    Print_Msg(4, "f.cpp", 1, "%s", "tick");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].error.substr(0, 11), "[LOG] tick ");
    iAccType = 2;
    Print_Msg(4, "f.cpp", 1, "%s", "tock");
    EXPECT_EQ(posts.size(), 1u);
    iAccType = 3;
    Print_Msg(3, "f.cpp", 1, "%s", "warn");
    EXPECT_EQ(posts.size(), 2u);
    std::string file = logText();
    // A search limited to position 0 is a test for the beginning: the earlier text is still there
    // and the new line follows it.
    EXPECT_EQ(file.rfind("earlier run\r\n[LOG] tick [", 0), 0u) << file;
    EXPECT_NE(file.find("\r\n[LOG] tock ["), std::string::npos);
    EXPECT_NE(file.find("\r\n[WARN] [f.cpp line 1] warn ["), std::string::npos);
    // The body is the line as one escaped JSON string.
    Print_Msg(2, "f.cpp", 1, "quote \" and \\ and %s", "代碼");
    ASSERT_EQ(posts.size(), 3u);
    // The third post, still under flag 3. Quotes and backslashes are escaped while the UTF-8 text
    // goes out unchanged, and decoding it below gives back the original.
    EXPECT_EQ(rawBodies[2].rfind("{\"error\":\"[ERROR] [f.cpp line 1] quote \\\" and \\\\ and 代碼 [", 0), 0u);
    EXPECT_EQ(posts[2].error.rfind("[ERROR] [f.cpp line 1] quote \" and \\ and 代碼 [", 0), 0u);
}

TEST_F(PrintMsgTest, LongMessagesAreCutAndTheStampOnlyKeptWhenItFits) {
    // A message past 5,119 characters is cut there; a level-4 line still
    // carries its stamp.
    std::string big(6000, 'm');
    Print_Msg(4, "f.cpp", 1, "%s", big.c_str());
    std::string file = logText();
    // 6 characters of prefix and 5,119 of message make 5,125, which leaves room for the stamp
    // below the limit of 5,247.
    EXPECT_EQ(file.rfind("[LOG] " + std::string(5119, 'm') + " [", 0), 0u);
    EXPECT_EQ(file.find(std::string(5120, 'm')), std::string::npos);
    // With a long source path the line passes 5,247 characters and loses it.
    unlink(logPath.c_str());
    PrintMsg::closeLogFile();
    std::string path(200, 'p');
    // The prefix takes 9 + 200 + 9 = 218 characters, so with 5,119 of message the line would be
    // 5,337 long. It is cut to 5,247, which removes the end of the message and leaves no room for
    // the stamp.
    Print_Msg(1, path.c_str(), 1, "%s", big.c_str());
    file = logText();
    // The two extra bytes are the line break, which the file gets and the post does not.
    ASSERT_EQ(file.size(), 5247u + 2);
    EXPECT_EQ(file.substr(5247), "\r\n");
    EXPECT_EQ(file.substr(5240, 7), "mmmmmmm");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].error.size(), 5247u);
    // A cut never splits a UTF-8 character.
    unlink(logPath.c_str());
    PrintMsg::closeLogFile();
    std::string wide;
    for (int i = 0; i < 2000; ++i) wide += "代";  // 3 bytes each
    Print_Msg(4, "f.cpp", 1, "%s", wide.c_str());
    file = logText();
    size_t stamp = file.find(" [");
    ASSERT_NE(stamp, std::string::npos);
    EXPECT_EQ((stamp - 6) % 3, 0u);
    // 5,119 bytes hold 1,706 whole characters of 3 bytes, or 5,118; the odd byte is dropped. The 6
    // is the length of "[LOG] ".
    EXPECT_EQ(stamp - 6, 5118u);
}

TEST_F(PrintMsgTest, SecretsNeverReachFileBoxOrPost) {
    PrintMsg::setSecret("session_id", "SESSION-0123456789");
    PrintMsg::setSecret("uuid", "DEVICE-KEY-42");
    // Level 2 is used because it reaches file, box and post in one call.
    Print_Msg(2, "f.cpp", 1, "headers X-Session=%s uuid=%s again %s", "SESSION-0123456789", "DEVICE-KEY-42",
              "SESSION-0123456789");
    std::string file = logText();
    EXPECT_EQ(file.find("SESSION-0123456789"), std::string::npos);
    EXPECT_EQ(file.find("DEVICE-KEY-42"), std::string::npos);
    EXPECT_NE(file.find("X-Session=*** uuid=*** again ***"), std::string::npos);
    ASSERT_EQ(boxes().size(), 1u);
    // Searches for the first part alone, so a half-masked id would fail as well.
    EXPECT_EQ(boxes()[0].text.find("SESSION"), std::string::npos);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(rawBodies[0].find("SESSION-0123456789"), std::string::npos);
    EXPECT_EQ(rawBodies[0].find("DEVICE-KEY-42"), std::string::npos);

    // A new session id replaces the old one; a secret near the cut is masked
    // before the cut can leave part of it.
    PrintMsg::setSecret("session_id", "SESSION-NEW");
    // Direct writes are masked too. The old id now passes in clear, because setting a secret under
    // the same name replaces its value.
    Write_Msg("%s %s\r\n", "SESSION-NEW", "SESSION-0123456789");
    // 5,110 characters plus the 11 of the id make 5,121, so cutting first would leave "SESSION-N"
    // in the file. Masked first, the message is 5,113 long and is not cut at all.
    std::string pad(5110, 'x');
    Print_Msg(4, "f.cpp", 1, "%sSESSION-NEW", pad.c_str());
    file = logText();
    EXPECT_NE(file.find("*** SESSION-0123456789\r\n"), std::string::npos);
    EXPECT_EQ(file.find("SESSION-N"), std::string::npos);
    PrintMsg::setSecret("session_id", "");
    Print_Msg(4, "f.cpp", 1, "%s", "SESSION-NEW");
    EXPECT_NE(logText().find("[LOG] SESSION-NEW ["), std::string::npos);
}

TEST_F(PrintMsgTest, AFailedPostThatLogsIsNotPostedAgain) {
    int depth = 0;
    // Plays a client whose post fails and which logs that failure from inside the send. Without a
    // guard in the log, each failed post would cause another.
    onPost = [&] {
        ++depth;
        // The client reports its own failure through the log.
        Print_Msg(2, "HttpConnection.cpp", 9, "errors post failed: %d", 500);
        --depth;
    };
    Print_Msg(1, "f.cpp", 1, "%s", "first");
    // The hook refers to a local variable and would log again on the next post, so it is removed
    // first.
    onPost = nullptr;
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].error.rfind("[FATAL] [f.cpp line 1] first", 0), 0u);
    EXPECT_NE(logText().find("[ERROR] [HttpConnection.cpp line 9] errors post failed: 500"), std::string::npos);
    // The inner line is kept out of the post only; it still has its box and its place in the file.
    EXPECT_EQ(boxes().size(), 2u);
    // Posting works again afterwards.
    Print_Msg(2, "f.cpp", 2, "%s", "second");
    EXPECT_EQ(posts.size(), 2u);
}

TEST_F(PrintMsgTest, OutsideTextIsAnArgumentAndAMissingFolderLosesOnlyTheFile) {
    // The percent signs arrive as an argument and must come out as plain text, never read as a
    // format.
    Print_Msg(4, "f.cpp", 1, "%s", "100% %n %s %x");
    EXPECT_NE(logText().find("[LOG] 100% %n %s %x ["), std::string::npos);
    // Level 4 does not print the source position, so a null file name is accepted here.
    Print_Msg(4, nullptr, 1, "%s", "no file");

    // With the file still open, writes would follow the renamed folder and the loss would not
    // show.
    PrintMsg::closeLogFile();
    ASSERT_EQ(rename(tmp.file("files/Documents").c_str(), tmp.file("gone").c_str()), 0);
    Print_Msg(1, "f.cpp", 1, "%s", "still shown");
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(posts.size(), 1u);
    // Write_Msg reports the failure to its caller, while Print_Msg above still showed its box and
    // sent its post.
    EXPECT_FALSE(Write_Msg("%s", "lost"));
    EXPECT_FALSE(testing_support::exists(logPath));
    // Once the folder is back the next line opens the file again.
    ASSERT_EQ(rename(tmp.file("gone").c_str(), tmp.file("files/Documents").c_str()), 0);
    EXPECT_TRUE(Write_Msg("%s\r\n", "back"));
    EXPECT_NE(logText().find("back\r\n"), std::string::npos);
}

TEST_F(PrintMsgTest, LinesFromSeveralThreadsStayWhole) {
    // Level 4 under flag 0 makes neither box nor post, so the threads compete for the file alone.
    const int kThreads = 6, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) Print_Msg(4, "t.cpp", t, "thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
        });
    // The file is read only after every writer has finished.
    for (auto& th : threads) th.join();
    // Every line whole: its own thread's letters, its stamp, its line break.
    std::string file = logText();
    size_t count = 0;
    for (size_t at = 0; at < file.size();) {
        size_t end = file.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string line = file.substr(at, end - at);
        at = end + 2;
        int t = -1, i = -1, used = 0;
        // %n stores how many characters were read and is not counted in the result, hence 2. The
        // space before it skips the gap, so used points at the first of the 100 letters.
        ASSERT_EQ(std::sscanf(line.c_str(), "[LOG] thread %d line %d %n", &t, &i, &used), 2) << line;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(line.substr(used, 100), std::string(100, static_cast<char>('a' + t)));
        EXPECT_EQ(line.substr(used + 100, 2), " [");
        EXPECT_EQ(line.back(), ']');
        ++count;
    }
    EXPECT_EQ(count, static_cast<size_t>(kThreads * kLines));
    // As many line feeds as lines, 900 each: no break is lost, doubled or placed inside another
    // thread's line.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), kThreads * kLines);
}

}  // namespace

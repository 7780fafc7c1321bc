// The game-thread check: recorded by the director's start, silent on the
// game thread and before any record, fatal from another thread at each
// checked entry (client, scene changes, sound player, download layer).
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "support/TestSupport.h"
#include "zephra/base/scene/ZPScene.h"
#include "zephra/base/threading/ZPGameThread.h"

using zephraBase::Threading::GameThread;

namespace {

bool onOtherThread(const std::function<bool()>& fn) {
    bool result = false;
    std::thread([&] { result = fn(); }).join();
    return result;
}

class Empty : public zephraBase::ZPScene<Empty> {};

}  // namespace

TEST(GameThread, TheDirectorsStartRecordsItAndOnlyItPasses) {
    GameThread::forget();
    EXPECT_TRUE(onOtherThread([] { return GameThread::isCurrent(); }));  // nothing recorded: no check

    testing_support::resetEngine();
    GameThread::forget();
    zephraBase::runFirstScene(zephraBase::ZPScene<Empty>::scene());
    EXPECT_TRUE(GameThread::isRecorded());
    EXPECT_TRUE(GameThread::isCurrent());
    EXPECT_FALSE(onOtherThread([] { return GameThread::isCurrent(); }));
    testing_support::resetEngine();
}

TEST(GameThreadDeathTest, EveryCheckedEntryEndsTheProcessOffTheGameThread) {
#if !MIVET_THREAD_CHECKS
    GTEST_SKIP() << "built without MIVET_THREAD_CHECKS";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Entry {
        const char* name;
        std::function<void()> call;
    };
    const Entry entries[] = {
        {"HttpConnection::cancel", [] { HttpConnection::cancel(); }},
        {"HttpConnection::connect",
         [] {
             HttpConnection::connect(nullptr, zephraBase::Net::WebRequest::kGET, "http://127.0.0.1:9/", nullptr,
                                     nullptr, nullptr, HttpResultKind_Text, false, false, false, -1);
         }},
        {"the direct replace", [] { zephraBase::replaceSceneDirect(&zephraBase::ZPScene<Empty>::scene); }},
        {"AppSoundPlayer::playSE", [] { AppSoundPlayer::playSE("x.m4a"); }},
        {"ResourcesDownloadLayer::Add_QueueRequest",
         [] {
             ResourcesDownloadLayer layer;
             layer.Add_QueueRequest(1, "card_1.png");
         }},
    };
    for (const Entry& e : entries) {
        EXPECT_DEATH(
            {
                GameThread::record();
                std::thread(e.call).join();
            },
            "called off the game thread")
            << e.name;
    }
}

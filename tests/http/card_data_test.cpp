// The owned cards request: GET "user_cards", then the owner's callback.
#include <gtest/gtest.h>

#include <atomic>

#include "Common/AppDatabase.h"
#include "Common/gameData.h"
#include "HttpTestKit.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/TestSupport.h"

using namespace httptest;

namespace {

class Owner : public kite::Node {
public:
    void done() { ++calls; }
    void other() { ++others; }
    int calls = 0, others = 0;
};

const char* kReply =
    "{\"user_fairies\":[{\"id\":501,\"fairy_id\":1,\"level\":3},{\"id\":502,\"fairy_id\":2,\"level\":9}],"
    "\"decks\":[{\"sort_order\":0,\"main\":true,\"deck_user_fairies\":[{\"user_fairy_id\":501,\"position\":1}]}]}";

class CardDataTest : public ClientTest {};

}  // namespace

TEST_F(CardDataTest, RefillsTheOwnedCardsThenCallsTheLatestOwnerOnce) {
    std::atomic<int> hits{0};  // counted on the server's thread
    server.route("GET", "/user_cards", [&hits](const devserver::Request&) {
        ++hits;
        return devserver::Reply::json(200, kReply);
    });
    auto* first = new Owner();
    auto* second = new Owner();
    ASSERT_TRUE(AppDatabase::Get_HttpCardData(first, callfunc_selector(Owner::other)));
    // A second request before the reply replaces the waiting owner.
    ASSERT_TRUE(AppDatabase::Get_HttpCardData(second, callfunc_selector(Owner::done)));
    // Both replies delivered: every slot free again.
    auto idle = [] {
        for (int i = 0; i < HttpConnection::kSlotCount; ++i)
            if (HttpConnectionTestPeer::slot(i).busy) return false;
        return true;
    };
    ASSERT_TRUE(stepUntil([&] { return second->calls == 1 && hits == 2 && idle(); }));
    EXPECT_EQ(first->others, 0);
    EXPECT_EQ(second->calls, 1);
    const auto& owned = gameData::getInstance()->ownedCards;
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].userFairyId, 501);
    EXPECT_EQ(owned[1].level, 9);
    EXPECT_EQ(gameData::getInstance()->userDeck.slot(0, 1).userFairyId, 501);
    first->release();
    second->release();
}

// The receiver keeps its owner scene only while the request is on its way:
// a request cancelled with the scene, or dropped by the error dialog's
// Cancel, lets it go by the next frame.
TEST_F(CardDataTest, TheOwnerIsReleasedWhenItsRequestIsCancelledOrDropped) {
    gate.reset();
    server.route("GET", "/user_cards", [this](const devserver::Request&) {
        gate.wait();
        return devserver::Reply::json(200, kReply);
    });
    auto* owner = new Owner();
    ASSERT_TRUE(AppDatabase::Get_HttpCardData(owner, callfunc_selector(Owner::done)));
    EXPECT_GT(owner->referenceCount(), 1u);
    step();
    EXPECT_GT(owner->referenceCount(), 1u);  // still in flight
    HttpConnection::cancel();
    step();
    EXPECT_EQ(owner->referenceCount(), 1u);
    gate.open();
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(owner->calls, 0);

    server.route("GET", "/user_cards", [](const devserver::Request&) { return devserver::Reply::json(500, "{}"); });
    ASSERT_TRUE(AppDatabase::Get_HttpCardData(owner, callfunc_selector(Owner::done)));
    ASSERT_TRUE(waitDialog());
    EXPECT_GT(owner->referenceCount(), 1u);  // the dialog may still send it again
    HttpConnectionTestPeer::clickCancel(nullptr);
    ASSERT_TRUE(stepUntil([&] { return owner->referenceCount() == 1u; }));
    EXPECT_EQ(owner->calls, 0);
    owner->release();
}

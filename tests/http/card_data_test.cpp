// The owned cards request: GET "user_cards", then the owner's callback.
#include <gtest/gtest.h>

#include <atomic>

#include "Common/AppDatabase.h"
#include "Common/gameData.h"
#include "HttpTestKit.h"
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
            if (HttpConnection::slot(i).busy) return false;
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

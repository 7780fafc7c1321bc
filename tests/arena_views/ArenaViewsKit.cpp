/*
 * Copies the hub's pictures into a test cache, answers the hub's request with the reply a test
 * supplies, and runs the hub scene until its top view is up. SetUp() has to run before open(),
 * which adds its route to the server prepared there. open() stores the hub, and the node lookups
 * start from that pointer and give null when the hub or a node on the way is absent. The pointer
 * doesn't own the scene, so closeHub() and TearDown() clear it before the engine or the base class
 * cleans up.
 */
#include "ArenaViewsKit.h"

#include <functional>

#include "Widgets/SpriteButton.h"
#include "engine/kite.h"

using mivet::SceneBattleArena;

namespace arena_views {

namespace {

// Three cards, deck 1 the offensive one with a leader on each line.
const char* const kUserCards = R"({
  "user_fairies": [
    {"id": 5001, "fairy_id": 107, "mivet_id": 7, "level": 12, "rarity": 3, "hp": 1500, "attack": 950,
     "limit_break_count": 1, "max_limit_break_count": 4},
    {"id": 5002, "fairy_id": 106, "mivet_id": 6, "level": 30, "rarity": 7, "hp": 3000, "attack": 2200,
     "limit_break_count": 2, "max_limit_break_count": 4},
    {"id": 5003, "fairy_id": 103, "mivet_id": 3, "level": 20, "rarity": 4, "hp": 1800, "attack": 1200,
     "limit_break_count": 0, "max_limit_break_count": 4}
  ],
  "decks": [
    {"sort_order": 0, "main": true, "offensive": false, "defensive": true,
     "deck_user_fairies": [{"position": 1, "user_fairy_id": 5001}]},
    {"sort_order": 1, "main": false, "offensive": true, "defensive": false,
     "deck_user_fairies": [{"position": 1, "user_fairy_id": 5001}, {"position": 4, "user_fairy_id": 5002},
                           {"position": 7, "user_fairy_id": 5003}]}
  ]
})";

}  // namespace

void ArenaViewsTest::SetUp() {
    KitTest::SetUp();
    // The hub's layouts and pictures, flat in the cache as the start-up's
    // downloads leave them (cards, items and gifts come from the server).
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        for (const std::string& name : testing_support::listDir(dir)) {
            const std::string path = dir + "/" + name;
            if (testing_support::isDirectory(path)) {
                // Folders with these names are skipped at any depth. Everything else lands in the
                // cache under its bare file name, so two files of the same name in different
                // folders would overwrite each other.
                if (name != "card" && name != "gift" && name != "item") walk(path);
            } else {
                testing_support::writeFile(cache + "/" + name, testing_support::readFile(path));
            }
        }
    };
    walk(kit_test::fixtures("arena/resources"));
    serve();
    server->route("GET", "/user_cards", [](const devserver::Request&) {
        return devserver::Reply::json(200, kUserCards);
    });
}

void ArenaViewsTest::TearDown() {
    hub = nullptr;
    KitTest::TearDown();
}

SceneBattleArena* ArenaViewsTest::open(const picojson::object& reply) {
    // The handler below keeps its own copy of this text, because it can be called after open() has
    // returned and the caller's reply is gone.
    const std::string body = picojson::value(reply).serialize();
    server->route("GET", "/battle_arena",
                  [body](const devserver::Request&) { return devserver::Reply::json(200, body); });
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneBattleArena>::scene();
    kite::Director::getInstance()->runWithScene(holder);
    testing_support::frames(1);
    hub = static_cast<SceneBattleArena*>(holder->getLayer());
    // The state is tested first, and topView() must also find its node, so callers can use the
    // view straight away.
    const bool ready = stepUntil([&] { return hub->getState() == SceneBattleArena::kStateHub && topView(); });
    EXPECT_TRUE(ready) << "the hub never reached its state 3";
    return ready ? hub : nullptr;
}

void ArenaViewsTest::closeHub() {
    hub = nullptr;
    HttpConnectionTestPeer::resetHttp();
    testing_support::resetEngine();
    step();
}

kite::Node* ArenaViewsTest::fade(int index) const { return hub ? hub->getChildByTag(index) : nullptr; }

kite::Node* ArenaViewsTest::topView() const {
    kite::Node* f = fade(SceneBattleArena::kTagFadeTop);
    return f ? f->getChildByTag(SceneBattleArena::kTagTopView) : nullptr;
}

kite::Node* ArenaViewsTest::window(int type) const { return hub ? hub->getWindowNode(type) : nullptr; }

kite::Node* ArenaViewsTest::detailHolder() const {
    kite::Node* w = window(SceneBattleArena::kWindowRewardDetail);
    return w ? w->getChildByTag(SceneBattleArena::kTagDetailHolder) : nullptr;
}

void ArenaViewsTest::settle(kite::Node* node) {
    // Checks before each frame, so a null or already still node costs none. An endless action ends
    // the wait after 60 frames without a failure.
    for (int i = 0; i < 60 && node && node->numberOfRunningActions() > 0; ++i) testing_support::frames(1);
}

void ArenaViewsTest::pressTopButton(int tag) {
    kite::Node* top = topView();
    ASSERT_NE(top, nullptr);
    // The cast gives null both for a tag without a child and for a child of another type, so
    // either one ends in the message below.
    auto* button = dynamic_cast<SpriteButton*>(top->getChildByTag(tag));
    ASSERT_NE(button, nullptr) << "no button " << tag;
    tap(button->getPosition());
    testing_support::frames(1);
}

}  // namespace arena_views

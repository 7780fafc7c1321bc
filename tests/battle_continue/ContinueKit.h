// Shared by the continue tests: the battle scene kit's device with the
// continue screen's layout and pictures in the cache, a quest record that
// has collected six drops, a quest battle lost at the line choice, and the
// taps and look-ups the continue screen's tests need.
//
//   SceneBattle* b = loseQuestBattle();          // the continue screen at rest
//   tapChild(b->Get_ContinueLayer(), 1);         // its continue button
//
// Game thread only (the tests' own thread).
#pragma once
#include <string>
#include <vector>

#include "BattleSceneKit.h"

namespace battlecontinue {

// Every text of the labels under node, depth first.
std::vector<std::string> labelTexts(kite::Node* node);
// The menu items under node, depth first (a window's buttons in order).
std::vector<kite::Node*> menuItems(kite::Node* node);
// Runs SQL on the cached master database (the hints of a test).
void masterSql(const std::string& cacheFile, const std::string& sql);

class ContinueTest : public battlescene::BattleSceneTest {
protected:
    void SetUp() override;

    // The quest map left for a rival battle with six drops collected.
    void leaveMapWithDrops();
    // A quest battle entered after leaveMapWithDrops, run to the line
    // choice, lost there; returns once the continue screen is at rest.
    SceneBattle* loseQuestBattle();
    // Steps until the continue screen (a new one when `old` is given) is
    // shown and at rest, and the result step waits on it.
    bool continueScreenAtRest(SceneBattle* b, kite::Node* old = nullptr);
    // Steps until nothing under the scene slides any more.
    bool settled(kite::Node* node);
    // Taps the child of that tag (a button at its centre).
    void tapChild(kite::Node* parent, int tag);
    // Taps a node where it shows.
    void tapNode(kite::Node* node);
    // The continue item's stock on the server.
    void setStock(int count);
    int stock();
    // Index in the server's log of the first request for path; -1 none.
    int indexOf(const std::string& path) const;
};

}  // namespace battlecontinue

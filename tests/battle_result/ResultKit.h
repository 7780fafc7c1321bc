// Shared by the result screens' tests: the battle scene kit's device with
// the result screens' layouts and pictures and the presentation kit's (the
// header and footer the result shows) in its cache, the finish reply's
// shape chosen on the local server, a battle played to its verdict, and
// finders for what the screens put up.
//
//   SceneBattle* b = winArenaBattle("popups");   // at the result timeline's button
//   b->resultWinBtn();
//   ASSERT_TRUE(stepUntilMode(MODE_RESULT_ITEM, 1));
//   kite::Node* screen = b->getChildByTag(SceneBattle::kTagResultLayer);
//   EXPECT_NE(findLabel(screen, "2勝1敗"), nullptr);
#pragma once
#include <string>
#include <vector>

#include "BattleSceneKit.h"

class ColorLabelTTF;
class SpriteButton;
namespace kite {
class LabelTTF;
class Node;
}  // namespace kite

namespace battleresult {

// Every label text under the node (depth first), colour labels as the
// concatenation of their runs.
std::vector<std::string> texts(kite::Node* node);
kite::LabelTTF* findLabel(kite::Node* node, const std::string& text);
ColorLabelTTF* findColorLabel(kite::Node* node, const std::string& joinedRuns);
// Fires the button's item as a tap would.
void pressButton(SpriteButton* button);
SpriteButton* buttonAt(kite::Node* layer, int tag);

class BattleResultTest : public battlescene::BattleSceneTest {
protected:
    void SetUp() override;
    // The shape of "finish" -> "shapes" the server's next finishes take
    // ("" the plain replies).
    void setFinishShape(const std::string& shape);
    // A battle played into its line choice, then decided (the enemy or the
    // player without HP) and at its result step, waiting on the button.
    SceneBattle* decideArenaBattle(bool won, const std::string& shape = "plain");
    SceneBattle* decideQuestBattle(int leaveReason, bool won, const std::string& shape = "plain");
    void decide(SceneBattle* b, bool won);
    // Steps until the result timeline waits at its button.
    bool stepUntilResultButton();
    // The result button, then the reward or record screen.
    bool toResultScreen(SceneBattle* b);
    kite::Node* screen(SceneBattle* b) { return b->getChildByTag(SceneBattle::kTagResultLayer); }
    int finishCalls() const;
    void frames(int n);
};

}  // namespace battleresult

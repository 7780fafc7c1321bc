// Readable dumps of a node tree and of a frame's draw list, for tests that
// check what a screen shows (and for their failure messages).
//
//   EXPECT_EQ(testing_support::printTree(scene), "...");
//   std::cout << testing_support::printDrawList(kite::Director::getInstance()->getDrawList());
//
// Tree: one line a node, children indented by two spaces, in stored order:
//   Sprite tag=3 z=1 pos=(10,20) size=(30,40) anchor=(0.5,0.5) tex=btn.png rect=(0,0,30,40)
// with scale, rotation, colour, opacity and "hidden" only when not the
// default. Draw list: one line a command, in drawing order:
//   #2 Quad Sprite tag=3 tex=btn.png px=(0,0,60,80) at (-5,0)-(25,40) color=(255,255,255) a=255
// with the clip ("clip=(x,y,w,h)", "clipped-away" when nothing shows), the
// program when not a default one, the text of labels and "overlay".
// Numbers print with at most two decimals. printDrawList names each
// command's node class, so the nodes must still be alive (describeNodes
// false prints tags only).
#pragma once
#include <string>

#include "engine/DrawList.h"

namespace kite {
class Node;
}

namespace testing_support {

std::string printTree(const kite::Node* root);
std::string printDrawList(const kite::DrawList& list, bool describeNodes = true);
std::string printCommand(const kite::DrawCommand& c, bool describeNodes = true);
// "12.5", "3", "-0.25".
std::string num(float v);

}  // namespace testing_support

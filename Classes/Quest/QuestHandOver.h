// Quest select's hand-over of a stage to the quest map, made without quest
// select: a development entry (the host's --after-startup quest:<id>) that
// stands in until quest select starts stages itself, and then calls quest
// select's own operations instead.
//
//   QuestHandOver::startStage(100103);   // from my page: start call, game state, save 1, downloads, the map
//   QuestHandOver::resumeStage();        // from quest select's placeholder after a resume routing
//
// startStage: POST "stages/<id>/start.json" with { "supporter_user_id": 0 }
// (no supporter); its reply becomes the first quest JSON object, the
// stage's members of the game state are set as quest select sets them
// (the main deck, no supporter, the player's level, the stamina lowered by
// the stage's cost; the name and cost are taken from the reply's "name" and
// "cost", which the local server adds where quest select would use its
// stage list), the resume data of any earlier quest is dropped, the quest
// is saved with resume state 1 and the stage-start downloads run
// (QuestStageDownloads) over the running screen; then the quest map
// replaces it. resumeStage runs the downloads of the stage the start-up
// restored and opens the map. A cancelled download goes to my page (the
// start scene after a resume or in the tutorial), as quest select does.
//
// Both work on the running screen (the node that does the work is its
// child and goes with it); false when there is none or a hand-over is
// already under way there. Game thread only.
#pragma once

namespace QuestHandOver {

bool startStage(int stageId);
bool resumeStage();

}  // namespace QuestHandOver

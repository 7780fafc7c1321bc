// Quest select's hand-over of a stage to the quest map, made without quest
// select's screens: for tests that need a stage's map running (the quest
// map's scene tests, the stage start's) without playing the lists. The
// game and the touch scripts start stages through quest select itself.
//
//   QuestHandOver::startStage(100103);   // from my page: supporters, start call, game state, save 1, downloads, the map
//   QuestHandOver::resumeStage();        // the downloads of the stage the start-up restored, then the map
//
// startStage asks for the stage's supporters and takes the one the
// supporter screen would list first (its first tab, the default order; none
// when the stage has none), then POSTs "stages/<id>/start.json" with
// { "supporter_user_id": N }. A reply that is a stage (QuestStartRules)
// becomes the first quest JSON object, the stage's members of the game
// state are set as quest select sets them (the main deck of the player's
// deck, no copy; the supporter, whose record is kept unless a friend; the
// player's level; the stamina lowered by the stage's cost; the name and
// cost are taken from the reply's "name" and "cost", which the local server
// adds where quest select would use its stage list), the resume data of any
// earlier quest is dropped, the quest is saved with resume state 1 and the
// stage-start downloads run (QuestStageDownloads) over the running screen;
// then the quest map replaces it. Quest select resumes a stage itself;
// resumeStage stays for tests of the map's resume. A cancelled download
// goes to my page (the start scene after a resume or in the tutorial), as
// quest select does.
//
// Both work on the running screen (the node that does the work is its
// child and goes with it); false when there is none or a hand-over is
// already under way there. Game thread only.
#pragma once

namespace QuestHandOver {

bool startStage(int stageId);
bool resumeStage();

}  // namespace QuestHandOver

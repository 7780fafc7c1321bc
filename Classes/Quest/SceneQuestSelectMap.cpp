// Quest select's area map above the list window, the event links and the
// stories a list can start, and the end of every layout (the map's cover,
// then touch and music).
//
// The map's pieces (area pictures, stage markers, gauges, boss panels, the
// cursor and the path lines), the event button and its links popup, the
// area reward and the story scripts come with the area map: until then a
// list shows over an empty map, and these steps leave it as it is.
#include "Common/PrintMsg.h"
#include "Quest/SceneQuestSelect.h"
#include "Widgets/ScrollView.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"

// ---------------------------------------------------------------- the end of a layout

void SceneQuestSelect::coverMap(bool firstList) {
    removeChildByTag(kTagMapCover, true);
    kite::LayerColor* cover = kite::LayerColor::create({0, 0, 0, 255}, 320, 190);
    if (!cover) {
        mapTouchEnable();
        return;
    }
    cover->setPosition({0, 267});
    addChild(cover, kZFrame, kTagMapCover);
    if (!firstList) {
        // The map had a background already: nothing to hide while it loads.
        removeChild(cover, true);
        mapTouchEnable();
        return;
    }
    // The cover goes last: removing it ends the sequence.
    cover->runAction(kite::Sequence::create(
        kite::DelayTime::create(kFirstListCover), kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::mapTouchEnable)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuestSelect::_Map_FadeEnd), this), nullptr));
}

void SceneQuestSelect::mapTouchEnable() {
    touchEnabled_ = true;
    if (listView_) listView_->setTouchEnabled(true);
    if (playPendingStory()) return;
    if (!musicStarted_) {
        musicStarted_ = true;
        playListMusic();
    }
}

// ---------------------------------------------------------------- built with the area map

void SceneQuestSelect::setAreaMapCell(const AreaCell& record, int index) {}
void SceneQuestSelect::setMapBackground(AreaList& list) {}
void SceneQuestSelect::setMapPosition(AreaList& list, int selectedIndex) {}
void SceneQuestSelect::followMap(AreaList& list, int index) {}
void SceneQuestSelect::hideMapSelection(AreaList& list, int keep) {}
void SceneQuestSelect::hideMapCursor() {}
void SceneQuestSelect::scrollMapToRow(AreaList& list, int index) {}
void SceneQuestSelect::hideMapPieces(AreaList& list, bool stageList) {}
void SceneQuestSelect::setEventButton(AreaList& list) {}
bool SceneQuestSelect::playPendingStory() { return false; }

void SceneQuestSelect::clickStorySt(kite::Ref* sender) {
    Print_Msg(3, PRINT_MSG_SOURCE("Quest/SceneQuestSelectMap"), __LINE__, "the prologue \"%s\" plays with the area map",
              areaList_.prologueFile);
}

void SceneQuestSelect::clickStoryEd(kite::Ref* sender) {
    Print_Msg(3, PRINT_MSG_SOURCE("Quest/SceneQuestSelectMap"), __LINE__, "the epilogue \"%s\" plays with the area map",
              areaList_.epilogueFile);
}

void SceneQuestSelect::_Click_Event(kite::Ref* sender) {}

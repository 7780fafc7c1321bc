// The part-time jobs on a device: the character room's kit (RoomKit.h:
// the room's layouts, pictures and animations in the cache, the local
// server with the fixture world, a manual clock) with the jobs' layouts
// and pictures added, and the fingers the job screens need.
//
//   class Jobs : public jobs_test::JobsTest {};
//   SceneMivvetRoom* r = enterTop();
//   mivetRoom::ArbeitDeck* deck = openDeck(1);        // jobs button, the job of id 1 chosen, its deck
//   dragToSlot(entryOf(6002), 0);                     // a long press on the strip's card, dropped on slot 0
//   startJob();                                       // decide, then start in the confirm dialog
#pragma once
#include "../room/RoomKit.h"
#include "Scene/room/ArbeitDeck.h"
#include "Scene/room/DeckScrollView2.h"

namespace jobs_test {

class JobsTest : public room_test::RoomTest {
protected:
    void SetUp() override;
    // Frames until pred holds, for at most 20 s.
    static bool until(const std::function<bool()>& pred);

    // The jobs button on the top screen, then frames until the room left
    // the top screen's wait (the list shown, the dialog, the return...).
    void pressJobs();
    // From the top screen: the job list, the offer of that id tapped, its deck.
    mivetRoom::ArbeitDeck* openDeck(int jobId);
    mivetRoom::ArbeitDeck* deck() const;
    // The strip's entry showing that owned card (-1 when none).
    int entryOf(int userFairyId) const;
    kite::Vec2 entryPoint(int entry) const;
    kite::Vec2 slotPoint(int slot) const;
    // A finger held on from for the frames given, then moved to `to` in
    // steps and lifted; one frame after.
    void drag(const kite::Vec2& from, const kite::Vec2& to, int holdFrames = 8);
    void dragToSlot(int entry, int slot) { drag(entryPoint(entry), slotPoint(slot)); }
    // A menu item pressed as a finger would (its centre tapped).
    void tapItem(kite::Node* item);
    // The deck's decide button, then the confirm dialog's start.
    void startJob();
    // The running job moved that many seconds into the past on the server.
    void advanceJob(long long seconds);
    std::vector<std::string> posts(const std::string& prefix) const;
};

}  // namespace jobs_test

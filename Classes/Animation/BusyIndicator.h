// The game-server client's busy indicator: the busy animation (number 4 of
// the animation table, "cmm_indicator_anim.ssd") in animation slot 1023,
// looping. The client shows it while a request is in flight; it sits below
// this kit, so the kit hands it the factory at start-up.
//
//   BusyIndicator::install();              // launch, once (the application delegate)
//   ...from then on every HttpConnection::setIndicator shows the animation
//   SSPlayer* p = BusyIndicator::create(); // what the client gets: not placed, not added
//
// Loading goes through the slot table, so a file or texture missing from
// the cache is fetched on the spot, blocking. The slot is the client's
// alone; the client removes the indicator it showed before it makes the
// next one, so two indicators never share it. Game thread only.
#pragma once

class SSPlayer;

class BusyIndicator {
public:
    static constexpr int kSlot = 1023;
    static constexpr int kAnimation = 4;

    // Makes create the client's indicator factory.
    static void install();
    // A new player of the busy animation in kSlot, looping without end;
    // null when the animation cannot be loaded.
    static SSPlayer* create();
};

// Sound effects, music, jingles and voices of the game by table id.
#pragma once

class AppSoundPlayer {
public:
    static void init();
    static unsigned initCount();
};

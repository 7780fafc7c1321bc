// The file names of the character room's pictures: the room themes' four
// pictures and the mini characters' base pictures and figures. The room
// and the data exchange's previews name them through here.
//
//   const char* room = RoomFiles::getRoomFile(12, ROOM_FILE_KIND_ROOM);   // "room_00012_l.jpg"
//   std::string keep = room;                                              // copy: the buffer is shared
//   const char* base = RoomFiles::getMivetBaseFile(3, 0);                 // "chibibg_d_00000003_w2.png"
//   const char* figure = RoomFiles::getChibiMivetFilename(3);             // "chibi_d_00000003_l.png"
//
// Each call returns a text held in one buffer that the three functions
// share: the next call overwrites it, so a caller that needs two names
// copies the first. A negative id counts as 0; a kind outside the table
// adds no suffix. Room pictures are resources of type 8 (room), mini
// character pictures of type 14 (chibi).
//
// Game thread only (the shared buffer).
#pragma once

enum RoomFileKind {
    ROOM_FILE_KIND_ROOM = 0,       // "_l.jpg": the room picture
    ROOM_FILE_KIND_EXCHANGE = 1,   // "_t1.jpg": the data exchange's preview
    ROOM_FILE_KIND_THUMBNAIL = 2,  // "_w2.png": the settings grid's cell
    ROOM_FILE_KIND_PREVIEW = 3,    // "_w1.jpg": the confirmation's preview
};

class RoomFiles {
public:
    static constexpr int kBufferSize = 64;
    // The figure placeholder of the mini character animations' image lists.
    static constexpr const char* kChibiPlaceholder = "chibi_h_00000000_l.png";

    // "room_%05d" + the kind's suffix.
    static const char* getRoomFile(int themeId, int kind);
    // "chibibg_d_%08d" + "_w2.png" (kind 0, the grid cell) or "_w1.jpg"
    // (kind 1, the preview).
    static const char* getMivetBaseFile(int miniId, int kind);
    // "chibi_d_%08d_l.png".
    static const char* getChibiMivetFilename(int miniId);

private:
    static char buffer_[kBufferSize];
};

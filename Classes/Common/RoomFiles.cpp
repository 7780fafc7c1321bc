/*
 * Builds picture file names from an id and a suffix picked by kind, each call printing into one
 * static buffer and returning its address.
 */
#include "Common/RoomFiles.h"

#include <cstdio>

// The longest name, chibibg_d_ with a ten-digit id and _w2.png, takes 28 bytes with its
// terminator, so it fits without being cut.
char RoomFiles::buffer_[RoomFiles::kBufferSize] = {};

namespace {

int idOf(int id) { return id < 0 ? 0 : id; }

}  // namespace

const char* RoomFiles::getRoomFile(int themeId, int kind) {
    static const char* const kSuffix[] = {"_l.jpg", "_t1.jpg", "_w2.png", "_w1.jpg"};
    const char* suffix = kind >= 0 && kind < 4 ? kSuffix[kind] : "";
    std::snprintf(buffer_, sizeof buffer_, "room_%05d%s", idOf(themeId), suffix);
    return buffer_;
}

const char* RoomFiles::getMivetBaseFile(int miniId, int kind) {
    static const char* const kSuffix[] = {"_w2.png", "_w1.jpg"};
    const char* suffix = kind >= 0 && kind < 2 ? kSuffix[kind] : "";
    std::snprintf(buffer_, sizeof buffer_, "chibibg_d_%08d%s", idOf(miniId), suffix);
    return buffer_;
}

const char* RoomFiles::getChibiMivetFilename(int miniId) {
    std::snprintf(buffer_, sizeof buffer_, "chibi_d_%08d_l.png", idOf(miniId));
    return buffer_;
}

/*
 * Fills animation slots: a load parses the animation file from the cache, makes sure its textures
 * are cached, fills the slot's image list and creates a player that takes over the loader. Slots
 * hold plain pointers to player and loader, which forgetPlayer clears when the player goes.
 * Functions that need only a file's image names parse it themselves and delete the loader again.
 */
#include "Animation/SSController.h"

#include <cstring>
#include <string>
#include <vector>

#include "Animation/SSBinaryLoader.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "Common/PrintMsg.h"
#include "Resources/ResourceManager.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/io/ZPPlainFileName.h"

using zephraBase::IO::Directory;
using zephraBase::IO::PlainFileName;

namespace {

// A skipFrame of -1 means no skip is set; a fileNo of -1 means nothing was loaded or the load was
// by file name. The image list is created once with the table and afterwards only cleared or
// refilled here.
struct Slot {
    SSImageList* images = nullptr;
    SSPlayer* player = nullptr;
    SSBinaryLoader* loader = nullptr;
    int skipFrame = -1;
    int fileNo = -1;
};

// Built on first use and kept for the life of the process, so no texture is
// released after the engine's cache is gone at exit.
Slot* slots() {
    static Slot* table = [] {
        auto* t = new Slot[SSController::kSlotCount];
        for (int i = 0; i < SSController::kSlotCount; ++i) t[i].images = new SSImageList();
        return t;
    }();
    return table;
}

// While this is false, the next load first empties all slots and the texture cache.
bool firstLoadDone = false;

constexpr int kNameMax = 127;
constexpr int kNamesMax = 63;
// Holds the names getPlayerSSimage gives out, since the loader they came from is deleted before it
// returns. The extra entry is for the end mark.
char nameBuffer[kNamesMax + 1][kNameMax + 1];
const char* namePointers[kNamesMax + 1];

bool validSlot(int slot) { return slot >= 0 && slot < SSController::kSlotCount; }

// False for a null name or one that join refuses; callers then neither fetch nor open anything.
bool cachePath(const char* name, std::string& path) {
    return name && PlainFileName::join(Directory::getCacheDirectory(), name, path);
}

bool emptyFile(const std::string& path) {
    zp_io_stat_t st{};
    return ZP_io_stat(path.c_str(), &st) && !ZP_io_isdir(&st) && st.size == 0;
}

// The resource is in the cache afterwards (fetched when missing, fetched
// again when the cached copy is empty).
bool ensureCached(int type, const char* name) {
    std::string path;
    if (!cachePath(name, path)) return false;
    // Only presence and size are looked at here. Damaged contents show up later, in parseFile for
    // animation files and in refetchUndecoded for textures.
    if (Directory::exists(path.c_str())) return !emptyFile(path) || ResourceManager::refetch(type, name);
    ResourceManager::Download(type, name);
    return Directory::exists(path.c_str());
}

bool readCached(const char* name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string path;
    if (!ensureCached(SSController::kResourceData, name) || !cachePath(name, path)) return false;
    return zephraBase::IO::File::readAll(path.c_str(), bytes) && !bytes.empty();
}

// The caller owns the loader it gets: it must delete it or hand it to a player.
SSBinaryLoader* parseFile(const char* name) {
    std::vector<uint8_t> bytes;
    if (!readCached(name, bytes)) return nullptr;
    if (SSBinaryLoader* loader = SSBinaryLoader::Load_FromBinary(bytes.data(), bytes.size())) return loader;
    // A cached copy that does not parse is fetched again, once.
    if (!ResourceManager::refetch(SSController::kResourceData, name) || !readCached(name, bytes)) return nullptr;
    return SSBinaryLoader::Load_FromBinary(bytes.data(), bytes.size());
}

// Textures of the list whose cached file is there but could not be
// decoded are fetched again; true when any was.
bool refetchUndecoded(const SSImageList& images, const char* const* names) {
    // Position i must mean the same texture in both arguments, so images has to be initialised
    // from these names first.
    bool any = false;
    for (int i = 0; names && names[i]; ++i) {
        std::string path;
        if (images.getTexture(i) || !cachePath(names[i], path) || !Directory::exists(path.c_str())) continue;
        // The fetch stands to the left of the ||, so it still runs for later textures once any is
        // true.
        any = ResourceManager::refetch(SSController::kResourceImage, names[i]) || any;
    }
    return any;
}

std::string cacheDirectoryWithSlash() {
    std::string dir = Directory::getCacheDirectory();
    char buf[1100];
    snprintf(buf, sizeof buf, "%s/", dir.c_str());
    return buf;
}

// Nothing is deleted but the image list's contents: the player belongs to the node tree and the
// loader to its player.
void clearSlot(Slot& s) {
    s.images->clear();
    s.player = nullptr;
    s.loader = nullptr;
    s.skipFrame = -1;
    s.fileNo = -1;
}

const char* fileOf(int n) {
    if (n < 1 || n > SSController::kFileCount) return nullptr;
    return SSController::fileList[n];
}

}  // namespace


SSPlayer* SSController::load(SSControllerNo slot, const char* fileName, const char* const* imageList) {
    return loadInto(slot, fileName, -1, imageList);
}

SSPlayer* SSController::load(SSControllerNo slot, int ssdataNo, const char* const* imageList) {
    const char* name = fileOf(ssdataNo);
    if (!name) {
        // An unknown number still empties a valid slot, so that Get_Player does not go on giving
        // the previous player.
        if (validSlot(slot)) {
            slots()[slot].loader = nullptr;
            slots()[slot].player = nullptr;
        }
        return nullptr;
    }
    return loadInto(slot, name, ssdataNo, imageList);
}

SSPlayer* SSController::loadInto(SSControllerNo slot, const char* fileName, int ssdataNo,
                                 const char* const* imageList) {
    if (!validSlot(slot)) return nullptr;
    if (!firstLoadDone) {
        release();
        // Must come after release, which sets the flag back to false.
        firstLoadDone = true;
    }
    Slot& s = slots()[slot];
    // Only the pointer is dropped; the previous player, if it still lives, keeps its loader.
    s.loader = nullptr;
    if (fileName && *fileName) {
        SSBinaryLoader* loader = parseFile(fileName);
        if (loader) {
            s.loader = loader;
            // A texture that cannot be fetched does not stop the load, as the result is not looked
            // at.
            for (const char* const* n = loader->getImageNames(); *n; ++n) ensureCached(kResourceImage, *n);
        }
    }
    if (s.loader) {
        std::string dir = cacheDirectoryWithSlash();
        // Stays null when the same file number is loaded again without a list while the slot still
        // has its player: the textures already in the slot are then kept, whichever list they came
        // from. So a second load(7, 16, nullptr) skips the image list, while a load by file name,
        // with number -1, fills it anew.
        const char* const* names = nullptr;
        if (imageList) {
            for (const char* const* n = imageList; *n; ++n) ensureCached(kResourceImage, *n);
            names = imageList;
        } else if (ssdataNo < 0 || ssdataNo != s.fileNo || !s.player) {
            names = s.loader->getImageNames();
        }
        if (names) {
            s.images->init(names, dir.c_str());
            // The second init lets the list pick up the files just fetched again; it is tried only
            // once.
            if (refetchUndecoded(*s.images, names)) s.images->init(names, dir.c_str());
        }
    }
    if (!s.loader) {
        s.player = nullptr;
        return nullptr;
    }
    SSBinaryLoader* loader = s.loader;
    SSPlayer* player = SSPlayer::create(loader->getData(), s.images);
    if (!player) {
        // No player has taken the loader yet, so it has to be deleted here.
        delete loader;
        s.loader = nullptr;
        s.player = nullptr;
        return nullptr;
    }
    // From here on the player owns the loader, and s.loader is only a reference to it.
    player->setBinaryLoader(loader);
    player->Set_EndCallback(nullptr, nullptr);
    s.player = player;
    s.skipFrame = -1;
    s.fileNo = ssdataNo;
    return player;
}

// Players stay alive in the node tree; the slots merely forget them, and their image lists are
// emptied.
void SSController::release() {
    Slot* t = slots();
    for (int i = 0; i < kSlotCount; ++i) clearSlot(t[i]);
    SSImageList::clearCache();
    firstLoadDone = false;
}

void SSController::download(int ssdataNo) {
    const char* name = fileOf(ssdataNo);
    if (!name) return;
    SSBinaryLoader* loader = parseFile(name);
    if (!loader) return;
    for (const char* const* n = loader->getImageNames(); *n; ++n) ensureCached(kResourceImage, *n);
    delete loader;
}

SSPlayer* SSController::Get_Player(SSControllerNo slot) { return validSlot(slot) ? slots()[slot].player : nullptr; }

// The search runs downwards, so a player found in several slots gives the highest one. A result of
// 0 stands for slot 0 as well as for not found.
SSController::SSControllerNo SSController::getSSControllerNo(const SSPlayer* player) {
    if (!player) return 0;
    for (int i = kSlotCount - 1; i >= 0; --i)
        if (slots()[i].player == player) return i;
    return 0;
}

SSBinaryLoader* SSController::getSSBinary(SSControllerNo slot) {
    return validSlot(slot) ? slots()[slot].loader : nullptr;
}

SSData* SSController::getPlayerSSdata(SSControllerNo slot) {
    SSBinaryLoader* l = getSSBinary(slot);
    return l ? l->getData() : nullptr;
}

int SSController::getPlayeNo(SSControllerNo slot) { return validSlot(slot) ? slots()[slot].fileNo : -1; }

SSImageList* SSController::getImageList(SSControllerNo slot) {
    return validSlot(slot) ? slots()[slot].images : nullptr;
}

const char* const* SSController::getPlayerSSimageND(SSControllerNo slot) {
    SSBinaryLoader* l = getSSBinary(slot);
    if (!l) {
        Print_Msg(2, __FILE__, __LINE__, "Get SSPlayer image error id=%d ", slot);
        return nullptr;
    }
    return l->getImageNames();
}

// The list is shared by all callers and overwritten by the next successful call, so copy it to
// keep it.
const char* const* SSController::getPlayerSSimage(int ssdataNo) {
    const char* name = fileOf(ssdataNo);
    if (!name) return nullptr;
    SSBinaryLoader* loader = parseFile(name);
    if (loader) {
        int n = 0;
        for (const char* const* p = loader->getImageNames(); *p; ++p) {
            // A file with 70 images gives the first 63 names, and the end mark goes into the last
            // entry, index 63.
            if (n == kNamesMax) {
                Print_Msg(2, __FILE__, __LINE__, "NumImage > SSIMGLIST_MAX");
                break;
            }
            snprintf(nameBuffer[n], sizeof nameBuffer[n], "%s", *p);
            namePointers[n] = nameBuffer[n];
            ++n;
        }
        nameBuffer[n][0] = '\0';
        namePointers[n] = nullptr;
        delete loader;
    }
    return namePointers;
}

void SSController::setSkipFrame(SSControllerNo slot, int frame) {
    if (validSlot(slot)) slots()[slot].skipFrame = frame;
}

int SSController::getSkipFrame(SSControllerNo slot) { return validSlot(slot) ? slots()[slot].skipFrame : -1; }

void SSController::touchEnded() {
    Slot* t = slots();
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& s = t[i];
        if (s.skipFrame == -1 || !s.player) continue;
        // With skipFrame 40, a touch at frame 10 jumps to 40 and uses up the mark; at frame 40 or
        // later nothing moves and the mark stays set.
        if (s.player->getFrameNo() < s.skipFrame) {
            s.player->setFrameNo(s.skipFrame);
            s.skipFrame = -1;
        }
    }
}

int SSController::getSSDataNo(const char* id) {
    if (!id) return 0;
    int found = 0;
    // There is no early exit, so of equal ids the highest number wins; 0 means unknown.
    for (int n = 1; n <= kFileCount; ++n)
        if (nameList[n] && std::strcmp(nameList[n], id) == 0) found = n;
    return found;
}

void SSController::downloadSSD(const Enqueue& queue) {
    if (!queue) return;
    for (int n = 1; n <= kFileCount; ++n)
        if (fileList[n] && *fileList[n]) queue(kResourceData, fileList[n]);
}

void SSController::downloadIMG(const Enqueue& queue) {
    if (!queue) return;
    for (int n = 1; n <= kFileCount; ++n) {
        if (!fileList[n] || !*fileList[n]) continue;
        // Texture names are known only from the parsed file, so an animation file missing from the
        // cache is fetched here, blocking. A texture used by several files is queued once for each
        // of them.
        SSBinaryLoader* loader = parseFile(fileList[n]);
        if (!loader) continue;
        for (const char* const* p = loader->getImageNames(); *p; ++p)
            if (PlainFileName::isPlain(*p)) queue(kResourceImage, *p);
        delete loader;
    }
}

void SSController::deleteCaches(int ssdataNo) {
    const char* name = fileOf(ssdataNo);
    if (!name) return;
    // The file is parsed before anything is removed, because only it names the textures to delete.
    // Textures it shares with other animations go too and are fetched again when next needed.
    SSBinaryLoader* loader = parseFile(name);
    if (loader) {
        for (const char* const* p = loader->getImageNames(); *p; ++p) {
            std::string path;
            if (cachePath(*p, path) && Directory::exists(path.c_str())) Directory::remove(path.c_str());
        }
        delete loader;
    }
    std::string path;
    if (cachePath(name, path) && Directory::exists(path.c_str())) Directory::remove(path.c_str());
}

void SSController::deleteCaches() {
    for (int n = 1; n <= kFileCount; ++n) {
        std::string path;
        // Without this check, a missing animation file would be fetched just to be deleted.
        if (cachePath(fileOf(n), path) && Directory::exists(path.c_str())) deleteCaches(n);
    }
}

void SSController::forgetPlayer(const SSPlayer* player) {
    if (!player) return;
    Slot* t = slots();
    for (int i = 0; i < kSlotCount; ++i) {
        // The loop goes on after a match, since several slots may name the player. A slot that has
        // since been given another player does not match and keeps it. The file number stays, but
        // loadInto also requires a player before it reuses textures.
        if (t[i].player != player) continue;
        t[i].player = nullptr;
        t[i].loader = nullptr;
        t[i].skipFrame = -1;
    }
}

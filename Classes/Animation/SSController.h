// The table of 1024 animation slots through which scenes get players.
//
//   SSPlayer* p = SSController::load(kSlotLoading, 1, nullptr);         // by number in fileList
//   SSPlayer* q = SSController::load(kSlotLogo, "title_logo_anim.ssd", nullptr);
//   if (p) layer->addChild(p);
//   ... SSController::touchEnded();        // from the scene's touch-ended handler
//   ... SSController::release();           // from the scene's termScene
//
//   // textures replaced before a load
//   SSimageListTemp::Copy_List(SSController::getPlayerSSimage(16));
//   SSimageListTemp::Replace_Name("fairy_00000000_l1.jpg", "fairy_00001234_l1.jpg");
//   SSController::load(7, 16, SSimageListTemp::Get_ImageList());
//
// Files and textures live in the flat cache directory under their plain
// file names; one that is missing is fetched on the spot with the resource
// catalogue's blocking fetch (resource type 4 animation files, 3 textures;
// tests replace it with ResourceManager::setFetchHook), blocking the
// calling thread. A name that is not a plain file name is never fetched or
// opened. A slot does not own its player (the node tree does); a player
// that is destroyed takes itself out of every slot first. Game thread only.
#pragma once
#include <functional>

class SSPlayer;
class SSBinaryLoader;
class SSImageList;
struct SSData;

class SSController {
public:
    static constexpr int kSlotCount = 1024;
    static constexpr int kFileCount = 412;
    static constexpr int kResourceImage = 3;  // "ssp/image"
    static constexpr int kResourceData = 4;   // "ssp/data"
    typedef int SSControllerNo;

    // Index 0 is null; entry n is the file (resp. timeline id) of number n.
    static const char* const fileList[kFileCount + 1];
    static const char* const nameList[kFileCount + 1];

    // Queues one resource on a download queue (the download layer's add).
    typedef std::function<void(int resourceType, const char* name)> Enqueue;

    // ---- loading
    static SSPlayer* load(SSControllerNo slot, const char* fileName, const char* const* imageList);
    static SSPlayer* load(SSControllerNo slot, int ssdataNo, const char* const* imageList);
    static void release();
    static void download(int ssdataNo);

    // ---- slots
    static SSPlayer* Get_Player(SSControllerNo slot);
    static SSControllerNo getSSControllerNo(const SSPlayer* player);
    static SSBinaryLoader* getSSBinary(SSControllerNo slot);
    static SSData* getPlayerSSdata(SSControllerNo slot);
    static int getPlayeNo(SSControllerNo slot);
    static SSImageList* getImageList(SSControllerNo slot);
    static const char* const* getPlayerSSimageND(SSControllerNo slot);
    static const char* const* getPlayerSSimage(int ssdataNo);
    static void setSkipFrame(SSControllerNo slot, int frame);
    static int getSkipFrame(SSControllerNo slot);
    static void touchEnded();
    static int getSSDataNo(const char* id);

    // ---- bulk work
    static void downloadSSD(const Enqueue& queue);
    static void downloadIMG(const Enqueue& queue);
    static void deleteCaches(int ssdataNo);
    static void deleteCaches();

    // Called by a player being destroyed: empties every slot naming it.
    static void forgetPlayer(const SSPlayer* player);

private:
    static SSPlayer* loadInto(SSControllerNo slot, const char* fileName, int ssdataNo,
                              const char* const* imageList);
};

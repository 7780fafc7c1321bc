// The resource catalogue: where each kind of resource lives on the resource
// server, and the flat cache directory every resource is stored in.
//
//   if (!ResourceManager::check(RESOURCE_TYPE_CARD, "card_1001.png"))
//       layer->Add_QueueRequest(RESOURCE_TYPE_CARD, "card_1001.png");   // the download layer
//   kite::Sprite* s = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, "card_1001.png");  // autoreleased or null
//   int size = 0;
//   unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, "tutorial_01.sc", size);
//   std::free(bytes);                                                     // the caller frees
//
// Every resource, whatever its type, is the file of its name directly in the
// cache directory. Type 0 takes a path below "resources/" and caches it under
// its last part. A name that is not a plain file name (after that cut) is
// refused with one log line: nothing is read, written or fetched for it.
// Names go into URLs percent-encoded.
//
// Every blocking fetch of a missing file, whoever asks (load, loadSprite,
// the animation slot table, the sound player, the sprite buttons, the
// download layer's blocking mode), goes through Download, and so through
// the one fetch hook tests set in place of the resource server:
//
//   ResourceManager::setFetchHook([](int type, const char* name) {
//       return copyFixtureIntoCache(name);    // true when it is cached now
//   });
//   ResourceManager::setFetchHook(nullptr);   // the resource server again
//
// Game thread only. Download, load and loadSprite block while a missing file
// is fetched.
#pragma once
#include <functional>
#include <string>

#include "engine/Ref.h"

namespace kite {
class Sprite;
}

enum ResourceType : int {
    RESOURCE_TYPE_PATH = 0,
    RESOURCE_TYPE_CARD = 1,
    RESOURCE_TYPE_BG = 2,
    RESOURCE_TYPE_SSP_IMAGE = 3,
    RESOURCE_TYPE_SSP_DATA = 4,
    RESOURCE_TYPE_SCRIPT = 5,
    RESOURCE_TYPE_SOUND = 6,
    RESOURCE_TYPE_OTHER = 7,
    RESOURCE_TYPE_ROOM = 8,
    RESOURCE_TYPE_ITEM = 9,
    RESOURCE_TYPE_VOICE = 10,
    RESOURCE_TYPE_EPISODE = 11,
    RESOURCE_TYPE_BOSS = 12,
    RESOURCE_TYPE_MIVET = 13,
    RESOURCE_TYPE_CHIBI = 14,
    RESOURCE_TYPE_DB = 15,
    RESOURCE_TYPE_BANNER = 16,
    RESOURCE_TYPE_PATCH = 17,
    RESOURCE_TYPE_MAP = 18,
    RESOURCE_TYPE_BATTLE_ARENA = 19,
    RESOURCE_TYPE_GLOBAL_MENU = 20,
    RESOURCE_TYPE_GIFT = 21,
    RESOURCE_TYPE_BATH_ITEM = 22,
    RESOURCE_TYPE_BATH_UI = 23,
    RESOURCE_TYPE_BANNER_COMPOSITION = 24,
    RESOURCE_TYPE_INI = 25,
    RESOURCE_TYPE_COUNT = 26,
};

class ResourceManager {
public:
    // The master database; saving it reloads the message table.
    static constexpr const char* kMasterDbName = "chibichara_mot_smile_gf_anim.ssd";
    // The longest URL the client sends. A name whose URL would be longer is
    // refused like a name that is not plain (one log line, nothing fetched
    // or stored): cut, the URL would name another resource.
    static constexpr unsigned kMaxUrlLength = 1023;

    // The server directory below "resources/"; "" for 0 and values outside 1..25.
    static const char* getResouceDirectory(int type);
    // "<resource base>resources/<dir>/<name>" ("resources/<path>" for type 0),
    // with the name percent-encoded; "" for a type outside 0..25, a refused
    // name or a URL longer than kMaxUrlLength.
    static std::string getResourceUrl(int type, const char* name);
    // The cache file's path; "" when the name is refused.
    static std::string getCachePath(int type, const char* name);
    // The cache file name (the last part of a type 0 path); "" when refused.
    static std::string getCacheName(int type, const char* name);
    // A name fit for a log line: control bytes as \xNN, "(null)" for null,
    // cut after 80 characters.
    static std::string printable(const char* name);

    static bool check(int type, const char* name);
    // Writes the bytes as the cache file (through a temporary file, so a
    // failed write or a killed process leaves neither a partial nor a
    // truncated file); saving the master database reloads the message
    // table. False when not stored. With flush false the file is stored but
    // not yet durable: a download batch saves its files so and makes them
    // durable together with flushCache before it reports itself done.
    static bool save(int type, const char* name, const void* bytes, int size, bool flush = true);
    // Makes every file of the cache saved without its flush durable (one
    // flush of the cache's file system). False when the flush failed.
    static bool flushCache();
    // The last save since the last fetch began failed because the device
    // could not keep the file (storage full, or no writes allowed).
    static bool lastSaveFailedForStorage();
    // True when a cached file was deleted.
    static bool remove(int type, const char* name);
    // Copies the packaged asset of that name into the cache: once per app
    // version it replaces the cached copy, afterwards a cached copy stays
    // (flushed as save says: a batch of installs is flushed once).
    static void Install(int type, const char* name, bool flush = true);
    // Blocking fetch; saved only when the status is 200 and the body has
    // its announced length (flushed as save says). Nothing is reported on
    // failure. With a fetch hook set, the hook fetches instead of the
    // resource server.
    static void Download(int type, const char* name, bool flush = true);
    // A cached file found empty or unreadable (a power loss before its
    // batch was flushed, a damaged copy) is deleted and fetched once more;
    // true when a file is cached afterwards. The loaders below and the
    // animation slot table call it rather than show a broken file.
    static bool refetch(int type, const char* name);
    // Download when the file is not cached; true when it is cached afterwards.
    static bool fetch(int type, const char* name);
    // Fetches one missing file (type and name already checked) into the
    // cache; the result is ignored, the cache decides. Empty: none.
    typedef std::function<bool(int type, const char* name)> FetchHook;
    static void setFetchHook(FetchHook hook);
    // The sound player sits below this class: at launch it is handed
    // Download as its way to fetch a missing sound file.
    static void registerSoundFetch();
    // Asynchronous fetch (data reply, tag 200, length + 1 with the added
    // zero) to callback on target, which is also the owner node and saves
    // the bytes itself. False when nothing was sent (refused name, bad type,
    // every client slot busy). retries bounds the silent resends of
    // autoRetry (-1 without limit); once they are used up the callback gets
    // the failure (tag 0).
    static bool DownloadEx(int type, const char* name, kite::Node* target, kite::SEL_CallFuncO callback,
                           bool autoRetry, int retries = -1);
    // The whole cached file (downloaded first when missing, fetched again
    // when empty) in a heap buffer the caller frees with std::free, with a
    // zero byte after it that size does not count; null and size 0 when it
    // cannot be read or stays empty.
    static unsigned char* load(int type, const char* name, int& size);
    // An autoreleased sprite of the cached image on a texture of its own
    // (downloaded first when missing, fetched again when empty or not
    // decodable); null when it cannot be decoded.
    static kite::Sprite* loadSprite(int type, const char* name);
};

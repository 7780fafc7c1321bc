/*
 * Maps a resource type and name to a server URL and to one file in a flat cache directory, and
 * fills that file from the server or from the packaged assets. Names are validated before they
 * reach the disk or the network, so the path and URL builders return an empty string rather than a
 * doubtful result. The loaders look in the cache first, fetch what is missing through Download,
 * and repeat the fetch once when the stored file turns out broken. Download hands its bytes to
 * save unless a fetch hook is set. Two pieces of state are shared: that hook and the flag telling
 * that a save failed for lack of storage.
 */
#include "Resources/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/PrintMsg.h"
#include "Common/StorageMessage.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/io/ZPPlainFileName.h"

using zephraBase::IO::Directory;
using zephraBase::IO::File;
using zephraBase::IO::PlainFileName;

namespace {
// The last save failed because the device could not keep the file (full,
// or no writes); cleared by each fetch and each save that held.
bool g_saveFailedForStorage = false;
}  // namespace

namespace {

// Indexed by ResourceType, so the order must follow the enum; a missing entry at the end would
// become a null pointer. The directories appear in URLs only, never in cache paths.
const char* const kDirectories[RESOURCE_TYPE_COUNT] = {
    "",           "card",          "bg",          "ssp/image",  "ssp/data",  "script",   "snd",
    "other",      "room",          "item",        "voice",      "episode",   "boss",     "mivet",
    "chibi",      "db",            "banner",      "patch",      "map",       "battle_arena",
    "global_menu", "gift",         "bath_item",   "bath_ui",    "banner/composition", "ini",
};

// The packaged files are replaced once when this version first starts.
const char* const kShippedVersion = "1.0.4";

// Also the bounds check for kDirectories: joinedUrl indexes the table without testing the type
// again.
bool validType(int type) { return type >= 0 && type < RESOURCE_TYPE_COUNT; }

// Built on first use and never deleted, so the hook can be set or read at any point of start-up or
// exit.
ResourceManager::FetchHook& fetchHook() {
    static ResourceManager::FetchHook* hook = new ResourceManager::FetchHook();
    return *hook;
}

// Type 0 names a path below "resources/" whose every part must be a plain
// file name; every other type a plain file name.
bool validName(int type, const char* name) {
    // The type's range is not tested here: any value but 0 takes the plain-name branch, so callers
    // test validType first.
    if (!name || !*name) return false;
    if (type != RESOURCE_TYPE_PATH) return PlainFileName::isPlain(name);
    std::string path(name);
    size_t start = 0;
    // Takes one part per turn: "a/b.png" tests "a", then "b.png", and only the part without a
    // following slash can return true. A leading, trailing or doubled slash hands isPlain an empty
    // part.
    for (;;) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!PlainFileName::isPlain(part.c_str())) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// Unreserved bytes stay, "/" stays between the parts of a type 0 path,
// everything else becomes %XX.
void appendEncoded(const char* text, std::string& out) {
    static const char hex[] = "0123456789ABCDEF";
    // Read as unsigned bytes, because a negative char would index outside hex and is not allowed
    // in isalnum. "a b.png" becomes "a%20b.png", and each byte of a multi-byte character gets its
    // own %XX.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// Works byte by byte; the cast is needed because tolower is undefined for negative char values
// other than EOF.
std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The whole URL of a valid type and name, however long.
std::string joinedUrl(int type, const char* name) {
    std::string url = gameData::Get_HostResUrl();
    url += "resources/";
    if (type != RESOURCE_TYPE_PATH) {
        url += kDirectories[type];
        url += '/';
    }
    // Only the name is encoded; the host part and the directory go in as they are. The length
    // limit therefore applies to the encoded form, where one byte can take three characters.
    appendEncoded(name, url);
    return url;
}

// A URL cut to the client's length would fetch another resource (its prefix)
// and cache that under the full name: such a name is refused as a whole.
bool refused(int type, const char* name) {
    // The type is tested first because validName and joinedUrl rely on it. A URL of exactly 1023
    // characters passes, one of 1024 is refused.
    if (validType(type) && validName(type, name)) {
        if (joinedUrl(type, name).size() <= ResourceManager::kMaxUrlLength) return false;
        Print_Msg(3, __FILE__, __LINE__, "refused resource %d \"%s\": its URL is longer than %u characters", type,
                  ResourceManager::printable(name).c_str(), ResourceManager::kMaxUrlLength);
        return true;
    }
    Print_Msg(3, __FILE__, __LINE__, "refused resource %d \"%s\"", type, ResourceManager::printable(name).c_str());
    return true;
}

}  // namespace

std::string ResourceManager::printable(const char* name) {
    if (!name) return "(null)";
    std::string out;
    // The limit is tested before a byte is added, so an escape begun at 79 characters still goes
    // in whole and the result can reach 83.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p && out.size() < 80; ++p) {
        if (*p < 0x20 || *p == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", *p);
            out += hex;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

const char* ResourceManager::getResouceDirectory(int type) {
    if (type <= 0 || type >= RESOURCE_TYPE_COUNT) return "";
    return kDirectories[type];
}

// Refuses silently, unlike refused, so check and remove can probe a bad name without a log line.
// For type 0, "a/b/c.png" gives "c.png". Since the type is not part of the result, equal names of
// two types share one cache file.
std::string ResourceManager::getCacheName(int type, const char* name) {
    if (!validType(type) || !validName(type, name)) return std::string();
    if (type != RESOURCE_TYPE_PATH) return name;
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

std::string ResourceManager::getCachePath(int type, const char* name) {
    std::string file = getCacheName(type, name);
    std::string path;
    if (file.empty() || !PlainFileName::join(Directory::getCacheDirectory(), file.c_str(), path)) return std::string();
    return path;
}

std::string ResourceManager::getResourceUrl(int type, const char* name) {
    if (!validType(type) || !validName(type, name)) return std::string();
    std::string url = joinedUrl(type, name);
    return url.size() > kMaxUrlLength ? std::string() : url;
}

// Tests existence only. An empty or damaged file counts as cached, which is why load and
// loadSprite examine the contents and call refetch.
bool ResourceManager::check(int type, const char* name) {
    std::string path = getCachePath(type, name);
    return !path.empty() && Directory::exists(path.c_str());
}

bool ResourceManager::save(int type, const char* name, const void* bytes, int size, bool flush) {
    // Null bytes are accepted only with size 0, which stores an empty file. Returning here leaves
    // the storage flag as it was.
    if (refused(type, name) || size < 0 || (size > 0 && !bytes)) return false;
    std::string path = getCachePath(type, name);
    if (path.empty()) return false;
    if (!File::replace(path.c_str(), bytes, static_cast<size_t>(size), flush)) {
        // The flag is set only when noteFailure puts the failure down to storage; after other
        // failures it keeps its earlier value.
        if (StorageMessage::noteFailure(path.c_str())) g_saveFailedForStorage = true;
        return false;
    }
    g_saveFailedForStorage = false;
    // Compares the cache name, so a type 0 path ending in the database's name reloads the table
    // too. It must follow the replace, or the old file would be read.
    if (getCacheName(type, name) == kMasterDbName) r4MessageManager::Load_DB();
    return true;
}

bool ResourceManager::flushCache() {
    if (File::flushFileSystemOf(Directory::getCacheDirectory().c_str())) return true;
    Print_Msg(3, __FILE__, __LINE__, "the cache could not be flushed");
    return false;
}

bool ResourceManager::remove(int type, const char* name) {
    std::string path = getCachePath(type, name);
    if (path.empty() || !Directory::exists(path.c_str())) return false;
    return Directory::remove(path.c_str());
}

void ResourceManager::Install(int type, const char* name, bool flush) {
    if (refused(type, name)) return;
    // The removal has to come before the check below, which would otherwise keep the old copy. If
    // the removal fails, that check finds the file and it stays in use.
    if (!gameData::Check_AppVersion(kShippedVersion)) remove(type, name);
    if (check(type, name)) return;
    // A bare name: the file layer finds it among the packaged assets.
    std::string asset = getCacheName(type, name);
    std::vector<unsigned char> bytes;
    if (!File::readAll(asset.c_str(), bytes)) return;
    save(type, name, bytes.data(), static_cast<int>(bytes.size()), flush);
}

bool ResourceManager::lastSaveFailedForStorage() { return g_saveFailedForStorage; }

void ResourceManager::Download(int type, const char* name, bool flush) {
    // Cleared before the name is tested, so even a refused request does not report the storage
    // failure of an earlier one.
    g_saveFailedForStorage = false;
    if (refused(type, name)) return;
    // An empty std::function tests false, which selects the server. The hook gets no flush
    // argument, and its result is dropped because callers ask check afterwards.
    if (const FetchHook& hook = fetchHook()) {
        hook(type, name);
        return;
    }
    std::string url = getResourceUrl(type, name);
    int length = 0, status = 0;
    int64_t announced = -1;
    // The buffer belongs to this function whatever the status, and the free at the end accepts
    // null. A negative announced length lets the body pass unchecked; with 5000 announced and 4096
    // received, nothing is saved and the cut is logged.
    char* bytes = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length, &status,
                                            &announced);
    // A body shorter than its Content-Length never becomes a cached file.
    if (bytes && status == 200 && length > 0 && (announced < 0 || announced == length)) {
        save(type, name, bytes, length, flush);
    } else if (bytes && status == 200 && announced >= 0 && announced != length) {
        Print_Msg(3, __FILE__, __LINE__, "cut download %s (%d of %lld bytes)", url.c_str(), length,
                       static_cast<long long>(announced));
    }
    std::free(bytes);
}

bool ResourceManager::refetch(int type, const char* name) {
    if (refused(type, name)) return false;
    Print_Msg(3, __FILE__, __LINE__, "cached %s is empty or unreadable: fetched again", printable(name).c_str());
    // The old file must go first: Download reports no result, so if it failed, check would find
    // the broken copy and return true.
    remove(type, name);
    Download(type, name);
    return check(type, name);
}

bool ResourceManager::fetch(int type, const char* name) {
    if (check(type, name)) return true;
    Download(type, name);
    return check(type, name);
}

void ResourceManager::setFetchHook(FetchHook hook) { fetchHook() = std::move(hook); }

void ResourceManager::registerSoundFetch() {
    // The sound player has looked in the cache already: always Download.
    AppSoundPlayer::setFetch([](int type, const char* name) {
        Download(type, name);
        return check(type, name);
    });
}

bool ResourceManager::DownloadEx(int type, const char* name, kite::Node* target, kite::SEL_CallFuncO callback,
                                 bool autoRetry, int retries) {
    g_saveFailedForStorage = false;
    if (refused(type, name)) return false;
    std::string url = getResourceUrl(type, name);
    // The target is passed both as owner and as receiver. Neither the cache nor the fetch hook is
    // consulted, and nothing is stored here, so the receiver has to call save.
    return HttpConnection::connect(target, zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, target, callback,
                                   HttpResultKind_Data, false, autoRetry, false, retries);
}

unsigned char* ResourceManager::load(int type, const char* name, int& size) {
    size = 0;
    if (refused(type, name)) return nullptr;
    if (!check(type, name)) Download(type, name);
    std::vector<unsigned char> bytes;
    const std::string path = getCachePath(type, name);
    if (!File::readAll(path.c_str(), bytes) || bytes.empty()) {
        // A file still absent means the download above has just failed, so it is not tried again.
        // Only a file that exists but is unreadable or empty gets the single refetch.
        if (!Directory::exists(path.c_str()) || !refetch(type, name)) return nullptr;
        if (!File::readAll(path.c_str(), bytes) || bytes.empty()) return nullptr;
    }
    // A zero after the bytes (not counted): cached files are the server's
    // bytes alone, and a reader may take a text file as a C string.
    auto* out = static_cast<unsigned char*>(std::malloc(bytes.size() + 1));
    if (!out) return nullptr;
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = 0;
    size = static_cast<int>(bytes.size());
    return out;
}

namespace {

// A sprite of the image file at path; broken when the file is there but
// empty, not the image its name says, or not decodable.
kite::Sprite* readSprite(const std::string& path, kite::Image::Format format, bool& broken) {
    broken = false;
    std::vector<unsigned char> bytes;
    if (!File::readAll(path.c_str(), bytes)) {
        // A missing file is not broken: loadSprite has already tried to download it and should not
        // do so twice.
        broken = Directory::exists(path.c_str());
        return nullptr;
    }
    if (bytes.empty()) {
        broken = true;
        return nullptr;
    }
    if (kite::Image::detectFormat(bytes.data(), bytes.size()) != format) {
        Print_Msg(3, __FILE__, __LINE__, "%s is not the image its name says", path.c_str());
        broken = true;
        return nullptr;
    }
    auto* image = new kite::Image();
    const bool decoded = image->initWithImageData(bytes.data(), bytes.size());
    kite::Sprite* sprite = nullptr;
    if (decoded) {
        auto* texture = new kite::Texture2D();
        // A failure from here on leaves broken false, since the file did decode and fetching it
        // again would not help.
        if (texture->initWithImage(image)) {
            texture->setKey(path);
            kite::TextureCache::addVolatileTexture(texture, path);
            sprite = kite::Sprite::createWithTexture(texture);
        }
        texture->release();  // the sprite holds it
    } else {
        broken = true;
    }
    image->release();
    return sprite;
}

}  // namespace

kite::Sprite* ResourceManager::loadSprite(int type, const char* name) {
    if (refused(type, name)) return nullptr;
    if (!check(type, name)) Download(type, name);
    std::string path = getCachePath(type, name);
    std::string lower = lowerCase(path);
    // The file name picks the decoder; the engine decodes PNG and JPEG.
    kite::Image::Format format = kite::Image::kFmtRawData;
    // The first match wins, so "x.png.jpg" counts as PNG; lower-casing lets "A.PNG" match as well.
    // A name with none of these endings keeps kFmtRawData and gets no sprite, although the file
    // may have been downloaded above.
    if (lower.find(".png") != std::string::npos)
        format = kite::Image::kFmtPng;
    else if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos)
        format = kite::Image::kFmtJpeg;
    else if (lower.find(".tif") != std::string::npos)
        format = kite::Image::kFmtUnknown;  // no TIFF decoder here
    if (format != kite::Image::kFmtPng && format != kite::Image::kFmtJpeg) {
        if (Directory::exists(path.c_str())) Print_Msg(3, __FILE__, __LINE__, "no decoder for %s", path.c_str());
        return nullptr;
    }
    bool broken = false;
    kite::Sprite* sprite = readSprite(path, format, broken);
    // One retry at most: if the fresh copy is broken too, the result stays null. The path can be
    // reused because it depends on type and name alone.
    if (!sprite && broken && refetch(type, name)) sprite = readSprite(path, format, broken);
    return sprite;
}

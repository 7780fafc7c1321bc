// Where the engine finds a named file: as given (a full path, or one
// relative to the working folder), then in the cache folder (downloaded
// resources), then among the packaged assets.
//
//   std::vector<uint8_t> bytes;
//   if (kite::FileUtils::getInstance()->getFileData("btn.png", &bytes)) ...
//
// The cache folder and the asset manager come from providers: the framework
// installs its own at start-up (its "Cache" directory and the activity's
// asset manager); tests set their own. Without providers only names as
// given are found. A name with a ".." part is looked for only as given,
// never in the cache folder or the assets. Game thread, except getFileData
// (any thread, once the providers are set).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace android_asset {
struct Manager;
}

namespace kite {

class FileUtils {
public:
    static FileUtils* getInstance();

    struct Location {
        enum Kind { None, File, Asset };
        Kind kind = None;
        std::string path;  // the file's path, or the asset's path inside the assets
        bool found() const { return kind != None; }
        // A key naming the bytes: the file path, or "assets/" + the asset path.
        std::string key() const;
    };
    Location locate(const std::string& name) const;
    // The file's path for a name found as a plain file; "" otherwise.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return locate(name).found(); }
    // Reads the whole file; false when it is missing, unreadable or larger
    // than kMaxFileBytes.
    bool getFileData(const std::string& name, std::vector<uint8_t>* out) const;
    bool getFileData(const Location& where, std::vector<uint8_t>* out) const;

    // Providers: an empty function is none (no cache folder, no assets).
    void setCacheDirectoryProvider(std::function<std::string()> fn);
    void setAssetManagerProvider(std::function<android_asset::Manager*()> fn);
    std::string cacheDirectory() const;
    android_asset::Manager* assetManager() const;

    static constexpr size_t kMaxFileBytes = 256u << 20;

private:
    std::function<std::string()> cacheDir_;
    std::function<android_asset::Manager*()> assets_;
};

}  // namespace kite

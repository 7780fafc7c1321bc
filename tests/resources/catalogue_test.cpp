// The resource catalogue against the local resource server over a temporary
// cache: directories and URLs, the flat cache, refused names, blocking
// downloads and their failures, the master database's message reload,
// loading and decoding, the rebuild list, and the install of packaged files.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSImageList.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "ResourceTestKit.h"
#include "Resources/ResourceManager.h"
#include "engine/TextureCache.h"
#include "support/HttpConnectionTestPeer.h"

using restest::served;
using testing_support::exists;
using testing_support::listDir;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class Catalogue : public restest::ResourceTest {};

TEST_F(Catalogue, EveryTypeHasItsDirectoryAndUrl) {
    struct Row {
        int type;
        const char* dir;
    } rows[] = {{0, ""},          {1, "card"},        {2, "bg"},       {3, "ssp/image"},         {4, "ssp/data"},
                {5, "script"},    {6, "snd"},         {7, "other"},    {8, "room"},              {9, "item"},
                {10, "voice"},    {11, "episode"},    {12, "boss"},    {13, "mivet"},            {14, "chibi"},
                {15, "db"},       {16, "banner"},     {17, "patch"},   {18, "map"},              {19, "battle_arena"},
                {20, "global_menu"}, {21, "gift"},    {22, "bath_item"}, {23, "bath_ui"},
                {24, "banner/composition"}, {25, "ini"}, {26, ""},      {-1, ""},                 {1000, ""}};
    const std::string base = server.baseUrl() + "resources/";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_STREQ(ResourceManager::getResouceDirectory(r.type), r.dir);
        std::string url = ResourceManager::getResourceUrl(r.type, "f.png");
        if (r.type == 0)
            EXPECT_EQ(url, base + "f.png");
        else if (r.type > 0 && r.type < 26)
            EXPECT_EQ(url, base + r.dir + "/f.png");
        else
            EXPECT_EQ(url, "");  // no directory: nothing may be fetched
    }
    // A path of type 0 follows "resources/" directly; names are percent-encoded.
    EXPECT_EQ(ResourceManager::getResourceUrl(0, "tutorial/guide.png"), base + "tutorial/guide.png");
    EXPECT_EQ(ResourceManager::getResourceUrl(1, "a b+c%.png"), base + "card/a%20b%2Bc%25.png");
}

// Cut to the client's length, the URL would name another resource (its
// prefix), whose reply would be cached under the full name.
TEST_F(Catalogue, ANameWhoseUrlWouldBeCutIsRefusedWhole) {
    // A type 0 path of plain parts, exactly as long as a URL may be.
    const std::string base = server.baseUrl() + "resources/";
    std::string fits;
    while (base.size() + fits.size() + 200 < ResourceManager::kMaxUrlLength) fits += std::string(199, 'p') + "/";
    fits += std::string(ResourceManager::kMaxUrlLength - base.size() - fits.size() - 4, 'f') + ".png";
    EXPECT_EQ(ResourceManager::getResourceUrl(0, fits.c_str()), base + fits);
    const std::string over = fits.substr(0, fits.size() - 4) + "x.png";
    // The prefix the cut URL would fetch is served: the refusal is what keeps it out.
    server.route("GET", "/resources/" + over.substr(0, fits.size()), [](const devserver::Request&) {
        return devserver::Reply::text(200, "the prefix's bytes");
    });
    const size_t logBefore = diagnostics().size();
    EXPECT_EQ(ResourceManager::getResourceUrl(0, over.c_str()), "");
    ResourceManager::Download(0, over.c_str());
    EXPECT_FALSE(ResourceManager::DownloadEx(0, over.c_str(), scene, nullptr, false));
    int size = 3;
    EXPECT_EQ(ResourceManager::load(0, over.c_str(), size), nullptr);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(listDir(cache).empty());
    int lines = 0;
    const std::string written = diagnostics().substr(logBefore);
    for (size_t at = written.find("its URL is longer than 1023"); at != std::string::npos;
         at = written.find("its URL is longer than 1023", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3);  // one per refused call
    // Percent-encoding counts: a name that fits only unencoded is refused too.
    const std::string spaced = fits.substr(0, fits.size() - 6) + " .png";
    EXPECT_EQ(ResourceManager::getResourceUrl(0, spaced.c_str()), "");
}

TEST_F(Catalogue, TheCacheIsFlatAndType0KeepsTheLastPart) {
    EXPECT_FALSE(ResourceManager::check(0, "a/b/c.png"));
    writeFile(cached("c.png"), "x");
    EXPECT_TRUE(ResourceManager::check(0, "a/b/c.png"));
    EXPECT_TRUE(ResourceManager::check(7, "c.png"));  // one file, whatever the type

    EXPECT_TRUE(ResourceManager::save(1, "saved.bin", "abc", 3));
    EXPECT_EQ(readFile(cached("saved.bin")), "abc");
    EXPECT_TRUE(ResourceManager::save(1, "saved.bin", "z", 1));  // replaced whole
    EXPECT_EQ(readFile(cached("saved.bin")), "z");
    EXPECT_TRUE(ResourceManager::remove(1, "saved.bin"));
    EXPECT_FALSE(ResourceManager::remove(1, "saved.bin"));
    EXPECT_FALSE(inCache("saved.bin"));
}

TEST_F(Catalogue, RefusedNamesTouchNothing) {
    writeFile(device.file("outside.png"), served("card/card_1001.png"));
    struct Row {
        int type;
        const char* name;
    } rows[] = {{1, nullptr},     {1, ""},           {1, "../outside.png"}, {1, "a/b.png"}, {1, "a\\b.png"},
                {1, "x\n.png"},   {1, "."},          {0, "../outside.png"}, {0, "a//b.png"}, {0, "/abs.png"},
                {0, "tutorial/"}, {26, "card_1001.png"}, {-1, "card_1001.png"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name ? r.name : "(null)");
        EXPECT_FALSE(ResourceManager::save(r.type, r.name, "abc", 3));
        EXPECT_FALSE(ResourceManager::check(r.type, r.name));
        EXPECT_FALSE(ResourceManager::remove(r.type, r.name));
        ResourceManager::Download(r.type, r.name);
        int size = 7;
        EXPECT_EQ(ResourceManager::load(r.type, r.name, size), nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(ResourceManager::loadSprite(r.type, r.name), nullptr);
        EXPECT_FALSE(ResourceManager::DownloadEx(r.type, r.name, scene, nullptr, false));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(listDir(cache).empty());
    EXPECT_TRUE(exists(device.file("outside.png")));
    EXPECT_TRUE(logged("refused resource 1 \"../outside.png\""));
    EXPECT_TRUE(logged("refused resource 1 \"x\\x0A.png\""));  // no raw control bytes in the log
}

TEST_F(Catalogue, DownloadStoresExactlyTheServersBytes) {
    ResourceManager::Download(1, "card_1001.png");
    EXPECT_EQ(readFile(cached("card_1001.png")), served("card/card_1001.png"));
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 1u);

    ResourceManager::Download(0, "tutorial/guide.png");
    EXPECT_EQ(readFile(cached("guide.png")), served("tutorial/guide.png"));
    EXPECT_FALSE(exists(cached("tutorial")));
}

TEST_F(Catalogue, FailedDownloadsLeaveNothingAndReportNothing) {
    devserver::Fault status500;
    status500.status = 500;
    server.fault("/resources/bg/bg_main.jpg", status500);
    devserver::Fault cut;
    cut.cutAfter = 10;
    server.fault("/resources/card/card_1001.png", cut);

    ResourceManager::Download(1, "missing.png");      // 404
    ResourceManager::Download(2, "bg_main.jpg");      // 500
    ResourceManager::Download(1, "card_1001.png");    // the body ends early
    EXPECT_EQ(hits("/resources/card/missing.png"), 1u);
    EXPECT_EQ(hits("/resources/card/card_1001.png"), 1u);
    EXPECT_TRUE(listDir(cache).empty());  // no partial, no temporary file
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_TRUE(kite::MessageBoxRecorder::getInstance()->records().empty());

    // The file arrives whole once the server sends it whole.
    server.clearFaults();
    ResourceManager::Download(1, "card_1001.png");
    EXPECT_EQ(readFile(cached("card_1001.png")), served("card/card_1001.png"));
}

TEST_F(Catalogue, TheMasterDatabaseReloadsTheMessageTable) {
    ASSERT_EQ(r4MessageManager::Count(), 0);
    ResourceManager::Download(15, ResourceManager::kMasterDbName);
    ASSERT_TRUE(inCache(ResourceManager::kMasterDbName));
    EXPECT_GT(r4MessageManager::Count(), 0);

    // A plain save of its bytes reloads it too.
    std::string bytes = readFile(cached(ResourceManager::kMasterDbName));
    ASSERT_TRUE(ResourceManager::remove(15, ResourceManager::kMasterDbName));
    r4MessageManager::Load_DB();
    ASSERT_EQ(r4MessageManager::Count(), 0);
    ASSERT_TRUE(ResourceManager::save(15, ResourceManager::kMasterDbName, bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_GT(r4MessageManager::Count(), 0);
}

TEST_F(Catalogue, LoadGivesTheStoredBytesFetchingWhatIsMissing) {
    int size = 0;
    unsigned char* bytes = ResourceManager::load(5, "tutorial_01.sc", size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), served("script/tutorial_01.sc"));
    EXPECT_EQ(bytes[size], 0);  // a zero after the bytes, for readers of texts
    std::free(bytes);
    bytes = ResourceManager::load(5, "tutorial_01.sc", size);  // from the cache now
    std::free(bytes);
    EXPECT_EQ(hits("/resources/script/tutorial_01.sc"), 1u);

    size = 5;
    EXPECT_EQ(ResourceManager::load(5, "none.sc", size), nullptr);
    EXPECT_EQ(size, 0);

    // An empty cached file the server does not have reads as nothing.
    writeFile(cached("empty.ini"), "");
    bytes = ResourceManager::load(25, "empty.ini", size);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(inCache("empty.ini"));
}

// What a power loss before a batch's flush can leave, or a damaged copy:
// the loaders fetch the file again instead of showing it broken.
TEST_F(Catalogue, AnEmptyOrUndecodableCachedFileIsFetchedAgainWhenLoaded) {
    struct Row {
        const char* what;
        int type;
        const char* name;
        std::string servedPath;
        std::string left;  // the cached copy found
        std::function<bool()> loads;
    };
    auto loadsScript = [] {
        int size = 0;
        unsigned char* bytes = ResourceManager::load(5, "tutorial_01.sc", size);
        std::free(bytes);
        return bytes && size > 0;
    };
    auto loadsSprite = [] { return ResourceManager::loadSprite(1, "card_1001.png") != nullptr; };
    // The busy indicator's animation, and its texture.
    auto loadsAnimation = [] { return SSController::load(5, 4, nullptr) != nullptr; };
    ASSERT_TRUE(loadsAnimation());
    ASSERT_NE(SSController::getPlayerSSimageND(5), nullptr);
    const std::string texture = SSController::getPlayerSSimageND(5)[0];
    auto animationTextureLoads = [] {
        SSController::release();
        return SSController::load(5, 4, nullptr) && SSController::getImageList(5)->getTexture(0);
    };
    const std::vector<Row> rows = {
        {"an empty script", 5, "tutorial_01.sc", "script/tutorial_01.sc", "", loadsScript},
        {"an empty picture", 1, "card_1001.png", "card/card_1001.png", "", loadsSprite},
        {"a picture that does not decode", 1, "card_1001.png", "card/card_1001.png", "\x89PNG\r\n\x1a\n cut",
         loadsSprite},
        {"an empty animation", 4, "cmm_indicator_anim.ssd", "ssp/data/cmm_indicator_anim.ssd", "", loadsAnimation},
        {"an animation that does not parse", 4, "cmm_indicator_anim.ssd", "ssp/data/cmm_indicator_anim.ssd", "SSD1",
         loadsAnimation},
        {"an animation's empty texture", 3, texture.c_str(), "ssp/image/" + texture, "",
         animationTextureLoads},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SSController::release();
        server.clearRequests();
        writeFile(cached(r.name), r.left);
        EXPECT_TRUE(r.loads());
        EXPECT_EQ(readFile(cached(r.name)), served(r.servedPath));
        EXPECT_EQ(hits("/resources/" + r.servedPath), 1u);
        EXPECT_TRUE(logged("is empty or unreadable: fetched again"));
    }
}

TEST_F(Catalogue, SpritesAreDecodedByTheirNameOnTexturesOfTheirOwn) {
    struct Row {
        int type;
        const char* name;
        int width, height;  // 0: no sprite
    } rows[] = {{1, "card_1001.png", 30, 20}, {2, "bg_main.jpg", 40, 24}, {7, "upper.PNG", 30, 20},
                {16, "broken.png", 0, 0},     {1, "missing.png", 0, 0}};
    kite::TextureCache* cacheOfTextures = kite::TextureCache::getInstance();
    size_t before = cacheOfTextures->textureCount();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        kite::Sprite* s = ResourceManager::loadSprite(r.type, r.name);
        if (!r.width) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isAutoreleased());
        ASSERT_NE(s->getTexture(), nullptr);
        EXPECT_EQ(s->getTexture()->getPixelsWide(), r.width);
        EXPECT_EQ(s->getTexture()->getPixelsHigh(), r.height);
        EXPECT_EQ(kite::TextureCache::volatileTexturePath(s->getTexture()), cached(r.name));
    }
    // A JPEG under a PNG name is not decoded.
    writeFile(cached("liar.png"), served("bg/bg_main.jpg"));
    EXPECT_EQ(ResourceManager::loadSprite(1, "liar.png"), nullptr);

    kite::Sprite* a = ResourceManager::loadSprite(1, "card_1001.png");
    kite::Sprite* b = ResourceManager::loadSprite(1, "card_1001.png");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->getTexture(), b->getTexture());
    EXPECT_EQ(cacheOfTextures->textureCount(), before);

    // After a lost context the texture is read again from its file.
    a->retain();
    testing_support::frames(1);  // the others go with the pool
    EXPECT_EQ(kite::TextureCache::volatileTextureCount(), 1u);
    writeFile(cached("card_1001.png"), served("bg/bg_main.jpg"));
    cacheOfTextures->reloadAllTextures();
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 40);
    a->release();
    EXPECT_EQ(kite::TextureCache::volatileTextureCount(), 0u);
}

TEST_F(Catalogue, InstallReplacesShippedFilesOncePerVersion) {
    const std::string packaged = readFile(restest::fixtures() + "/resources-assets/startup.ini");
    ASSERT_FALSE(gameData::Check_AppVersion("1.0.4"));  // a fresh device: first start of this version
    writeFile(cached("startup.ini"), "older copy");
    ResourceManager::Install(25, "startup.ini");
    EXPECT_EQ(readFile(cached("startup.ini")), packaged);
    ResourceManager::Install(25, "not_packaged.ini");
    EXPECT_FALSE(inCache("not_packaged.ini"));

    ASSERT_TRUE(gameData::Save_AppVersion());  // later starts keep what is cached
    writeFile(cached("startup.ini"), "server copy");
    ResourceManager::Install(25, "startup.ini");
    EXPECT_EQ(readFile(cached("startup.ini")), "server copy");
    ResourceManager::Install(4, "cmm_nowloading_anim.ssd");  // missing: copied
    EXPECT_EQ(readFile(cached("cmm_nowloading_anim.ssd")),
              readFile(restest::fixtures() + "/resources-assets/cmm_nowloading_anim.ssd"));
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace

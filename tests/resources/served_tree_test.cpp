// The local resource server's tree: which request paths name a file, the
// shape of the two lists the start-up reads, and the files they name.
#include <picojson.h>

#include <cstdlib>
#include <string>

#include "Http/HttpConnection.h"
#include "ResourceTestKit.h"
#include "Resources/ResourceManager.h"

namespace {

// Tests the tree at two levels: world.resourceFile() is asked directly whether a request path
// names a file, and get() and json() go through the game's blocking client, so the routes and
// replies are covered too. The list test joins the two, reading both lists over HTTP and asking
// resourceFile() about the names in them.
class ServedTree : public restest::ResourceTest {
protected:
    // Blocking GET of a path of the server; the body, status in *status.
    std::string get(const std::string& path, int* status) {
        int length = 0;
        // Callers pass the path without a leading slash, unlike resourceFile(), which takes it
        // with one.
        char* bytes = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, (server.baseUrl() + path).c_str(),
                                                nullptr, &length, status, true, false);
        // Built from the length and not as a C string, because a picture's bytes may include
        // zeros. A null reply becomes an empty string.
        std::string out = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
        // The buffer belongs to the caller once connect_s returns; free() accepts null, so a
        // failed request needs no case of its own.
        std::free(bytes);
        return out;
    }
    picojson::value json(const std::string& path) {
        int status = 0;
        picojson::value v;
        // parse() returns its error text, empty on success, and get() fills status on the way, so
        // both are checked only afterwards.
        std::string err = picojson::parse(v, get(path, &status));
        EXPECT_EQ(status, 200) << path;
        EXPECT_EQ(err, "") << path;
        return v;
    }
};

TEST_F(ServedTree, OnlyPathsInsideTheTreeNameFiles) {
    // The rows with dot segments or a double slash would lead to a real picture if they were
    // tidied up; they are refused for their form, not for a missing target.
    struct Row {
        const char* path;
        bool file;
    } rows[] = {{"/resources/card/card_1001.png", true}, {"/resources/tutorial/guide.png", true},
                {"/resources/script/tutorial_01.sc", true}, {"/resources/card", false},
                {"/resources/", false},                  {"/resources/../resources/card/card_1001.png", false},
                {"/resources/card/../card/card_1001.png", false}, {"/resources/card//card_1001.png", false},
                {"/resources/./card/card_1001.png", false},       {"/other/card/card_1001.png", false},
                {"/resources/card/none.png", false}};
    for (const Row& r : rows) {
        std::string file;
        EXPECT_EQ(world.resourceFile(r.path, file), r.file) << r.path;
    }
    int status = 0;
    EXPECT_EQ(get("resources/card/card_1001.png", &status), restest::served("card/card_1001.png"));
    EXPECT_EQ(status, 200);
    get("resources/card/none.png", &status);
    EXPECT_EQ(status, 404);
    get("resources/card", &status);
    EXPECT_EQ(status, 404);
    // The master database keeps its own route.
    EXPECT_EQ(get("resources/db/" + std::string(ResourceManager::kMasterDbName), &status).size(),
              restest::served("db/" + std::string(ResourceManager::kMasterDbName)).size());
}

TEST_F(ServedTree, TheListsHaveTheirShapeAndNameServedFiles) {
    picojson::value stamps = json("resources/timestamp.json");
    ASSERT_TRUE(stamps.is<picojson::object>());
    EXPECT_TRUE(stamps.get("version").is<double>());
    int listed = 0;
    for (int type = 1; type < RESOURCE_TYPE_COUNT; ++type) {
        const picojson::value& list = stamps.get(ResourceManager::getResouceDirectory(type));
        // picojson gives a null value for an absent key, so a type without a list is skipped; the
        // count after the loop keeps a nearly empty reply from passing.
        if (list.is<picojson::null>()) continue;
        ASSERT_TRUE(list.is<picojson::array>()) << type;
        for (const picojson::value& e : list.get<picojson::array>()) {
            // Asserted, not just expected, because get<std::string>() below must not run on a
            // value of another type.
            ASSERT_TRUE(e.get("name").is<std::string>());
            EXPECT_TRUE(e.get("time").is<double>());
            std::string name = e.get("name").get<std::string>();
            std::string file;
            EXPECT_TRUE(world.resourceFile(std::string("/resources/") + ResourceManager::getResouceDirectory(type) +
                                               "/" + name,
                                           file))
                << name;
            ++listed;
        }
    }
    EXPECT_GT(listed, 5);

    picojson::value downloads = json("resources/download.json");
    // Both keys are required here: an absent one reads as null and fails the array check. Each key
    // is also the folder its files are served from.
    for (const char* key : {"snd", "voice"}) {
        const picojson::value& list = downloads.get(key);
        ASSERT_TRUE(list.is<picojson::array>()) << key;
        for (const picojson::value& e : list.get<picojson::array>()) {
            std::string file;
            EXPECT_TRUE(world.resourceFile(std::string("/resources/") + key + "/" + e.get("name").get<std::string>(), file));
        }
    }
}

}  // namespace

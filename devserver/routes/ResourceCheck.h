// The resource check's side of the world for tests: the timestamp list's
// version, a directory's time, the optional downloads and the push tokens
// received. The same moves are open to scripts as control paths:
//
//   GET /_devserver/resources/version?set=4              the list's version
//   GET /_devserver/resources/time?dir=card&set=N        a directory's time (no dir: every listed one)
//   GET /_devserver/resources/time?dir=card&advance=N    moved forward by N seconds
//   GET /_devserver/push_tokens                          one "token session" line per upload accepted
//
// "users/update_token" takes only {"push_notification_token": <text>} as
// JSON with a session (400, 415 or 401 otherwise) and answers {} with 200.
//
//   devserver::resourcecheck::setDirectoryTime(world, "card", now + 60);   // every card file is newer
//   std::vector<std::string> t = devserver::resourcecheck::pushTokens(world);
//
// The timestamp list names every file the tree serves below each listed
// directory, each with its directory's time. Any thread.
#pragma once
#include <string>
#include <vector>

#include "World.h"

namespace devserver {
namespace resourcecheck {

// The route patterns, for a test that answers one of the lists itself.
extern const char* const kTimestampPattern;
extern const char* const kDownloadPattern;
extern const char* const kUpdateTokenPattern;

void setListVersion(World& world, double version);
// "" sets every listed directory; an unlisted directory becomes listed.
void setDirectoryTime(World& world, const std::string& dir, long seconds);
long directoryTime(World& world, const std::string& dir);  // 0 when not listed
// Replaces one of the download lists ("snd", "voice"); erase drops the key.
void setDownloads(World& world, const std::string& key, const std::vector<std::string>& names);
void eraseDownloads(World& world, const std::string& key);
// The tokens accepted, in order.
std::vector<std::string> pushTokens(World& world);
std::vector<World::ResourceCheckWorld::Token> pushUploads(World& world);

// The two lists as the routes answer them.
std::string timestampList(World& world);
std::string downloadList(World& world);

}  // namespace resourcecheck
}  // namespace devserver

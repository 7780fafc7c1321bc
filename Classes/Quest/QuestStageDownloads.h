// Everything a started stage needs on the device before its map opens: the
// map's, its battles' and its scripts' sounds, pictures, scripts,
// animations and voices, in the order the stage-start queue fetches them.
//
//   for (const QuestStageDownloads::File& f : QuestStageDownloads::list(gd->questJson[0], gd->userDeck,
//                                                                       gd->questDeckIndex, gd->tutorialInProgress))
//       layer->Add_QueueRequest(f.type, f.name.c_str());   // the download layer skips the cached ones
//
// In order: the quest's sound effects, jingles and themes; the card
// pictures (sizes 0 to 7) of the deck's line leaders; the stage's picture,
// music, start script (not in the tutorial), boss script, picture and
// pictures, event item background, mini characters and map backgrounds;
// the squares' opponents and drops, the symbols' and the rivals' files;
// the deck's voices (categories 1000, 2000, 3000, 3001, read from the
// master database). Names are the server's: the queue takes plain file
// names only. Game thread (the master database and the shared name
// texts).
#pragma once
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/UserDeck.h"

namespace QuestStageDownloads {

struct File {
    int type;
    std::string name;
    bool operator==(const File& o) const { return type == o.type && name == o.name; }
};

std::vector<File> list(const picojson::object& stage, const UserDeck& decks, int deck, bool tutorial);

}  // namespace QuestStageDownloads

// Reads a list reply of quest select ("stages", "middle_areas/1/small_areas",
// "small_areas/%d/stages") into the AreaList, and names every file the list
// needs before it can be laid out, in the order the download queue takes
// them.
//
//   std::vector<AreaListReader::Download> files;
//   picojson::array links;
//   AreaListReader::Reward reward{gd->pendingRewardFlag, gd->pendingRewardId, gd->pendingRewardKind};
//   AreaListReader::Result r = AreaListReader::read(text, eventId, kind, reward, list, files, links);
//   for (const auto& f : files) queue->Add_QueueRequest(f.type, f.name.c_str());
//   kind = r.kind; selectedId = r.selectedId;
//
// The list is cleared first. Rows: "middle_areas" when not empty, else
// "small_areas" (areas, kind 1, or 3 in an event), else "stages" (kind 2,
// or 4); with none of them the kind stays the one given and no row is
// read. At most AreaList::kMaxRecords rows are read. Numbers are read
// with JSON::getInteger (a number or a number's text); badges are held to
// 0 ... 3 and completions to 0 ... 100. Texts are cut on a character
// boundary; a file name that does not fit its 32-byte field is logged and
// read as empty (a cut name would name another file). The counting walk:
// an active row counts and becomes the last active one, an inactive extra
// stage shortens the total while the walk runs; the last active row's id
// (row 0's with none active, 0 without rows) is the list's default
// selection.
//
// Files, in order: the pending area reward's pictures (card type 1 for
// "Fairy" and "Oval", else the item's two pictures, type 9), the music
// (type 6, when "bgm" gave a name), a stage list's prologue and epilogue
// scripts (5) and its background (2), each row's boss picture (12) and
// an area's selected (11) and unselected (2) map pictures, every link's
// and link button's banner (16), and "tutorial_04.sc" (5). Empty names are
// left out; the queue refuses names that are not plain file names.
//
// A text that is not JSON (the client's error text among them) reads as
// an empty reply. Pure apart from the log line; any thread.
#pragma once
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Quest/AreaList.h"

namespace AreaListReader {

struct Download {
    int type;
    std::string name;
    bool operator==(const Download& o) const { return type == o.type && name == o.name; }
};

// gameData's pending area reward.
struct Reward {
    bool present = false;
    int id = 0;
    std::string kind;  // "Fairy" or "Oval" a card, anything else an item
};

struct Result {
    int kind = 0;        // the list's kind (also in list.kind)
    int selectedId = 0;  // the list's last active id
};

constexpr const char* kStoryCompleteScript = "tutorial_04.sc";
constexpr const char* kStageMapImage = "own.png";

Result read(const char* text, int eventId, int kind, const Reward& reward, AreaList& list,
            std::vector<Download>& files, picojson::array& links);

// The 32-byte file field's copy: empty, with one log line, when the name
// does not fit whole.
void copyFileName(char (&field)[32], const std::string& name, const char* key);

}  // namespace AreaListReader

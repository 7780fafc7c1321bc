// What the quest result's info window shows of a cleared stage's finish
// reply, apart from its nodes: every line, header, coloured text and
// thumbnail with its place in the content layer (y from the top, 480 at the
// layer's top edge), the content height, and the two facts handed to quest
// select (a completed small area's reward, the first stage's story).
//
//   QuestResultInfoRules::Content c = QuestResultInfoRules::layout(reply, stageId, rewards,
//       [&](const QuestResultInfoRules::Piece& p) { return makeNode(p) != nullptr; });
//   float h = c.height;                                   // 480 - (last y - 45)
//   if (c.areaRewardPresent) ...;                         // id, name, type of the last reward object
//
// The place function makes the piece's node and says whether it could;
// the lines of AP, area and mini character move the running y whether or
// not theirs could be made, every later piece only when it was. Message
// texts come from the message table (r4MessageManager) and are filled by
// MessageFormat (1047, 1048 and 1050 are shown as they stand), each cut to
// at most 255 bytes on a character boundary; every list of the reply is
// read to at most 10 entries. Game thread (the message table).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/JSON.h"

namespace QuestResultInfoRules {

constexpr float kTop = 460;          // the first line's y
constexpr float kLayerHeight = 480;  // the content layer's height
constexpr int kMaxListed = 10;       // entries taken of each list of the reply
constexpr std::size_t kMaxText = 255;
constexpr int kStoryStage = 100101;  // the stage whose full completion ends the first story

// One event reward of the reply ("event_rewards"): 1 text, 2 icons, 3 icons then a text.
struct EventReward {
    int32_t type = 0;
    std::string message;
    std::vector<std::string> icons;  // resource paths (type 0)
};
// The reply's event rewards in its order; an entry that is no object, and
// an icon that is no text, are left out. The result scene reads them once,
// on entry, into the list its downloads and its info window take.
std::vector<EventReward> readEventRewards(const picojson::object& reply);

enum class PieceKind {
    Decoration,  // a line's picture at (x, y), centred
    LineLabel,   // Arial 12, box 300 x 20, centred, coloured
    Header,      // Arial 11, white, box 280 x boxHeight, anchored at its top centre
    ColorText,   // colour-tagged text, Arial 11, left aligned
    EventIcon,   // a resource path (type 0), anchored at its top centre, scale 0.6
    CardThumb,   // an owned card's thumbnail (userCardId), anchored at its top centre, scale 0.6
};

struct Piece {
    PieceKind kind = PieceKind::Header;
    float x = 0, y = 0;
    std::string text;       // the label's text, the picture's file or the icon's path
    uint8_t r = 255, g = 255, b = 255;
    float boxHeight = 0;    // headers
    int32_t userCardId = 0; // card thumbnails
};

struct Content {
    std::vector<Piece> pieces;  // in the order they were placed (made or not)
    float height = 0;
    bool areaRewardPresent = false;  // "small_area_complete_rewards" is not empty
    int areaRewardObjects = 0;       // its non-empty objects read; the last gave id, name and type
    int32_t areaRewardId = 0;
    std::string areaRewardName, areaRewardType;  // at most 255 bytes each
    bool storyComplete = false;
};

using Place = std::function<bool(const Piece&)>;

Content layout(const picojson::object& reply, int32_t stageId, const std::vector<EventReward>& rewards,
               const Place& place);

// The text cut to at most maxBytes, never inside a character.
std::string cut(const std::string& text, std::size_t maxBytes = kMaxText);

}  // namespace QuestResultInfoRules

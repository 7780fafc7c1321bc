// The reinforce scene's server texts: the compositions reply, the element
// costs reply, the execute reply and the execute body, read and written
// through the JSON layer.
//
//   ReinforceCodec::Top top = ReinforceCodec::readTop(text);        // base, candidates, buttons, rewards
//   ReinforceCodec::Costs costs = ReinforceCodec::readCosts(text);
//   std::string url = ReinforceCodec::readReturnUrl(text);          // "" when there is none
//   std::string body = ReinforceCodec::executeBody({41, 7});        // {"element_ids":[41,7]}
//
// Cards are read by AppDatabase::Get_FairyInfoFromJson over the master
// tables in the game state. A text that is not a JSON object reads as an
// empty one (no base, no candidates, no buttons, no rewards, no costs).
// List elements that are not objects, and candidates without a user card
// id of 1 or more, are skipped: such an entry names no card the player
// could choose or the server could fuse. Game thread only (the master
// tables).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Scene/CompositionCardInfo.h"
#include "Scene/EvButtonInfo.h"
#include "Scene/ReinforceEventReward.h"

namespace mivet {
namespace ReinforceCodec {

struct Candidate {
    FairyCardInfo card;
    CompositionCardInfo record;
};

struct Top {
    FairyCardInfo base;                  // "base_user_fairy"; an empty card for an id below 1
    std::vector<Candidate> candidates;   // "elements", in reply order
    size_t listed = 0;                   // entries of "elements", skipped ones included
    std::array<EvButtonInfo, 3> buttons; // "left_button", "center_button", "right_button"
    std::vector<ReinforceEventReward> rewards;
    int32_t selectedLimitCount = 0;      // read, never used: the limit is always 20
};
Top readTop(const char* text);

struct Cost {
    int32_t userFairyId = 0;
    int32_t composeCost = 0;
};
struct Costs {
    std::vector<Cost> costs;
    size_t listed = 0;  // entries of "elements", skipped ones included
};
// "elements" of "/compositions/%d/elements": {"user_fairy_id", "compose_cost"}.
Costs readCosts(const char* text);

// "return_url" when it is a text, else "".
std::string readReturnUrl(const char* text);

// {"element_ids":[...]} with the ids as JSON integers, in the order given.
std::string executeBody(const std::vector<int32_t>& ids);

}  // namespace ReinforceCodec
}  // namespace mivet

// The bath's records and the reading and writing of its two calls: the
// start reply ("baths/start": the characters, the lines, the questions, the
// items offered), the finish body and reply ("baths/finish": the item used,
// the bond before and after, the closing lines and voices).
//
//   bath::BathInfo info;
//   BathReplyCodec::readStart(replyText, info);          // false: no object (the lists stay empty)
//   std::string body = BathReplyCodec::finishBody(info); // {"bath_item_id", "main_user_fairy_id", "user_fairy_ids"}
//   BathReplyCodec::readFinish(replyText, info);
//
// Replies are read through the checked reader: a missing or mistyped key
// reads 0 or empty. Sound and picture names are kept as the server sent
// them (".m4a" appended to voices and effects); they become paths only
// through the resource catalogue and the sound player, which refuse names
// that are not plain file names. Item names are cut to 63 bytes on a
// character boundary. At most three characters are kept. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/BathItemInfo.h"

namespace bath {

// One line a character says.
struct MivetMessage {
    std::string name;   // the speaker's character name
    std::string text;
    std::string se;     // sound effect file, "" for none
    std::string voice;  // voice file, "" for none
    int wait = 3;       // seconds before the line goes on by itself
    int mivetId = 0;    // the speaker; 0 keeps the portrait shown
};

struct BathCharacter {
    int32_t id = 0;     // user card id
    std::string image;  // picture in the card directory
};

struct BathItem {
    int32_t id = 0;
    int32_t quantity = 0;  // -1: no count
    char name[64] = {};
    BathItemInfo info;     // its thumbnail and large picture
};

struct BathInfo {
    static constexpr int kMaxCharacters = 3;
    static constexpr int kMaxItemsShown = 2;

    std::vector<std::string> beforeLines;
    std::vector<std::string> afterLines;
    std::vector<MivetMessage> freeTalk;
    std::vector<MivetMessage> questions;
    std::vector<MivetMessage> resultLines;
    std::vector<std::string> afterVoices;
    int chosenItem = -1;
    int32_t mainCharacter = 0;
    BathCharacter characters[kMaxCharacters];
    int characterCount = 0;
    std::vector<BathItem> items;
    std::string bondMessage;
    double bondBefore = 0;  // percent
    double bondAfter = 0;
};

}  // namespace bath

class BathReplyCodec {
public:
    // The start reply into info (its lists replaced); false when the text
    // is no JSON object.
    static bool readStart(const char* text, bath::BathInfo& info);
    // The finish reply into info; false when the text is no JSON object.
    static bool readFinish(const char* text, bath::BathInfo& info);
    // The finish call's body: the chosen item's id, the main character and
    // the characters' ids above 0 in their order.
    static std::string finishBody(const bath::BathInfo& info);
    // The quantity line under an item: message 1088 with the count when it
    // is 1 or more, 1156 with it when 0, 1157 for -1 (no count).
    static std::string quantityText(int32_t quantity);
    // Whether an item of the first two may be chosen (its quantity is not 0).
    static bool choosable(const bath::BathInfo& info);
    // The x of character picture i of count (one at 160; two at 100 and 220;
    // three at 160, 70 and 250).
    static float characterX(int count, int i);
};

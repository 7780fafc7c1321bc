// My page's two replies as records: the banner list ("banners") and the home
// message ("users/message": news, marquee messages, the one-shot page, the
// leaders' lines and voices).
//
//   MypageReply::HTTP_INFO info;
//   MypageReply::readBanners(bannerText, info);            // status 1 rotating, 2 the event banner
//   MypageReply::readMessage(messageText, info, *gameData::getInstance());
//   for (const MypageReply::HTTP_INFO_NEWS& n : info.news) ...;   // n.url "" when the server sent "null"
//
// Both are read with the JSON layer and never fail: a text that is not a
// JSON object, or a failure text ("{ error: code=%d}"), leaves the lists
// empty. The banner list is read only under "banenrs", as the server spells
// it. Texts (news, leader lines, the guild, marquee messages, URLs and
// names) are taken only from JSON strings; any other kind reads as empty.
// The message reply also writes the game state: the marquee list (emptied
// first) and the player record's one-shot flag and path. A one-shot path
// longer than UserProfile::oneshotPath holds is refused whole (logged; no
// page opens) rather than cut.
//
// Pure value operations on the records given; game thread (the game state).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/VoiceCardInfo.h"

class gameData;

namespace MypageReply {

// One banner of "banenrs".
struct HTTP_INFO_BANNER {
    int32_t id = 0;
    std::string url;
    std::string image_file;
    std::string native;
};

// One entry of "news"; url is empty when the server sent "null".
struct HTTP_INFO_NEWS {
    int32_t kind = 0;
    std::string text;
    std::string url;
};

// One entry of "marquee_messages".
struct HTTP_INFO_MARQUEE {
    int32_t category = 0;
    std::string message;
};

// Everything the two replies give, and the voices of the three lines'
// leaders (filled by the main download).
struct HTTP_INFO {
    bool forceTopic = false;
    std::vector<HTTP_INFO_NEWS> news;
    std::vector<HTTP_INFO_MARQUEE> marquees;
    std::vector<HTTP_INFO_BANNER> banners;  // the rotating banners, in reply order
    HTTP_INFO_BANNER eventBanner;           // the last status-2 banner; empty when none
    std::string leaderMessage[3];           // lines 1 to 3
    std::string mypageVoice;
    std::string leaderVoice[3];
    std::string guildName;
    VoiceCardInfo leaderVoices[3];
};

// The banner statuses.
constexpr int kStatusRotating = 1;
constexpr int kStatusEvent = 2;
// The longest one-shot path the player record keeps.
constexpr unsigned kOneshotPathMax = 127;

// Appends the rotating banners and replaces the event banner; other
// statuses are dropped. A null text reads as an empty reply.
void readBanners(const char* text, HTTP_INFO& info);
// The eight keys of the message reply into info, the marquee messages also
// into the game state (Clear_Marquee, then Pushback_Marquee for each), the
// one-shot flag and path into the game state's player record (the path
// cleared first; an absent, non-text or too long path leaves the flag
// false).
void readMessage(const char* text, HTTP_INFO& info, gameData& game);

}  // namespace MypageReply

// My page's decisions that need no screen: where a banner, a native word or a
// news entry leads, the page addresses it builds, the gauge's red tint, the
// voice file a reply's text names, the line tabs' pictures and the files
// the screen downloads before it is built.
//
//   SceneId next;
//   if (MypageRules::nativeTarget("battlearena", next)) SceneRoutes::replace(next);
//   MypageRules::Tap t = MypageRules::bannerTap(banner);   // scene, page or store review
//   std::string page = MypageRules::newsUrl(base, news);    // "" when the entry opens no page
//   int alpha = MypageRules::tintAlpha(profile.skbGauge);   // 0 at 100, 255 at 0 and below
//   MypageRules::queueMainDownloads(deck, info, voices, [&](int type, const std::string& name) {...});
//
// Page addresses are built whole (no cut): the web page scene gets the page
// the server named or none. Native words match exactly ("Odekake" is no
// word). A voice text that is empty or holds "null" names no file.
//
// Pure functions, except queueMainDownloads, which reads the game state's
// owned cards and the master database; game thread.
#pragma once
#include <functional>
#include <string>

#include "Common/SystemVoiceInfo.h"
#include "Common/UserDeck.h"
#include "Scene/MypageReplyCodec.h"
#include "Scene/SceneRoutes.h"

namespace MypageRules {

// ---- where things lead
// The screen of a banner's native word; false for any other word (an
// empty one included).
bool nativeTarget(const std::string& word, SceneId& out);
// The screen of a news entry without a URL: 12 the bath, 13 the arena, 11
// and 14 the room; false for any other kind.
bool newsTarget(int kind, SceneId& out);

struct Tap {
    enum Kind { None, Scene, Page, Review };
    Kind kind = None;
    SceneId scene = SceneId::Mypage;
    std::string url;  // Page and Review
};
// A rotating banner: its native word first; then an empty word or any
// other word opens its URL as a page, "link" the store's review page at it.
Tap bannerTap(const MypageReply::HTTP_INFO_BANNER& banner);
// The event banner: its native word first, else its URL as a page.
Tap eventTap(const MypageReply::HTTP_INFO_BANNER& banner);
// A news entry: with a URL, base + url (+ "/?tab_id=3" for kind 9);
// without one, newsTarget (None when the kind has no screen).
Tap newsTap(const std::string& base, const MypageReply::HTTP_INFO_NEWS& news);
// The one-shot page: base + path without one leading "/"; "" for an empty
// path.
std::string oneShotUrl(const std::string& base, const char* path);

// ---- the gauge's red tint
// 0 at 100; else (25500 - 255 g) / 100, held to 0..255.
int tintAlpha(int gauge);
// 33 and below (negative values too) show the footer's bath balloon and
// mivet alert.
bool gaugeAlert(int gauge);

// ---- texts and pictures
// The file a voice text names: "" when empty or holding "null"; ".m4a"
// appended when absent.
std::string voiceFile(const std::string& text);
// "pn", "gr", "bl" for elements 0 to 2; "pn" for anything else (an empty
// centre slot).
const char* elementWord(int element);
// "myp_line%s%d_%s.png": "l" for the current line and "s" for the others,
// the line number 1 to 3 and the element word of the line's centre card.
std::string lineTabImage(int line, bool current, int element);

// ---- the main download
// The 43 sound effects queued before my page is built, by table id.
constexpr int kSoundEffectCount = 43;
extern const int kSoundEffects[kSoundEffectCount];
constexpr const char* kMainTheme = "BGM_MainTheme.m4a";
constexpr int kEmblemCount = 16;  // "cmm_emblem_%02d.png", 0 to 15

typedef std::function<void(int resourceType, const std::string& name)> Enqueue;
// The eight groups of the main download in order: the main deck's cards
// (centre column size 4, sides size 6, each also size 0; line 1's centre
// also size 5), the two unknown-card pictures, the my-page and leader
// voices, each line leader's 2400 and character 900 to 908 voices (kept in
// info.leaderVoices; the master database opened around them), the system
// voices of 400, 600, 700, 800, 1100 and 1200, the main theme and the 43
// effects, the banners' pictures, the 16 emblems. Empty names are passed
// on (the download layer skips them).
void queueMainDownloads(const UserDeck& decks, MypageReply::HTTP_INFO& info, const SystemVoiceInfo& systemVoices,
                        const Enqueue& enqueue);

}  // namespace MypageRules

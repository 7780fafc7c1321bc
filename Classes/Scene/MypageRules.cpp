/*
 * Decides what my page does from plain values: taps become a Tap, numbers and words become tints,
 * file names and addresses, and the main download is passed name by name to a callback. The tap
 * functions try the native word or the URL first and fall back from there, so the order of their
 * tests is the priority. They share the two target look-ups, which write their result only on a
 * match. queueMainDownloads builds on voiceFile and also fills info.leaderVoices, so both replies
 * should have been read into info before it runs.
 */
#include "Scene/MypageRules.h"

#include <cstdio>

#include "Common/AppDatabase.h"
#include "Common/FairyCardInfo.h"
#include "Common/UtilFunc.h"
#include "Common/VoiceMivetInfo.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"

namespace MypageRules {

// The header's extern declaration gives this const array external linkage. Its size is fixed by
// kSoundEffectCount: with too few ids the rest would silently be 0, with too many it would not
// compile.
const int kSoundEffects[kSoundEffectCount] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  100,
                                              12,  121, 122, 13,  131, 139, 15,  32,  35,  97,  98,
                                              99,  76,  34,  101, 102, 103, 104, 105, 106, 107, 108,
                                              123, 124, 132, 149, 150, 151, 152, 153, 154, 155};

namespace {

const char* const kLink = "link";

}  // namespace

bool nativeTarget(const std::string& word, SceneId& out) {
    static const struct {
        const char* word;
        SceneId scene;
    } kWords[] = {
        {"mivetroom", SceneId::MivvetRoom}, {"odekake", SceneId::QuestSelect}, {"battlearena", SceneId::BattleArena},
        {"vchip", SceneId::Exchange},       {"datachange", SceneId::DataExchange},
    };
    for (const auto& w : kWords)
        if (word == w.word) {
            out = w.scene;
            return true;
        }
    return false;
}

bool newsTarget(int kind, SceneId& out) {
    switch (kind) {
        case 12: out = SceneId::BathRoom; return true;
        case 13: out = SceneId::BattleArena; return true;
        // Kind 11 falls through to 14 on purpose; both lead to the same room.
        case 11:
        case 14: out = SceneId::MivvetRoom; return true;
        default: return false;
    }
}

Tap bannerTap(const MypageReply::HTTP_INFO_BANNER& banner) {
    Tap t;
    if (nativeTarget(banner.native, t.scene)) {
        t.kind = Tap::Scene;
        return t;
    }
    // Reached only when the word names no scene. The URL is copied even when empty, so a Page tap
    // can carry no address.
    t.kind = banner.native == kLink ? Tap::Review : Tap::Page;
    t.url = banner.url;
    return t;
}

Tap eventTap(const MypageReply::HTTP_INFO_BANNER& banner) {
    Tap t;
    if (nativeTarget(banner.native, t.scene)) {
        t.kind = Tap::Scene;
        return t;
    }
    t.kind = Tap::Page;
    t.url = banner.url;
    return t;
}

Tap newsTap(const std::string& base, const MypageReply::HTTP_INFO_NEWS& news) {
    Tap t;
    // A URL outranks the kind: an entry of kind 12 with a URL opens the page, not the bath.
    if (!news.url.empty()) {
        t.kind = Tap::Page;
        t.url = base + news.url;
        // The suffix brings its own slash, so "news" becomes base + "news/?tab_id=3".
        if (news.kind == 9) t.url += "/?tab_id=3";
        return t;
    }
    if (newsTarget(news.kind, t.scene)) t.kind = Tap::Scene;
    return t;
}

std::string oneShotUrl(const std::string& base, const char* path) {
    if (!path || !*path) return std::string();
    // Only one slash is dropped: "/a/b" gives base + "a/b", so base has to end with its own
    // separator.
    if (*path == '/') ++path;
    return base + path;
}

int tintAlpha(int gauge) {
    if (gauge == 100) return 0;
    // The division drops the fraction: 50 gives 12750 / 100 = 127 and 99 gives 2. Outside 0 to 100
    // the clamp decides: 120 gives -51, held to 0, and -10 gives 280, held to 255.
    const long alpha = (25500L - 255L * gauge) / 100;
    return alpha < 0 ? 0 : alpha > 255 ? 255 : static_cast<int>(alpha);
}

bool gaugeAlert(int gauge) { return gauge <= 33; }

std::string voiceFile(const std::string& text) {
    // The search covers the whole text, so "null.m4a" names no file either.
    if (text.empty() || text.find("null") != std::string::npos) return std::string();
    const std::string ext = ".m4a";
    // The length test comes first because for a text shorter than the extension the subtraction
    // would wrap around and compare would throw.
    if (text.size() >= ext.size() && text.compare(text.size() - ext.size(), ext.size(), ext) == 0) return text;
    return text + ext;
}

const char* elementWord(int element) {
    static const char* const kWords[3] = {"pn", "gr", "bl"};
    return element >= 0 && element < 3 ? kWords[element] : kWords[0];
}

std::string lineTabImage(int line, bool current, int element) {
    char name[64];
    std::snprintf(name, sizeof name, "myp_line%s%d_%s.png", current ? "l" : "s", line + 1, elementWord(element));
    return name;
}

void queueMainDownloads(const UserDeck& decks, MypageReply::HTTP_INFO& info, const SystemVoiceInfo& systemVoices,
                        const Enqueue& enqueue) {
    // An index that is not a valid deck falls back to the first deck, since it is used as an array
    // subscript below.
    const int deck = UserDeck::validDeck(decks.mainDeckIndex) ? decks.mainDeckIndex : 0;
    auto card = [&](int id, int size) { enqueue(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(id, size)); };
    // 1. The cards, line by line.
    for (int line = 0; line < UserDeck::kLines; ++line)
        for (int column = 0; column < UserDeck::kColumns; ++column) {
            const UserDeckSub& slot = decks.decks[deck][line][column];
            if (!UtilFunc::isEnableDeckSub(slot)) continue;
            card(slot.userFairyId, column == 1 ? UtilFunc::CARD_SIZE_C1 : UtilFunc::CARD_SIZE_W);
            card(slot.userFairyId, UtilFunc::CARD_SIZE_T1);
            if (line == 0 && column == 1) card(slot.userFairyId, UtilFunc::CARD_SIZE_C2);
        }
    // 2.
    enqueue(RESOURCE_TYPE_CARD, "fairy_unknown_w.jpg");
    enqueue(RESOURCE_TYPE_CARD, "fairy_unknown_l3.jpg");
    // 3.
    for (const std::string* text : {&info.mypageVoice, &info.leaderVoice[0], &info.leaderVoice[1], &info.leaderVoice[2]}) {
        // voiceFile returns an empty name for a line without a voice; such names are dropped here.
        const std::string file = voiceFile(*text);
        if (!file.empty()) enqueue(RESOURCE_TYPE_VOICE, file);
    }
    // 4. The leaders' voices.
    AppDatabase::DB_Open();
    // The skips in this loop use continue, never return, so that DB_Close below is reached for
    // each DB_Open.
    for (int line = 0; line < UserDeck::kLines; ++line) {
        const UserDeckSub& slot = decks.decks[deck][line][1];
        if (!UtilFunc::isEnableDeckSub(slot)) continue;
        const FairyCardInfo* leader = UtilFunc::getFairyParam(slot.userFairyId);
        if (!leader->voiceable) continue;
        // Kept in info for use after the download. A line whose centre slot is empty or whose
        // leader has no voice keeps the value it had.
        info.leaderVoices[line] = AppDatabase::Get_VoiceCardInfo(leader->fairyId);
        for (const std::string& f : info.leaderVoices[line].lists[VoiceCardInfo::listOfCategory(2400)])
            enqueue(RESOURCE_TYPE_VOICE, f);
        // The owned card names its character when the server sent one;
        // else the master card does.
        const int mivet = leader->mivetId > 0 ? leader->mivetId : UtilFunc::Get_MasterFairy(leader->fairyId)->mivetId;
        const VoiceMivetInfo character = AppDatabase::Get_VoiceMivetInfo(mivet);
        for (const std::string& f : character.lists[VoiceMivetInfo::listOfCategory(900)]) enqueue(RESOURCE_TYPE_VOICE, f);
    }
    AppDatabase::DB_Close();
    // 5.
    for (int category : {400, 600, 700, 800, 1100, 1200})
        for (const std::string& f : systemVoices.lists[SystemVoiceInfo::listOf(category, 0)]) enqueue(RESOURCE_TYPE_VOICE, f);
    // 6.
    enqueue(RESOURCE_TYPE_SOUND, kMainTheme);
    for (int id : kSoundEffects) enqueue(RESOURCE_TYPE_SOUND, AppSoundPlayer::getSeName(id));
    // 7.
    for (const MypageReply::HTTP_INFO_BANNER& b : info.banners) enqueue(RESOURCE_TYPE_BANNER, b.image_file);
    enqueue(RESOURCE_TYPE_BANNER, info.eventBanner.image_file);
    // 8.
    for (int i = 0; i < kEmblemCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cmm_emblem_%02d.png", i);
        enqueue(RESOURCE_TYPE_SSP_IMAGE, name);
    }
}

}  // namespace MypageRules

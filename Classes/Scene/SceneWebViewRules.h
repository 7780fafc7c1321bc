// The web page scene's decisions, apart from the scene: how a page's native
// call and its command entries are read, what each command does, the
// hand-off ring, the page rectangles and the load failures that count.
//
//   for (const SceneWebViewRules::Command& c : SceneWebViewRules::splitEntry("stages;mypage")) {
//       for (int g = 1; g <= SceneWebViewRules::kGroups; ++g) {
//           SceneWebViewRules::Group plan = SceneWebViewRules::group(g, c);
//           ... act on plan.actions in order ...
//           if (plan.endsEntry) return;               // the scene has been left
//       }
//   }
//   SceneWebViewRules::ViewRect r = SceneWebViewRules::normalRect(5, 320, 480);   // (0, 43, 320, 390)
//
// Entries and commands. An entry is the text of one "webview" native call;
// its commands are the pieces between ";". A command's name is its text up
// to the first "&", or up to and including the first "?" when that comes
// first: words are matched against the name only ("contains", "starts
// with", "equals"), so a word inside a parameter ("deck" in a list, "room"
// in a sound name) never acts. Parameters are looked up in the whole
// command; a value runs from its key to the end of the command, and a key
// that is absent reads as an empty value. JSON parameters start right after
// the first "json=" and end with the command; every command URL-decodes its
// JSON except "play_se?", which reads the text as it stands and takes its
// first complete value.
//
// Texts the actions carry are the page's: they are only ever labels, file
// names for the sound player and the download layer (which refuse names
// that are not plain), or addresses for the web view.
//
// Pure functions over their arguments; any thread. CommandRing is not
// synchronised: its owner guards it.
#pragma once
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Scene/SceneRoutes.h"

class SceneWebViewRules {
public:
    // ---- native calls
    // The name of a native call as the native-call map reads it: the text
    // before the first ':' or '/' after any leading ones ("webview" of
    // "webview://stages;mypage"); empty for null or a text of separators.
    static std::string nativeCallName(const char* url);

    // The ten-slot hand-off of "webview" entries: write then advance,
    // read then advance, equal indexes mean empty. At most nine entries
    // wait; a tenth is refused rather than wrapping over the unread ones.
    class CommandRing {
    public:
        static constexpr int kSlots = 10;
        // False (nothing stored) when nine entries wait already.
        bool push(const std::string& entry);
        // False when empty.
        bool pop(std::string* entry);
        int waiting() const { return (write_ - read_ + kSlots) % kSlots; }
        void clear();
        int writeIndex() const { return write_; }
        int readIndex() const { return read_; }

    private:
        std::string slots_[kSlots];
        int write_ = 0;
        int read_ = 0;
    };

    // The "sound" native call's argument, each word tested on its own.
    struct SoundCall {
        std::string seFile;     // "play_se?": "filename=" value + ".m4a"; empty: none
        int bgmId = 0;          // "play_bgm?": "bgm_id=" number; played when above 0
        bool stopBgm = false;   // "stop_bgm"
        std::string voiceFile;  // "play_voice?": "filename=" value + ".m4a"; empty: none
    };
    static SoundCall soundCall(const std::string& argument);

    // ---- the page's place (design units, y from the top; edge rectangle
    // in screen pixels)
    struct ViewRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const ViewRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };
    static bool hasHeader(int menuType);
    static bool hasFooter(int menuType);
    static int topInset(int menuType);   // 43 with a header, else 0
    static int heightCut(int menuType);  // 43 for a header plus 47 for a footer
    // (0, top inset, window width, window height - height cut).
    static ViewRect normalRect(int menuType, float windowWidth, float windowHeight);
    // s = frame width / 640: (0, -88 s, 640 s, 1136 s), each cut to an integer.
    static ViewRect edgeRect(float frameWidth);

    // ---- load failures
    // The failing URL of the shell's {"ErrorDescription", "FailingURL"}
    // text when it counts: false for a text that is no such object and for
    // a failing "webview://" call, ".jpg" or ".png" (a picture of the page).
    static bool countedFailure(const char* text, std::string* failingUrl);

    // ---- the page's origin
    // The page belongs to the game server (its scheme, host and port are
    // those of gameOrigin, HttpRequestHeaders::originOf's form).
    static bool isGamePage(const std::string& page, const std::string& gameOrigin);
    // The page's address without its query and fragment, for the log.
    static std::string withoutQuery(const std::string& url);

    // ---- commands
    static constexpr int kGroups = 6;
    static constexpr int kListEntries = 100;
    static constexpr int kListEntryBytes = 255;

    struct Command {
        std::string text;
        std::string name;
    };
    static std::vector<Command> splitEntry(const std::string& entry);
    static std::string nameOf(const std::string& command);
    // The text after the first key to the end of the command; false (out
    // empty) when the key is absent.
    static bool valueOf(const std::string& command, const char* key, std::string* out);
    // The JSON parameter as an object (empty without "json=" or when it
    // does not parse); raw: read as it stands, else URL-decoded first.
    static bool hasJson(const std::string& command);
    static picojson::object jsonOf(const std::string& command, bool raw);
    // At most 100 texts of at most 255 bytes, cut on a character boundary;
    // an entry that is not a text is an empty row (the rows keep the page's
    // indexes).
    static std::vector<std::string> listTexts(const picojson::object& json);
    // The first bytes of text, at most limit, never ending inside a UTF-8
    // character.
    static std::string cutUtf8(const std::string& text, size_t limit);

    enum class Act {
        Tap,              // sound effect 2
        Scene,            // scene; number >= 0: gameData::eventId first; flag: deck return target 2 first
        TutorialQuest,    // UtilFunc::callTutorialQuest
        TutorialEnd,      // tutorial flag off, resume state 0 saved
        Maintenance,      // flag: gameData::maintenance
        ShowLoading,
        HideLoading,
        TouchEnable,      // page and footer touch on (not while the dark mask is up)
        TouchDisable,     // page and footer touch off
        FooterEnable,     // footer touch on (not while the dark mask is up)
        FooterDisable,
        RebuildHeader,    // "historyback?" with enable= true or false
        EdgeReady,
        EdgeFinish,
        PlaySeList,       // list: names (".m4a" added), number: the option
        PlaySeFile,       // text: file name
        PlayBgmId,        // number
        PlayBgmFile,      // text: file name
        StopBgm,
        PlayVoice,        // text: file name
        DownloadResources,
        ResourceCheck,    // flag: next_url given, text: it, decoded
        ScriptStory,      // text: script name, text2: next page (decoded)
        Review,           // text: the whole command
        Browser,          // text: the address, decoded
        ClipBoard,        // text: the text, decoded (line breaks as "\n")
        Initial,
        StatusUpdate,
        HeaderNotice,     // text: type, text2: message, delay and hold
        CardDetail,       // flag: JSON given, json: the card object
        ShowList,         // list: the rows
    };
    struct Action {
        Act act = Act::Tap;
        SceneId scene = SceneId::Mypage;
        int number = -1;
        bool flag = false;
        bool unlessMasked = false;  // skipped while the dark mask is up
        std::string text, text2;
        double delay = 0, hold = 0;
        std::vector<std::string> list;
        picojson::object json;
    };
    struct Group {
        std::vector<Action> actions;
        bool endsEntry = false;  // the scene is left: the rest of the entry is dropped
    };
    // What group 1 to 6 does with one command.
    static Group group(int n, const Command& command);

    // ---- tutorial voices
    // The first list holding the file, or -1.
    static int listHolding(const std::vector<std::string>* lists, int count, const std::string& file);
};

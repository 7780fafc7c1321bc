// The story-script player: a 320 x 224 layer with a background, three
// character portraits and a message balloon, playing a story script
// (StoryScript, resource type 5) command by command.
//
//   layer_ = new ScriptLayer();                         // the scene owns it
//   layer_->create();                                   // state 1
//   layer_->setPosition(0, -9);
//   parent->addChild(layer_, 3, 5);
//   int size = 0;
//   unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, "area_st_3001.sc", size);
//   layer_->Load_Script(bytes, size);                   // the layer frees the bytes
//   layer_->Start();                                    // prefetch, fade in, play
//   ... every frame:
//   if (layer_->Check_End()) {
//       parent->removeChild(layer_, true); layer_->release(); delete layer_; layer_ = nullptr;
//   }
//
// Playing. Start queues the script's backgrounds (type 2), portraits (type
// 5) and sounds (type 6) on a download queue (display mode 4) placed at
// (0, -132); when it is done everything fades in over 0.7 s and the script
// runs (state 2); a cancelled queue finishes the script unplayed (state 3).
// Each command continues the script exactly once: at once, after its
// effect (0.7 s fades, slides and background changes; shakes, jumps and
// WAIT as StoryScript counts them), or, for MSG, on the touch after the
// message is complete. A touch continues a message once; a touch at any
// other time (a fade after a message, say) does nothing. Inside CONC_START
// .. CONC_END effects start together and CONC_END waits the longest (a MSG
// there is shown without waiting for a touch). The skip button (shown by
// STARTSKIP) passes every command without effect up to ENDSKIP or the end.
// END, the end of the stream stop the music and finish (state 3); the
// layer keeps its last picture until the scene removes it. A command the
// player does not know (an opcode outside the table) plays like END after
// one level-2 diagnostic line, "Script type error": the script plays up to
// it.
//
// Damaged scripts. Load_Script reads and checks the whole script at once
// (StoryScript); a damaged one (bad sizes or lengths, cut texts) writes one
// level-2 diagnostic line (message box and server post), is dropped and
// plays nothing: Start then empties the layer and the first update finishes
// it, as for a missing script.
//
// Names. Background, portrait and sound names from the script reach files
// only as plain file names (the resource catalogue and the sound player
// refuse anything else).
//
// Ownership: scenes allocate the layer with new, add it, and delete it
// after removing it; release() here is the player's own (stop, empty,
// state 0), not Ref::release. Game thread only (checked in debug builds).
#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include "Graphic/StoryScript.h"
#include "engine/Layer.h"

class ResourcesDownloadLayer;
namespace kite {
class LabelTTF;
class Sprite;
}  // namespace kite

enum ScriptState : int {
    SCRIPT_STATE_NONE = 0,      // new, or released
    SCRIPT_STATE_CREATED = 1,
    SCRIPT_STATE_RUNNING = 2,
    SCRIPT_STATE_FINISHED = 3,
};

// The continuation of an effect: a target and its member function; a null
// target means none.
struct ScriptContinuation {
    kite::Ref* target = nullptr;
    kite::SEL_CallFunc selector = nullptr;
};

class ScriptLayer : public kite::Layer {
public:
    // ---- Children (tags) ----
    static constexpr int kTagColor = 0;         // colour-fade layer, 320 x 224
    static constexpr int kTagDim = 1;           // black, alpha 128, 320 x 480 at (0, -128)
    static constexpr int kTagBgHolder = 3;      // holds the background image
    static constexpr int kTagBg = 4;            // the background image (in the holder)
    static constexpr int kTagBgOld = 5;         // the image fading out during a change
    static constexpr int kTagBalloon = 6;
    static constexpr int kTagHolder = 128;      // + slot: portrait holders
    static constexpr int kTagChara = 160;       // + slot: portraits (in their holders)
    static constexpr int kTagMouth = 0;         // the mouth strip (in a portrait)
    // Children of the balloon.
    static constexpr int kTagBalloonNamed = 7;  // narration with a name
    static constexpr int kTagBalloonPlain = 8;  // narration without a name
    static constexpr int kTagBalloonSlot0 = 9;
    static constexpr int kTagBalloonSlot1 = 10;
    static constexpr int kTagBalloonSlot2 = 11;
    static constexpr int kTagNextMark = 12;
    static constexpr int kTagName = 13;
    static constexpr int kTagSkip = 14;
    static constexpr int kTagLine1 = 120;
    static constexpr int kTagLine2 = 121;
    // Action tags of the effects.
    static constexpr int kActionFade = 1;
    static constexpr int kActionMove = 2;
    static constexpr int kActionShake = 3;
    static constexpr int kActionJump = 4;

    static constexpr int kSlots = 3;
    static constexpr float kWidth = 320;
    static constexpr float kHeight = 224;
    // The sound effect of a touch that continues a message.
    static constexpr int kMessageSe = 4;

    using Next = ScriptContinuation;

    ScriptLayer();
    // Frees the script buffer and any download queue still running.
    ~ScriptLayer() override;

    // Builds the display (touch on, position (0, 0), content 320 x 224);
    // state 1. False when the engine layer cannot be made.
    bool create();
    // Takes the buffer (malloc'ed; freed here, also when damaged) of size
    // bytes. Null is ignored. A damaged script logs one level-2 line and is
    // not kept.
    void Load_Script(unsigned char* buffer, int size);
    // The same from a file through the file layer (or the packaged assets);
    // false when it cannot be read (ignored, as a null buffer) or is damaged.
    bool Load_File(const char* path);
    void Start();
    bool Check_End() const { return state_ == SCRIPT_STATE_FINISHED; }
    // Stops the update, drops the download queue, removes every child;
    // state 0. Not Ref::release: the owner deletes the layer itself.
    void release();

    void update(float dt) override;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;

    // ---- Observers (tests, and scenes that want to know) ----
    int getState() const { return state_; }
    bool hasScript() const { return loaded_; }
    const StoryScript& script() const { return script_; }
    // The next command to run (an index into script().commands()).
    size_t cursor() const { return cursor_; }
    bool isConcurrent() const { return concurrent_; }
    float concurrentSeconds() const { return concDuration_; }
    bool isSkipping() const { return skip_; }
    // A MSG waits for its touch.
    bool isMessagePending() const { return mesPending_; }
    bool isMessageComplete() const { return mesComplete_; }
    // Seconds until the pending continuation runs; 0 when none waits.
    double waitLeft() const { return waitSet_ ? waitLeft_ : 0; }
    const std::string& messageText() const { return message_; }
    int messageLength() const { return mesLength_; }
    int firstLineLength() const { return firstLineLength_; }
    int waitMarkerPosition() const { return waitPos_; }
    int waitMarkerCount() const { return waitCount_; }
    int speaker() const { return speaker_; }
    ResourcesDownloadLayer* downloadLayer() const { return download_; }

    // ---- Interpreter ----
    void _Load_Resources();
    void _Script_Run();
    void _mesBtnSelect();
    // The skip button's target.
    void _skipBtnSelect(kite::Ref* sender);

    // ---- Effects: each returns the seconds it runs (0: nothing started)
    // and runs `next` once when it has ended (at once when nothing started).
    float _Load_BG(const char* name, Next next = {});
    float _BG_FadeIn(Next next = {});
    float _BG_FadeOut(Next next = {});
    // A new portrait in the slot (0..2), shown at once.
    float _Load_Char(int slot, const char* name, Next next = {});
    float _Char_FadeIn(int slot, Next next = {});
    float _Char_FadeOut(int slot, Next next = {});
    float _All_FadeIn(Next next = {});
    float _All_FadeOut(Next next = {});
    // side 1: from / to the left (x -320), else the right (x 640).
    float _Char_MoveIn(int slot, int side, Next next = {});
    float _Char_MoveOut(int slot, int side, Next next = {});
    // The picture comes out of the colour (DIN) / goes to it (DOUT).
    float _ColorIn_Effect(const kite::Color3B& colour, Next next = {});
    float _ColorOut_Effect(const kite::Color3B& colour, Next next = {});
    // Colour in over 0.4 s, out over 0.2 s.
    float _ColorFlash_Effect(const kite::Color3B& colour, Next next = {});
    // A shake: moves by (amplitude, 0), (-2 x amplitude, 0), (amplitude, 0),
    // step x 0.1 s each, count times (the Repeat forms: until stopped).
    float _Set_Shake(int slot, int count, int amplitude, int step, Next next = {});
    float _Set_ShakeAll(int count, int amplitude, int step, Next next = {});
    void _Set_ShakeRepeat(int slot, int amplitude, int step);
    void _Set_ShakeRepeatAll(int amplitude, int step);
    // Stopping puts the shaken node back where its shake began.
    void _Stop_Shake(int slot);
    void _Stop_ShakeAll();
    float _Set_Jump(int slot, int jumps, int height, int seconds, Next next = {});
    void _Stop_Jump(int slot);
    void _Stop_Mouth();
    // A background or portrait that is gone (empty name, DISPOFF).
    void _Remove_BG();
    void _Remove_Char(int slot);

    // ---- Message ----
    void _Set_Message(const char* text);
    // Finds the first "<waitN>" marker: its place in characters and N;
    // removes every "<waitN>" of that N from the text.
    void _Set_Wait(std::string& text);
    void _Refresh_Message();
    void _Clear_Message();
    void _Set_Name(const char* name);
    void _Set_TalkColor(int speaker);
    void _Set_TalkWin(int kind);

private:
    struct Buffer {
        void operator()(unsigned char* p) const { std::free(p); }
    };

    kite::Node* holder(int slot) const;
    kite::Sprite* portrait(int slot) const;
    kite::Node* balloon() const;
    kite::LabelTTF* label(int tag) const;
    // One command; true when the script goes on at once.
    bool execute(const ScriptCommand& c);
    // The effect of a command outside skipping; the seconds it runs.
    float perform(const ScriptCommand& c);
    void finish();
    // One pending continuation at a time (the script waits on one thing).
    void after(double seconds, Next next);
    void cancelWait();
    void runNext(float seconds, const Next& next);
    void dropDownload();
    float fade(kite::Node* node, bool in);
    float shake(kite::Node* node, int shakeIndex, int count, int amplitude, int step);
    void stopShake(kite::Node* node, int shakeIndex);

    std::unique_ptr<unsigned char, Buffer> buffer_;
    StoryScript script_;
    bool loaded_ = false;
    size_t cursor_ = 0;
    int state_ = SCRIPT_STATE_NONE;
    bool concurrent_ = false;
    float concDuration_ = 0;
    bool skip_ = false;
    ResourcesDownloadLayer* download_ = nullptr;

    // The pending continuation.
    bool waitSet_ = false;
    double waitLeft_ = 0;
    Next wait_;

    // Message.
    std::string message_;
    int mesLength_ = 0;        // n: characters, the line break included
    int firstLineLength_ = 0;  // m
    bool mesShown_ = false;    // a message is in the balloon
    bool mesComplete_ = false; // revealed, once per MSG
    bool mesPending_ = false;  // its touch has not come yet
    int speaker_ = 1;
    int waitPos_ = -1;
    int waitCount_ = 0;

    // Where each shaken node (the layer, then the three holders) rests.
    bool shaking_[1 + kSlots] = {};
    kite::Vec2 shakeRest_[1 + kSlots];
};

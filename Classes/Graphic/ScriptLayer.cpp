/*
 * Plays a story script: commands that show backgrounds and portraits, run effects, play sound and
 * fill a message balloon. create builds the node tree, Load_Script or Load_File supplies the
 * commands, and Start downloads what they name. update then polls the download, fires the single
 * pending wait and lays out a new message. _Script_Run feeds commands to execute until one must
 * wait for time or a tap; the wait or _mesBtnSelect then calls it again from cursor_. Commands run
 * only while state_ is SCRIPT_STATE_RUNNING.
 */
#include "Graphic/ScriptLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/threading/ZPGameThread.h"

namespace {

constexpr float kFade = StoryScript::kFadeSeconds;
// The x positions of a portrait slid out of sight. The face is 224 wide and centred on its holder,
// so at -320 it spans -432 to -208 and at 640 it spans 528 to 752, both clear of the 320 points
// the scene shows.
constexpr float kSlideLeft = -320;
constexpr float kSlideRight = 640;
constexpr float kPortraitFace = 224;     // the face square, points
constexpr float kMouthWidth = 64;        // the strip right of the face
constexpr int kDownloadMode = 4;
constexpr float kCharWidth = 12;         // points a message character takes
constexpr float kTextLeft = 10;
// A wait ends on the frame whose step reaches it; the frame time is a
// float, so a few parts in a million are forgiven.
constexpr double kWaitSlack = 1e-4;

// Slots 0, 1 and 2 stand at x 90, 160 and 230. The faces are wider than the 70 point gap and
// overlap, which is why their drawing order matters in create.
float slotX(int slot) { return 160 + (slot - 1) * 70.0f; }

bool validSlot(int slot) { return slot >= 0 && slot < ScriptLayer::kSlots; }

// Bits 1..3 of a targets operand are the slots 0..2.
bool hasSlot(int targets, int slot) { return (targets >> (slot + 1)) & 1; }

// Colour operands are signed 16-bit values of which the low byte counts: 255 stays 255, 256
// becomes 0 and -1 becomes 255.
uint8_t lowByte(int16_t v) { return static_cast<uint8_t>(v & 0xFF); }

// UTF-8 characters: every byte that does not continue a sequence.
int characters(const std::string& s, size_t from = 0, size_t to = std::string::npos) {
    int n = 0;
    // from and to are byte offsets, although the result is in characters. Clamping to lets callers
    // pass npos, such as a failed find, for the end of the text.
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text would be found again at once after each replacement and the loop would
    // never end. The search resumes behind the inserted text, so a replacement that contains the
    // searched text is not expanded again.
    if (what.empty()) return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

kite::Sprite* emptySprite(const char* file) {
    // An empty rectangle of a shared picture: a holder that draws nothing.
    kite::Sprite* s = file ? kite::Sprite::create(file, kite::Rect()) : nullptr;
    return s ? s : kite::Sprite::create();
}

// Black Arial text in a fixed box, aligned to the top. The result may be null, so callers test it
// before use.
kite::LabelTTF* textLabel(float size, const kite::Size& box, kite::TextAlignment align) {
    kite::LabelTTF* l =
        kite::LabelTTF::create("", "Arial", size, box, align, kite::kVerticalTextAlignmentTop);
    if (l) l->setColor(kite::Color3B(0, 0, 0));
    return l;
}

}  // namespace

ScriptLayer::ScriptLayer() = default;

ScriptLayer::~ScriptLayer() { dropDownload(); }

// ---------------------------------------------------------------- display

bool ScriptLayer::create() {
    // Can be called again on a used layer: updates, download and children of the previous run go
    // first, then the tree is rebuilt. The other methods find their nodes by tag and mostly do
    // nothing when one is absent, so this has to run before a script is started.
    ZP_ASSERT_GAME_THREAD();
    unscheduleUpdate();
    dropDownload();
    removeAllChildren();
    if (!init()) return false;
    setTouchEnabled(true);
    setPosition(0, 0);
    setContentSize(kite::Size(kWidth, kHeight));

    // The dimming starts 128 points below the layer's origin and so covers y -128 to 352, more
    // than the scene's own box.
    if (auto* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480)) {
        dim->setPosition(0, -128);
        addChild(dim, 0, kTagDim);
    }
    kite::Sprite* bg = emptySprite("sysbase.png");
    bg->setPosition(160, 112);
    // The holder's fades reach the image in it.
    bg->setCascadeOpacityEnabled(true);
    addChild(bg, 0, kTagBgHolder);
    // Slot 1 goes last, so the middle portrait is drawn in front.
    for (int slot : {0, 2, 1}) {
        kite::Sprite* h = emptySprite(nullptr);
        // With the anchor at the bottom centre the holder's origin is the portrait's foot. Slides
        // and shakes move the holder, jumps move the portrait inside it, so the two kinds of
        // movement add up instead of overwriting each other.
        h->setAnchorPoint(kite::Vec2(0.5f, 0));
        h->setPosition(slotX(slot), 0);
        addChild(h, 0, kTagHolder + slot);
    }
    // Starts fully transparent. It is added after the background and portraits but before the
    // frames and the balloon, so a colour effect covers the scene and leaves the message readable.
    if (auto* colour = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), kWidth, kHeight)) {
        colour->setPosition(0, 0);
        addChild(colour, 0, kTagColor);
    }
    const struct {
        const char* file;
        float y;
    } frames[] = {{"qst_scenario_frame_top.png", 224}, {"qst_scenario_frame_under.png", 3}};
    for (const auto& f : frames) {
        kite::Sprite* s = kite::Sprite::create(f.file);
        if (!s) continue;
        s->setPosition(160, f.y);
        s->setOpacity(0);
        s->runAction(kite::FadeTo::create(kFade, 255));
        addChild(s);
    }

    kite::Sprite* b = kite::Sprite::create();
    // The balloon node draws nothing itself. It borrows the size of one of its pictures because
    // the name and the next mark are placed from its width and height; the sprite loaded here
    // serves just for measuring and is not added.
    if (kite::Sprite* shape = kite::Sprite::create("cmm_balloon_2.png")) b->setContentSize(shape->getContentSize());
    b->setAnchorPoint(kite::Vec2(0.5f, 0));
    b->setPosition(160, 12);
    b->setVisible(false);
    addChild(b, 0, kTagBalloon);
    const kite::Size bs = b->getContentSize();

    auto picture = [b](const char* file, int tag, bool visible) {
        kite::Sprite* s = kite::Sprite::create(file);
        if (!s) return;
        s->setAnchorPoint(kite::Vec2(0, 0));
        s->setPosition(0, 0);
        s->setVisible(visible);
        b->addChild(s, 0, tag);
    };
    // The five balloon pictures lie on top of one another at the same origin. _Set_TalkWin shows
    // one and hides the others; until it is first called the plain one is visible.
    picture("cmm_balloon_2.png", kTagBalloonSlot1, false);
    SpriteButton* skip = SpriteButton::createUI("skipbutton.png", 240, 30,
                                                SpriteButton::Data{this, menu_selector(ScriptLayer::_skipBtnSelect)});
    if (skip) {
        skip->setAnchorPoint(kite::Vec2(0, 0));
        // Stays hidden until the script reaches SCRIPT_STARTSKIP, so a script decides which
        // stretch can be skipped.
        skip->setVisible(false);
        b->addChild(skip, 1, kTagSkip);
    }
    picture("cmm_balloon_3.png", kTagBalloonSlot2, false);
    picture("cmm_balloon_4.png", kTagBalloonSlot0, false);
    picture("cmm_balloon_6.png", kTagBalloonNamed, false);
    picture("cmm_balloon_5.png", kTagBalloonPlain, true);

    if (kite::LabelTTF* name = textLabel(11, kite::Size(150, 18), kite::kTextAlignmentCenter)) {
        name->setPosition(70, bs.height - 21);
        name->setVisible(false);
        b->addChild(name, 0, kTagName);
    }
    // Both lines are made without text or position. _Set_Message fills them and _Refresh_Message
    // places them, since the position depends on the length of the text.
    for (int tag : {kTagLine1, kTagLine2}) {
        if (kite::LabelTTF* line = textLabel(12, kite::Size(300, 18), kite::kTextAlignmentLeft)) {
            line->setVisible(false);
            b->addChild(line, 0, tag);
        }
    }
    kite::Sprite* mark = kite::Sprite::create();
    mark->setContentSize(kite::Size(29, 50));
    mark->setScale(0.4f);
    mark->setPosition(bs.width - 20, 30);
    mark->setVisible(false);
    if (kite::Sprite* icon = kite::Sprite::create("cmm_txt_ico.png")) {
        icon->setPosition(icon->getContentSize().width / 2 + 2, -20);
        // The icon hops in place without end, twice a second and 5 points high before the mark's
        // scale of 0.4. Showing or hiding the parent mark is all the message code has to do.
        icon->runAction(kite::RepeatForever::create(kite::JumpBy::create(1.0f, kite::Vec2(0, 0), 5, 2)));
        mark->addChild(icon);
    }
    b->addChild(mark, 0, kTagNextMark);

    // Message, wait and shake state may be left over from an earlier run and refer to nodes that
    // are gone, so it is cleared before the layer counts as created.
    message_.clear();
    mesLength_ = firstLineLength_ = 0;
    mesShown_ = mesComplete_ = mesPending_ = false;
    speaker_ = 1;
    waitPos_ = -1;
    waitCount_ = 0;
    std::fill(std::begin(shaking_), std::end(shaking_), false);
    cancelWait();
    state_ = SCRIPT_STATE_CREATED;
    return true;
}

kite::Node* ScriptLayer::holder(int slot) const { return validSlot(slot) ? getChildByTag(kTagHolder + slot) : nullptr; }

// Null for a slot out of range, a missing holder or a slot with no portrait loaded. The effects
// rely on this to pass over empty slots.
kite::Sprite* ScriptLayer::portrait(int slot) const {
    kite::Node* h = holder(slot);
    return h ? dynamic_cast<kite::Sprite*>(h->getChildByTag(kTagChara + slot)) : nullptr;
}

kite::Node* ScriptLayer::balloon() const { return getChildByTag(kTagBalloon); }

kite::LabelTTF* ScriptLayer::label(int tag) const {
    kite::Node* b = balloon();
    return b ? dynamic_cast<kite::LabelTTF*>(b->getChildByTag(tag)) : nullptr;
}

// ---------------------------------------------------------------- loading

void ScriptLayer::Load_Script(unsigned char* bytes, int size) {
    // Takes ownership of bytes, whether or not they can be read, so the caller must not free them
    // afterwards. A null pointer leaves the present script as it is, and a negative size counts as
    // zero.
    ZP_ASSERT_GAME_THREAD();
    if (!bytes) return;
    std::unique_ptr<unsigned char, Buffer> owned(bytes);
    if (size < 0) size = 0;
    StoryScript read;
    if (!read.read(bytes, static_cast<size_t>(size))) {
        Print_Msg(2, __FILE__, __LINE__, "%s", read.errorText().c_str());
        // A script that cannot be read also discards the one loaded before. loaded_ false makes
        // Start show nothing and the first update report the end, so an owner waiting for the
        // finished state is not left hanging.
        buffer_.reset();
        script_ = StoryScript();
        loaded_ = false;
        return;
    }
    buffer_ = std::move(owned);
    script_ = std::move(read);
    loaded_ = true;
    cursor_ = 0;
}

bool ScriptLayer::Load_File(const char* path) {
    ZP_ASSERT_GAME_THREAD();
    std::vector<uint8_t> bytes;
    // The file may hold up to 1 << 20 bytes, that is 1,048,576. When it cannot be read at all,
    // false is returned and the script loaded before stays in place, unlike a file that is read
    // but not understood.
    if (!path || !zephraBase::IO::File::readAll(path, bytes, 1 << 20)) return false;
    // Load_Script keeps the buffer, so it needs a block of its own instead of the vector's memory.
    // At least one byte is asked for, because malloc(0) may return null and an empty file would
    // then look like a failed allocation.
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size() ? bytes.size() : 1));
    if (!copy) return false;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    Load_Script(copy, static_cast<int>(bytes.size()));
    return loaded_;
}

void ScriptLayer::Start() {
    ZP_ASSERT_GAME_THREAD();
    // Playing begins later, from update, once the download reports its end. Here the requests are
    // just queued and the updates switched on.
    if (loaded_) {
        _Load_Resources();
    } else {
        // Nothing to play: nothing is shown, and the first update finishes.
        dropDownload();
        removeAllChildren();
    }
    scheduleUpdate();
}

void ScriptLayer::_Load_Resources() {
    dropDownload();
    download_ = new ResourcesDownloadLayer();
    download_->create(kDownloadMode);
    for (const ScriptCommand& c : script_.commands()) {
        // Commands behind the end marker or behind an unknown opcode are never executed, so their
        // files are not fetched.
        if (c.opcode == SCRIPT_END || !StoryScript::isKnown(c.opcode)) break;
        // An empty name is an instruction, not a file: perform takes it as removing the picture or
        // stopping the music.
        if (c.text.empty()) continue;
        switch (c.opcode) {
            case SCRIPT_DISP:
            case SCRIPT_DISP2:
                // The background bit in the targets operand picks the resource type under which
                // the name is requested.
                download_->Add_QueueRequest((c.value[0] & SCRIPT_TARGET_BG) ? RESOURCE_TYPE_BG : RESOURCE_TYPE_SCRIPT,
                                            c.text.c_str());
                break;
            case SCRIPT_SE:
            case SCRIPT_BGM:
                download_->Add_QueueRequest(RESOURCE_TYPE_SOUND, c.text.c_str());
                break;
            default:
                break;
        }
    }
    download_->start();
    download_->setPosition(0, -132);
    addChild(download_);
}

void ScriptLayer::dropDownload() {
    // The layer made with new in _Load_Resources is owned through download_ and ends here. The
    // member is cleared before the teardown, and a second call finds null and does nothing, so
    // create, Start, release and the destructor can all call it.
    if (!download_) return;
    ResourcesDownloadLayer* d = download_;
    download_ = nullptr;
    d->release();
    d->removeFromParentAndCleanup(true);
    delete d;
}

void ScriptLayer::release() {
    // Takes down the display and the running state but keeps the loaded script, so create followed
    // by Start can play it again without loading. Music is not touched here; finish is the place
    // that stops it.
    ZP_ASSERT_GAME_THREAD();
    unscheduleUpdate();
    cancelWait();
    dropDownload();
    stopAllActions();
    removeAllChildren();
    mesShown_ = mesComplete_ = mesPending_ = false;
    skip_ = concurrent_ = false;
    concDuration_ = 0;
    state_ = SCRIPT_STATE_NONE;
}

// ---------------------------------------------------------------- running

void ScriptLayer::update(float dt) {
    ZP_ASSERT_GAME_THREAD();
    if (waitSet_) {
        waitLeft_ -= dt;
        if (waitLeft_ <= kWaitSlack) {
            // The wait is copied and cleared before the call, because the callback often sets the
            // next wait. Clearing afterwards would erase that one and the script would stand
            // still.
            Next next = wait_;
            cancelWait();
            if (next.target && next.selector) (next.target->*next.selector)();
        }
    }
    if (download_) {
        int s = download_->checkEnd();
        if (s == DownloadQueueState_Done) {
            dropDownload();
            // The state has to change before the fade, since _Script_Run returns at once in any
            // other state and the fade calls it directly if it has nothing to wait for. The
            // opening fade brings in the background holder and whatever portraits exist, then the
            // first command runs.
            state_ = SCRIPT_STATE_RUNNING;
            cursor_ = 0;
            _All_FadeIn(Next{this, callfunc_selector(ScriptLayer::_Script_Run)});
        } else if (s == DownloadQueueState_Cancelled) {
            dropDownload();
            state_ = SCRIPT_STATE_FINISHED;
        }
    }
    // Comes after the wait and the download, so a message set by a command in this same frame is
    // laid out before the frame is drawn.
    _Refresh_Message();
    if (!loaded_) state_ = SCRIPT_STATE_FINISHED;
}

void ScriptLayer::after(double seconds, Next next) {
    // There is one wait at a time, and a new one replaces the old together with its callback.
    // Effects running side by side must therefore share a single wait for the longest of them,
    // which is what execute arranges.
    waitSet_ = true;
    waitLeft_ = seconds;
    wait_ = next;
}

void ScriptLayer::cancelWait() {
    waitSet_ = false;
    waitLeft_ = 0;
    wait_ = Next{};
}

void ScriptLayer::runNext(float seconds, const Next& next) {
    // Without a target or selector nothing is scheduled. perform calls the effects that way and
    // leaves the waiting to execute. With zero seconds the callback runs inside this call, before
    // the effect has returned to its caller.
    if (!next.target || !next.selector) return;
    if (seconds > 0) after(seconds, next);
    else (next.target->*next.selector)();
}

void ScriptLayer::finish() {
    // The common end for the end marker, an unknown opcode and a list that runs out. Dropping the
    // wait and the pending message makes sure neither a timer nor a tap starts the script again.
    AppSoundPlayer::stopBGM();
    cancelWait();
    mesPending_ = false;
    state_ = SCRIPT_STATE_FINISHED;
}

void ScriptLayer::_Script_Run() {
    ZP_ASSERT_GAME_THREAD();
    if (state_ != SCRIPT_STATE_RUNNING) return;
    const std::vector<ScriptCommand>& commands = script_.commands();
    while (state_ == SCRIPT_STATE_RUNNING) {
        if (cursor_ >= commands.size()) {
            finish();
            return;
        }
        // The cursor moves on before the command runs, so a command that stops the loop is not
        // repeated when _Script_Run is called again.
        const ScriptCommand& c = commands[cursor_++];
        if (!execute(c)) return;
    }
}

bool ScriptLayer::execute(const ScriptCommand& c) {
    // Returns true when the next command may run at once, and false when the script has ended or
    // waits for time or a tap. The opcodes in the first switch are looked at even while skipping;
    // those after it are passed over.
    if (!StoryScript::isKnown(c.opcode)) {
        // The last command a script's reader keeps; skipping stops here too.
        Print_Msg(2, __FILE__, __LINE__, "Script type error");
        finish();
        return false;
    }
    switch (c.opcode) {
        case SCRIPT_END:
            finish();
            return false;
        case SCRIPT_CLEAR:
            _Clear_Message();
            return true;
        case SCRIPT_CONC_START:
            concurrent_ = true;
            concDuration_ = 0;
            return true;
        case SCRIPT_CONC_END: {
            const float d = concDuration_;
            concurrent_ = false;
            concDuration_ = 0;
            // The block waits once, for its longest member: effects of 0.5 and 1.2 seconds hold
            // the script for 1.2, not 1.7. A skipped block, or one without any duration, goes
            // straight on.
            if (skip_ || d <= 0) return true;
            after(d, Next{this, callfunc_selector(ScriptLayer::_Script_Run)});
            return false;
        }
        case SCRIPT_TALKWIN:
            if (!skip_) _Set_TalkWin(c.value[0]);
            return true;
        case SCRIPT_STARTSKIP:
            if (kite::Node* b = balloon())
                if (kite::Node* button = b->getChildByTag(kTagSkip)) button->setVisible(true);
            return true;
        case SCRIPT_ENDSKIP:
            skip_ = false;
            if (kite::Node* b = balloon())
                if (kite::Node* button = b->getChildByTag(kTagSkip)) button->setVisible(false);
            return true;
        default:
            break;
    }
    // Skipping still had to see the end marker, clears, block limits and both skip commands above,
    // or it could never stop. From here on commands have no effect while it lasts, so pictures,
    // sounds and messages in the skipped stretch do not appear.
    if (skip_) return true;
    if (c.opcode == SCRIPT_MSG) {
        _Set_Message(c.text.c_str());
        // Inside a block the message is shown and the block goes on.
        mesPending_ = !concurrent_;
        return concurrent_;
    }
    const float seconds = perform(c);
    if (concurrent_) {
        // A block's time is taken from the command itself and not from what perform started, so a
        // target slot without a portrait still counts with the command's full length.
        concDuration_ = std::max(concDuration_, StoryScript::effectSeconds(c));
        return true;
    }
    if (seconds <= 0) return true;
    after(seconds, Next{this, callfunc_selector(ScriptLayer::_Script_Run)});
    return false;
}

float ScriptLayer::perform(const ScriptCommand& c) {
    // Starts the command's effect and returns the seconds the script should wait for it, zero
    // meaning none. Several targets run at the same time, so the longest counts and not the sum.
    // For the colour commands the first operand is the red value instead of a target mask.
    const int targets = c.value[0];
    const char* text = c.text.c_str();
    float longest = 0;
    auto take = [&longest](float s) { longest = std::max(longest, s); };
    switch (c.opcode) {
        case SCRIPT_DISP:
        case SCRIPT_DISP2:
            if (c.text.empty()) {
                if (targets & SCRIPT_TARGET_BG) _Remove_BG();
                for (int s = 0; s < kSlots; ++s)
                    if (hasSlot(targets, s)) _Remove_Char(s);
                return 0;
            }
            if (targets & SCRIPT_TARGET_BG) take(_Load_BG(text));
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s)) _Load_Char(s, text);
            return longest;
        case SCRIPT_DISPOFF:
            if (targets & SCRIPT_TARGET_BG) _Remove_BG();
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s)) _Remove_Char(s);
            return 0;
        case SCRIPT_FIN:
        case SCRIPT_FOUT: {
            const bool in = c.opcode == SCRIPT_FIN;
            // The value for all targets is compared as a whole, before single bits are tested, and
            // handled by one call that covers the background and all slots.
            if (targets == SCRIPT_TARGET_ALL) return in ? _All_FadeIn() : _All_FadeOut();
            if (targets & SCRIPT_TARGET_BG) take(in ? _BG_FadeIn() : _BG_FadeOut());
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s)) take(in ? _Char_FadeIn(s) : _Char_FadeOut(s));
            return longest;
        }
        case SCRIPT_SIN:
        case SCRIPT_SOUT:
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s))
                    take(c.opcode == SCRIPT_SIN ? _Char_MoveIn(s, c.value[1]) : _Char_MoveOut(s, c.value[1]));
            return longest;
        case SCRIPT_DIN:
        case SCRIPT_DOUT: {
            kite::Color3B colour(lowByte(c.value[0]), lowByte(c.value[1]), lowByte(c.value[2]));
            return c.opcode == SCRIPT_DIN ? _ColorIn_Effect(colour) : _ColorOut_Effect(colour);
        }
        case SCRIPT_SHAKE: {
            const int count = c.value[1], amplitude = c.value[2], step = c.value[3];
            // Shaking everything or the background moves this whole layer, so frames and balloon
            // shake with it. Otherwise the chosen holders shake on their own.
            const bool whole = targets == SCRIPT_TARGET_ALL || (targets & SCRIPT_TARGET_BG);
            // A count of zero means shaking until SCRIPT_SHAKE_END. It has no length, so zero
            // seconds are returned and the script goes on while the shake runs.
            if (count == 0) {
                if (whole) {
                    _Set_ShakeRepeatAll(amplitude, step);
                } else {
                    for (int s = 0; s < kSlots; ++s)
                        if (hasSlot(targets, s)) _Set_ShakeRepeat(s, amplitude, step);
                }
                return 0;
            }
            if (whole) return _Set_ShakeAll(count, amplitude, step);
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s)) take(_Set_Shake(s, count, amplitude, step));
            return longest;
        }
        case SCRIPT_SHAKE_END:
            if (targets == SCRIPT_TARGET_ALL || (targets & SCRIPT_TARGET_BG)) {
                _Stop_ShakeAll();
            } else {
                for (int s = 0; s < kSlots; ++s)
                    if (hasSlot(targets, s)) _Stop_Shake(s);
            }
            return 0;
        case SCRIPT_JUMP:
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s)) take(_Set_Jump(s, c.value[1], c.value[2], c.value[3]));
            return longest;
        case SCRIPT_JUMP_END:
            for (int s = 0; s < kSlots; ++s)
                if (hasSlot(targets, s)) _Stop_Jump(s);
            return 0;
        case SCRIPT_TALK:
            _Set_TalkColor(c.value[0]);
            _Set_TalkWin(c.value[0]);
            return 0;
        case SCRIPT_NAME:
            _Set_Name(text);
            // Has to follow _Set_Name, because the choice between the plain and the named balloon
            // reads the label. An empty name falls back to the plain one, otherwise the last
            // speaker's balloon is kept.
            _Set_TalkWin(c.text.empty() ? 1 : speaker_);
            return 0;
        case SCRIPT_SE:
            if (!c.text.empty()) AppSoundPlayer::playSE(text);
            return 0;
        case SCRIPT_BGM:
            if (c.text.empty()) AppSoundPlayer::stopBGM();
            else AppSoundPlayer::playBGM(text);
            return 0;
        case SCRIPT_WAIT:
            return StoryScript::effectSeconds(c);
        default:
            return 0;
    }
}

void ScriptLayer::_mesBtnSelect() {
    ZP_ASSERT_GAME_THREAD();
    // A tap matters just while the script is held by a message. If the message is not laid out
    // yet, the first tap completes it and the next one goes on.
    if (!mesPending_) return;
    if (!mesComplete_) {
        _Refresh_Message();
        return;
    }
    // Cleared before _Script_Run, which may stop at another message and set it again; clearing it
    // later would leave that message deaf to taps.
    mesPending_ = false;
    if (kite::Node* b = balloon())
        if (kite::Node* mark = b->getChildByTag(kTagNextMark)) mark->setVisible(false);
    AppSoundPlayer::playSE(kMessageSe);
    _Script_Run();
}

void ScriptLayer::_skipBtnSelect(kite::Ref*) {
    ZP_ASSERT_GAME_THREAD();
    if (state_ != SCRIPT_STATE_RUNNING) return;
    // Runs the script in skip mode until SCRIPT_ENDSKIP or its end. _Script_Run carries on after
    // that marker by itself and stops at the next command that waits, which leaves skip_ false and
    // ends the loop here.
    skip_ = true;
    // Whatever the script waited for is passed over.
    cancelWait();
    mesPending_ = false;
    while (state_ != SCRIPT_STATE_FINISHED && skip_) {
        const size_t before = cursor_;
        _Script_Run();
        // Leaves the loop when the script has ended or a pass consumed no command, so it cannot
        // spin without progress.
        if (state_ != SCRIPT_STATE_RUNNING || cursor_ == before) break;
    }
}

void ScriptLayer::touchesBegan(const kite::TouchSet&) {}

void ScriptLayer::touchesMoved(const kite::TouchSet&) {}

void ScriptLayer::touchesEnded(const kite::TouchSet&) {
    ZP_ASSERT_GAME_THREAD();
    if (state_ == SCRIPT_STATE_RUNNING) _mesBtnSelect();
}

// ---------------------------------------------------------------- effects

float ScriptLayer::fade(kite::Node* node, bool in) {
    // A missing node costs no time, so fading an empty slot does not delay the script. Stopping by
    // tag replaces an earlier fade but leaves slides, shakes and jumps running. A fade in starts
    // from zero, a fade out from the opacity the node has.
    if (!node) return 0;
    node->stopActionByTag(kActionFade);
    if (in) node->setOpacity(0);
    kite::Action* a = node->runAction(kite::FadeTo::create(kFade, in ? 255 : 0));
    a->setTag(kActionFade);
    return kFade;
}

float ScriptLayer::_Load_BG(const char* name, Next next) {
    kite::Node* h = getChildByTag(kTagBgHolder);
    if (!h) {
        runNext(0, next);
        return 0;
    }
    if (auto* old = dynamic_cast<kite::Sprite*>(h->getChildByTag(kTagBg))) {
        // Crossfade: a copy of the present picture fades out and removes itself while the new one
        // fades in above it. The copy carries the tag kTagBgOld, so kTagBg means the new picture
        // alone for later lookups and for _Remove_BG.
        kite::Sprite* copy = kite::Sprite::createWithTexture(old->getTexture(), old->getTextureRect());
        if (copy) {
            copy->setScaleX(old->getScaleX());
            copy->setScaleY(old->getScaleY());
            copy->setPosition(old->getPosition());
            copy->setOpacity(old->getOpacity());
            copy->runAction(kite::Sequence::create(kite::FadeOut::create(kFade), kite::RemoveSelf::create(), nullptr));
        }
        h->removeChild(old, true);
        if (copy) h->addChild(copy, 0, kTagBgOld);
    }
    // If the name is null or the picture cannot be loaded, the old one fades out with nothing in
    // its place and the full fade time is still returned.
    if (kite::Sprite* image = name ? ResourceManager::loadSprite(RESOURCE_TYPE_BG, name) : nullptr) {
        image->setOpacity(0);
        image->runAction(kite::FadeIn::create(kFade));
        h->addChild(image, 0, kTagBg);
    }
    runNext(kFade, next);
    return kFade;
}

float ScriptLayer::_BG_FadeIn(Next next) {
    float s = fade(getChildByTag(kTagBgHolder), true);
    runNext(s, next);
    return s;
}

float ScriptLayer::_BG_FadeOut(Next next) {
    float s = fade(getChildByTag(kTagBgHolder), false);
    runNext(s, next);
    return s;
}

void ScriptLayer::_Remove_BG() {
    if (kite::Node* h = getChildByTag(kTagBgHolder)) h->removeChildByTag(kTagBg, true);
}

float ScriptLayer::_Load_Char(int slot, const char* name, Next next) {
    kite::Node* h = holder(slot);
    if (!h) {
        runNext(0, next);
        return 0;
    }
    // Unlike a background, a portrait is swapped at once and takes no time. A picture that cannot
    // be loaded leaves the slot empty.
    h->removeChildByTag(kTagChara + slot, true);
    kite::Sprite* face = name ? ResourceManager::loadSprite(RESOURCE_TYPE_SCRIPT, name) : nullptr;
    if (face) {
        kite::Texture2D* texture = face->getTexture();
        // One texture holds both parts: the face is the square from 0 to 224, the mouth the 64
        // point strip from 224 to 288. Placing the face at half its height, 112, puts its lower
        // edge on the holder's origin.
        face->setTextureRect(kite::Rect(0, 0, kPortraitFace, kPortraitFace));
        face->setPosition(0, kPortraitFace / 2);
        h->addChild(face, 0, kTagChara + slot);
        if (kite::Sprite* mouth =
                kite::Sprite::createWithTexture(texture, kite::Rect(kPortraitFace, 0, kMouthWidth, kPortraitFace))) {
            mouth->setPosition(128, kPortraitFace / 2);
            mouth->setOpacity(0);
            face->addChild(mouth, 0, kTagMouth);
        }
    }
    // A holder that slid out still stands at -320 or 640, where the new portrait would be out of
    // sight. Its x goes back to the slot, its height is kept.
    h->setPosition(slotX(slot), h->getPositionY());
    runNext(0, next);
    return 0;
}

void ScriptLayer::_Remove_Char(int slot) {
    if (kite::Node* h = holder(slot)) h->removeChildByTag(kTagChara + slot, true);
}

float ScriptLayer::_Char_FadeIn(int slot, Next next) {
    kite::Sprite* p = portrait(slot);
    if (p)
        if (kite::Node* mouth = p->getChildByTag(kTagMouth)) {
            // The mouth is a node of its own and could keep animating during the fade, so it is
            // stopped and hidden first.
            mouth->stopAllActions();
            mouth->setOpacity(0);
            mouth->setVisible(false);
        }
    float s = fade(p, true);
    runNext(s, next);
    return s;
}

float ScriptLayer::_Char_FadeOut(int slot, Next next) {
    kite::Sprite* p = portrait(slot);
    if (p)
        if (kite::Node* mouth = p->getChildByTag(kTagMouth)) {
            mouth->stopAllActions();
            mouth->setOpacity(0);
            mouth->setVisible(false);
        }
    float s = fade(p, false);
    runNext(s, next);
    return s;
}

float ScriptLayer::_All_FadeIn(Next next) {
    float s = fade(getChildByTag(kTagBgHolder), true);
    // Empty slots return zero, so the result is one fade length as long as any of the nodes
    // exists.
    for (int slot = 0; slot < kSlots; ++slot) s = std::max(s, _Char_FadeIn(slot));
    runNext(s, next);
    return s;
}

float ScriptLayer::_All_FadeOut(Next next) {
    float s = fade(getChildByTag(kTagBgHolder), false);
    for (int slot = 0; slot < kSlots; ++slot) s = std::max(s, _Char_FadeOut(slot));
    runNext(s, next);
    return s;
}

float ScriptLayer::_Char_MoveIn(int slot, int side, Next next) {
    kite::Node* h = holder(slot);
    if (!h) {
        Print_Msg(2, __FILE__, __LINE__, "Char_MoveIn sp == null type=%d", slot);
        runNext(0, next);
        return 0;
    }
    // Clears slides and shakes on the holder alike. The shake flag is dropped without restoring
    // the rest position because x is set anew just below and a shake never changes y. Index 0
    // belongs to the whole layer, so slot n uses 1 + n.
    h->stopAllActions();
    shaking_[1 + slot] = false;
    const float y = h->getPositionY();
    // Side 1 is the left, any other value the right. A slide in ends at the slot's own x wherever
    // the holder stood before.
    h->setPosition(side == 1 ? kSlideLeft : kSlideRight, y);
    h->runAction(kite::MoveTo::create(kFade, kite::Vec2(slotX(slot), y)))->setTag(kActionMove);
    runNext(kFade, next);
    return kFade;
}

float ScriptLayer::_Char_MoveOut(int slot, int side, Next next) {
    kite::Node* h = holder(slot);
    if (!h) {
        Print_Msg(2, __FILE__, __LINE__, "Char_MoveOut sp == null type=%d", slot);
        runNext(0, next);
        return 0;
    }
    h->stopAllActions();
    shaking_[1 + slot] = false;
    const float y = h->getPositionY();
    h->setPosition(slotX(slot), y);
    h->runAction(kite::MoveTo::create(kFade, kite::Vec2(side == 1 ? kSlideLeft : kSlideRight, y)))->setTag(kActionMove);
    runNext(kFade, next);
    return kFade;
}

namespace {

// The colour layer takes the colour at the opacity it starts from and runs
// the fade; without the layer nothing runs and the script goes on at once.
float colourFade(kite::Node* layer, const kite::Color3B& colour, uint8_t from, kite::FiniteTimeAction* fade,
                 float seconds) {
    if (!layer) return 0;
    layer->stopActionByTag(ScriptLayer::kActionFade);
    layer->setColor(colour);
    layer->setOpacity(from);
    layer->runAction(fade)->setTag(ScriptLayer::kActionFade);
    return seconds;
}

}  // namespace

float ScriptLayer::_ColorIn_Effect(const kite::Color3B& colour, Next next) {
    // Starts at full colour and clears to reveal the scene. _ColorOut_Effect does the opposite and
    // leaves the colour standing until another effect changes it.
    const float t = colourFade(getChildByTag(kTagColor), colour, 255, kite::FadeTo::create(kFade, 0), kFade);
    runNext(t, next);
    return t;
}

float ScriptLayer::_ColorOut_Effect(const kite::Color3B& colour, Next next) {
    const float t = colourFade(getChildByTag(kTagColor), colour, 0, kite::FadeTo::create(kFade, 255), kFade);
    runNext(t, next);
    return t;
}

float ScriptLayer::_ColorFlash_Effect(const kite::Color3B& colour, Next next) {
    const float t = colourFade(
        getChildByTag(kTagColor), colour, 0,
        kite::Sequence::create(kite::FadeTo::create(0.4f, 255), kite::FadeTo::create(0.2f, 0), nullptr), 0.6f);
    runNext(t, next);
    return t;
}

float ScriptLayer::shake(kite::Node* node, int index, int count, int amplitude, int step) {
    // An unfinished shake leaves the node off centre. Putting it back before noting the rest
    // position keeps repeated shakes from drifting. Callers stop the old shake action before they
    // come here.
    stopShake(node, index);
    shakeRest_[index] = node->getPosition();
    shaking_[index] = true;
    const float move = step * StoryScript::kShakeMoveSeconds;
    const float a = static_cast<float>(amplitude);
    // One swing goes right by a, left by 2a and right by a, ending where it began. With amplitude
    // 10 the offsets are 10, -10 and 0.
    auto* once = kite::Sequence::create(kite::MoveBy::create(move, kite::Vec2(a, 0)),
                                        kite::MoveBy::create(move, kite::Vec2(-2 * a, 0)),
                                        kite::MoveBy::create(move, kite::Vec2(a, 0)), nullptr);
    kite::Action* action = count == 0 ? static_cast<kite::Action*>(kite::RepeatForever::create(once))
                                      : static_cast<kite::Action*>(kite::Repeat::create(once, count > 0 ? count : 0));
    node->runAction(action)->setTag(kActionShake);
    // Three moves make a swing: with step 2 and count 5 the shake lasts 2 * 3 * 5 = 30 times
    // kShakeMoveSeconds. An endless shake reports zero.
    return count > 0 ? std::max(0.0f, move * 3 * count) : 0;
}

void ScriptLayer::stopShake(kite::Node* node, int index) {
    // Without a recorded shake there is no rest position to return to, and the node must stay
    // where it is.
    if (!shaking_[index]) return;
    shaking_[index] = false;
    node->setPosition(shakeRest_[index]);
}

float ScriptLayer::_Set_Shake(int slot, int count, int amplitude, int step, Next next) {
    kite::Node* h = holder(slot);
    if (!h) {
        Print_Msg(2, __FILE__, __LINE__, "Set_Shake chara%dが未設定", slot);
        runNext(0, next);
        return 0;
    }
    h->stopActionByTag(kActionShake);
    float s = count > 0 ? shake(h, 1 + slot, count, amplitude, step) : 0;
    runNext(s, next);
    return s;
}

float ScriptLayer::_Set_ShakeAll(int count, int amplitude, int step, Next next) {
    stopActionByTag(kActionShake);
    float s = count > 0 ? shake(this, 0, count, amplitude, step) : 0;
    runNext(s, next);
    return s;
}

void ScriptLayer::_Set_ShakeRepeat(int slot, int amplitude, int step) {
    kite::Node* h = holder(slot);
    if (!h) {
        Print_Msg(2, __FILE__, __LINE__, "Set_ShakeRepeat chara%dが未設定", slot);
        return;
    }
    h->stopActionByTag(kActionShake);
    shake(h, 1 + slot, 0, amplitude, step);
}

void ScriptLayer::_Set_ShakeRepeatAll(int amplitude, int step) {
    stopActionByTag(kActionShake);
    shake(this, 0, 0, amplitude, step);
}

void ScriptLayer::_Stop_Shake(int slot) {
    kite::Node* h = holder(slot);
    if (!h) {
        Print_Msg(2, __FILE__, __LINE__, "Stop_Shake chara%dが未設定", slot);
        return;
    }
    // The actions stop before the position is restored, otherwise the shake would go on moving the
    // holder away from its rest position.
    h->stopAllActions();
    stopShake(h, 1 + slot);
}

void ScriptLayer::_Stop_ShakeAll() {
    stopAllActions();
    stopShake(this, 0);
}

float ScriptLayer::_Set_Jump(int slot, int jumps, int height, int seconds, Next next) {
    kite::Sprite* p = portrait(slot);
    if (!p) {
        Print_Msg(2, __FILE__, __LINE__, "Set_Jump chara%dが未設定", slot);
        runNext(0, next);
        return 0;
    }
    // A command is put together just to ask StoryScript for the length, so a jump started here
    // lasts as long as a block allows for it.
    ScriptCommand c;
    c.opcode = SCRIPT_JUMP;
    c.value[1] = static_cast<int16_t>(jumps);
    c.value[3] = static_cast<int16_t>(seconds);
    const float s = jumps > 0 ? StoryScript::effectSeconds(c) : 0;
    p->stopActionByTag(kActionJump);
    // JumpBy starts from where the portrait is. One replaced in mid-air would otherwise take that
    // height as its ground.
    p->setPosition(0, kPortraitFace / 2);
    if (s > 0)
        p->runAction(kite::JumpBy::create(s, kite::Vec2(0, 0), static_cast<float>(height), static_cast<unsigned>(jumps)))
            ->setTag(kActionJump);
    runNext(s, next);
    return s;
}

void ScriptLayer::_Stop_Jump(int slot) {
    kite::Sprite* p = portrait(slot);
    if (!p) {
        Print_Msg(2, __FILE__, __LINE__, "Stop_Jump chara%dが未設定", slot);
        return;
    }
    p->stopAllActions();
    // A jump stopped in the air lands.
    p->setPosition(0, kPortraitFace / 2);
}

void ScriptLayer::_Stop_Mouth() {
    for (int slot = 0; slot < kSlots; ++slot) {
        kite::Sprite* p = portrait(slot);
        kite::Node* mouth = p ? p->getChildByTag(kTagMouth) : nullptr;
        if (!mouth) continue;
        mouth->stopAllActions();
        mouth->setOpacity(0);
    }
}

// ---------------------------------------------------------------- message

void ScriptLayer::_Set_Wait(std::string& text) {
    waitPos_ = -1;
    waitCount_ = 0;
    const size_t at = text.find("<wait");
    if (at == std::string::npos) return;
    // The number runs to the next ">" within 31 characters; a marker left
    // open stays in the text as it is.
    const size_t close = text.find('>', at + 5);
    if (close == std::string::npos || close - (at + 5) > 31) return;
    const std::string digits = text.substr(at + 5, close - (at + 5));
    int n = 0;
    if (std::sscanf(digits.c_str(), "%d", &n) != 1) return;
    // The position is counted in characters, not bytes. In "Hello<wait30>you" the marker starts at
    // 5 and the number is 30, so waitPos_ is 5, waitCount_ is 30 and the text becomes "Helloyou".
    waitPos_ = characters(text, 0, at);
    waitCount_ = n;
    char marker[48];
    std::snprintf(marker, sizeof marker, "<wait%d>", n);
    // The first marker gives position and number, but all markers with that same number are
    // removed from the text.
    replaceAll(text, marker, "");
}

void ScriptLayer::_Set_Message(const char* text) {
    std::string t = text ? text : "";
    // The player's name goes in before the wait marker is looked for, so the marker's position
    // counts the name as it is shown.
    replaceAll(t, "<user>", gameData::getInstance()->userProfile.name);
    _Set_Wait(t);
    message_ = t;
    const size_t nl = t.find('\n');
    mesLength_ = characters(t);
    // Without a line break nl is npos and the first line's length equals that of the whole
    // message. Otherwise the text splits at the first break, and anything behind it goes to the
    // second label.
    firstLineLength_ = characters(t, 0, nl);
    if (kite::LabelTTF* l1 = label(kTagLine1)) {
        l1->setString(nl == std::string::npos ? t : t.substr(0, nl));
        l1->setVisible(true);
    }
    if (kite::LabelTTF* l2 = label(kTagLine2)) {
        l2->setString(nl == std::string::npos ? std::string() : t.substr(nl + 1));
        l2->setVisible(nl != std::string::npos);
    }
    if (kite::Node* b = balloon()) {
        if (kite::Node* mark = b->getChildByTag(kTagNextMark)) mark->setVisible(false);
        b->setVisible(true);
    }
    // Leaves the message shown but not complete, which is what makes _Refresh_Message lay it out
    // once on its next call.
    mesShown_ = true;
    mesComplete_ = false;
}

void ScriptLayer::_Refresh_Message() {
    if (!mesShown_ || mesComplete_) return;
    // Messages are shown whole: every character counts as revealed at once.
    const float n = static_cast<float>(mesLength_), m = static_cast<float>(firstLineLength_);
    kite::LabelTTF* l1 = label(kTagLine1);
    kite::LabelTTF* l2 = label(kTagLine2);
    if (message_.find('\n') == std::string::npos) {
        if (l1) {
            // The box is as wide as its text and placed by its centre, so the left edge stays at
            // 10: ten characters give a width of 120 and a centre at 70, reaching from 10 to 130.
            l1->setPosition(n * kCharWidth / 2 + kTextLeft, 32);
            l1->setTextureRect(kite::Rect(0, 0, n * kCharWidth, 18));
        }
    } else {
        if (l1) {
            // The first of two lines takes the full 300 point box; centred at 160 it starts at the
            // same left edge of 10.
            l1->setPosition(160, 32);
            l1->setTextureRect(kite::Rect(0, 0, 300, 18));
        }
        if (l2) {
            // mesLength_ includes the line break, so n - m is the second line's length plus one.
            // For "abc\nde" that is 6 - 3 = 3, a width of 36 with its centre at 28.
            l2->setPosition((n - m) * kCharWidth / 2 + kTextLeft, 14);
            l2->setTextureRect(kite::Rect(0, 0, (n - m) * kCharWidth, 18));
        }
    }
    // The mark invites a tap, so it appears just when the script waits for one. A message inside a
    // block does not wait and shows none.
    if (mesPending_)
        if (kite::Node* b = balloon())
            if (kite::Node* mark = b->getChildByTag(kTagNextMark)) mark->setVisible(true);
    _Stop_Mouth();
    mesComplete_ = true;
}

void ScriptLayer::_Clear_Message() {
    if (kite::Node* b = balloon()) {
        b->setVisible(false);
        if (kite::Node* mark = b->getChildByTag(kTagNextMark)) mark->setVisible(false);
    }
    for (int tag : {kTagLine1, kTagLine2})
        if (kite::LabelTTF* l = label(tag)) l->setString("");
    message_.clear();
    mesLength_ = firstLineLength_ = 0;
    mesShown_ = mesComplete_ = mesPending_ = false;
    waitPos_ = -1;
    waitCount_ = 0;
    // The name is emptied before the balloon is chosen, so _Set_TalkWin(1) finds no name and
    // returns to the plain picture for the next message.
    _Set_Name("");
    speaker_ = 1;
    _Set_TalkWin(1);
}

void ScriptLayer::_Set_Name(const char* name) {
    if (kite::LabelTTF* l = label(kTagName)) {
        l->setString(name ? name : "");
        l->setVisible(!l->getString().empty());
    }
}

void ScriptLayer::_Set_TalkColor(int v) {
    speaker_ = v;
    // Bit 0 lights all portraits, bits 1 to 3 light slots 0 to 2, and the rest turn grey. A value
    // of 1 lights all three, 4 just the middle one, 6 slots 0 and 1, and 0 none.
    static const int kMask[kSlots] = {3, 5, 9};
    for (int slot = 0; slot < kSlots; ++slot)
        if (kite::Sprite* p = portrait(slot))
            p->setColor((v & kMask[slot]) ? kite::Color3B(255, 255, 255) : kite::Color3B(128, 128, 128));
}

void ScriptLayer::_Set_TalkWin(int kind) {
    kite::Node* b = balloon();
    if (!b) return;
    int shown = kTagBalloonPlain;
    // The exact values 2, 4 and 8 name a single speaking slot and its balloon. Any other value,
    // mixed bits included, gets the named balloon if a name is set and the plain one if not.
    if (kind == 2) shown = kTagBalloonSlot0;
    else if (kind == 4) shown = kTagBalloonSlot1;
    else if (kind == 8) shown = kTagBalloonSlot2;
    else if (kite::LabelTTF* name = label(kTagName)) shown = name->getString().empty() ? kTagBalloonPlain : kTagBalloonNamed;
    for (int tag : {kTagBalloonNamed, kTagBalloonPlain, kTagBalloonSlot0, kTagBalloonSlot1, kTagBalloonSlot2})
        if (kite::Node* n = b->getChildByTag(tag)) n->setVisible(tag == shown);
}

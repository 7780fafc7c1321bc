/*
 * Simulates an audio engine in memory: no sound is made, and each player's head is moved by the
 * steady clock. An engine creates mixes and players, realize() readies them, and the interface
 * methods change a player's state after first bringing its head up to the present. One detached
 * thread sleeps until the earliest deadline, settles the players and calls the registered
 * callbacks with the lock dropped. All of it hangs on a single Core and its mutex, including a log
 * of calls and a list of injected failures. The testing functions read that state, force ends and
 * wait until no callback is owed.
 */
#include "android/Audio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "android/AudioTesting.h"
#include "engine/JniHelper.h"

namespace android_audio {

namespace {

using Clock = std::chrono::steady_clock;
// Bounds the call log; once it is full, record() drops the oldest entry for each new one.
constexpr size_t kMaxCalls = 100000;
// Frames per millisecond at 44100 Hz. It can be a constant because createAudioPlayer() refuses
// queue formats of any other rate.
constexpr double kPcmFramesPerMs = 44.1;

class PlayerImpl;

// Everything the library knows, under one lock. Made once and never freed:
// the callback thread outlives every static destructor.
struct Core {
    // Not recursive: a method that locks it must not call another that does, so the helpers marked
    // "Lock held" rely on their caller, and callbacks run with it released.
    std::mutex m;
    std::condition_variable wake;     // the callback thread has work or a new deadline
    // Waited on both by a destroy() from another thread and by testing::settle(), so it has to be
    // signalled with notify_all.
    std::condition_variable settled;  // a callback has returned
    std::deque<testing::Call> calls;
    // Pending injected failures in the order they were added; each one is used up by the first
    // call whose text begins with its prefix.
    std::vector<std::pair<std::string, Result>> failures;
    uint32_t defaultMs = 1000;
    // Starts at 1, because 0 stands for "no object" in the log, in `running` and in the result of
    // idOf().
    unsigned nextId = 1;
    // Allows one engine at a time: set by createEngine() and cleared by the engine's destroy().
    bool engineAlive = false;
    std::map<unsigned, PlayerImpl*> players;  // live players by id
    // Objects not yet destroyed. createAudioPlayer() looks a mix pointer up here before
    // dereferencing it, so a pointer to a destroyed mix is refused without being touched.
    std::map<const Object*, unsigned> ids;
    std::deque<unsigned> forcedEnds;          // raiseHeadAtEnd requests
    bool threadStarted = false;
    // Lets destroy() tell whether it was called from inside a callback, where waiting for that
    // callback would deadlock.
    std::thread::id threadId;
    // Atomic so that callbackThreadAttached() can read it without the lock; it is written only by
    // the callback thread.
    std::atomic<bool> attached{false};
    unsigned running = 0;                     // id of the player whose callback runs
    bool dueNow = false;                      // a delivery is computed but not yet made
    // Counts callbacks that have returned; deliveries skipped because their player was destroyed
    // are not included.
    uint64_t delivered = 0;
};

// Creation on first use is thread-safe, as the language guarantees for a function's static
// variable.
Core& core() {
    static Core* c = new Core;
    return *c;
}

// Records a call and gives the injected failure for it, if any. Lock held.
Result record(Core& c, unsigned object, std::string text) {
    // Prefixes match plain text, so "Play" hits both "Play.GetPosition" and "Player.Realize",
    // while "Play." hits only the first. An empty prefix matches whatever call comes next.
    Result r = kSuccess;
    for (auto it = c.failures.begin(); it != c.failures.end(); ++it) {
        if (text.compare(0, it->first.size(), it->first) == 0) {
            r = it->second;
            c.failures.erase(it);
            break;
        }
    }
    // Calls that fail are logged too, with the injected result. Refusals the caller decides on
    // afterwards, such as a bad parameter, are logged here as kSuccess.
    c.calls.push_back({object, std::move(text), r});
    if (c.calls.size() > kMaxCalls) c.calls.pop_front();
    return r;
}

const char* stateName(PlayState s) {
    switch (s) {
        case PlayState::Stopped: return "Stopped";
        case PlayState::Paused: return "Paused";
        case PlayState::Playing: return "Playing";
    }
    return "?";
}

const char* containerName(Container c) {
    switch (c) {
        case Container::Unspecified: return "Unspecified";
        case Container::Wav: return "Wav";
        case Container::Mp3: return "Mp3";
        case Container::M4a: return "M4a";
        case Container::Raw: return "Raw";
    }
    return "?";
}

const char* iidName(Iid id) {
    switch (id) {
        case Iid::Engine: return "Engine";
        case Iid::Play: return "Play";
        case Iid::Seek: return "Seek";
        case Iid::Volume: return "Volume";
        case Iid::BufferQueue: return "BufferQueue";
    }
    return "?";
}

// Little-endian, independent of the host: 44 AC 00 00 (hex) gives 68 + 172 * 256 = 44100. The top
// byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The play time of a WAV file's data, read from [start, start + length) of
// the descriptor; 0 when the bytes are no WAV with a format and a data chunk.
uint32_t wavDurationMs(int fd, int64_t start, int64_t length) {
    unsigned char head[12];
    // pread takes an explicit offset and leaves the file position alone. That matters because a
    // duplicated descriptor shares its position with the caller's one.
    if (length < 12 || pread(fd, head, 12, start) != 12) return 0;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
    uint32_t byteRate = 0;
    int64_t pos = 12;
    // The chunk limit bounds the work on a file made of many tiny or empty chunks.
    for (int chunks = 0; chunks < 64 && pos + 8 <= length; ++chunks) {
        unsigned char ch[16];
        if (pread(fd, ch, 8, start + pos) != 8) return 0;
        uint32_t size = le32(ch + 4);
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            if (size < 16 || pos + 8 + 16 > length || pread(fd, ch, 16, start + pos + 8) != 16) return 0;
            // Bytes 8 to 11 of the format chunk hold the average bytes per second, the only format
            // value the duration needs.
            byteRate = le32(ch + 8);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            // The format chunk has to precede the data chunk; without a byte rate there is nothing
            // to divide by.
            if (byteRate == 0) return 0;
            // A data chunk may claim more bytes than the range holds, so the smaller number
            // counts.
            int64_t avail = length - (pos + 8);
            uint64_t bytes = std::min<uint64_t>(size, static_cast<uint64_t>(std::max<int64_t>(avail, 0)));
            // For example, 88200 bytes at 176400 bytes per second give 88200 * 1000 / 176400 = 500
            // ms.
            uint64_t ms = bytes * 1000 / byteRate;
            // A very short clip is rounded up to 1 ms because 0 tells the caller that this is no
            // usable WAV. The upper bound keeps the narrowing cast from wrapping.
            return ms == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(ms, 0xFFFFFFF0u));
        }
        // RIFF chunks are padded to an even length: a chunk of size 5 takes 8 + 5 + 1 = 14 bytes.
        // The sum is 64-bit, so a huge size moves past the end and stops the loop.
        pos += 8 + static_cast<int64_t>(size) + (size & 1);
    }
    return 0;
}

// Common base of the engine, mix and player: it numbers and registers the object, logs its calls
// and refuses every interface that a subclass does not override.
class ObjectBase : public Object {
public:
    // Must run with the lock held, since it touches nextId and ids without taking it; the three
    // create functions hold it around `new`.
    ObjectBase(const char* kind, std::vector<Iid> required) : kind_(kind), required_(std::move(required)) {
        Core& c = core();
        id_ = c.nextId++;
        c.ids[this] = id_;
    }

    Result getInterface(EngineItf**) override { return refuse(Iid::Engine); }
    Result getInterface(PlayItf**) override { return refuse(Iid::Play); }
    Result getInterface(SeekItf**) override { return refuse(Iid::Seek); }
    Result getInterface(VolumeItf**) override { return refuse(Iid::Volume); }
    Result getInterface(BufferQueueItf**) override { return refuse(Iid::BufferQueue); }

    unsigned id() const { return id_; }
    bool realized() const { return realized_; }

protected:
    // Records a call of the object itself ("Player.Realize"). Lock held.
    Result call(const std::string& text) { return record(core(), id_, std::string(kind_) + "." + text); }
    // Records a call through one of its interfaces ("Play.SetPlayState ..."). Lock held.
    Result itf(const std::string& text) { return record(core(), id_, text); }

    // Takes the lock itself, so it must not be called from code that already holds it. An injected
    // failure takes precedence over the ordinary refusal.
    Result refuse(Iid iid) {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = call(std::string("GetInterface ") + iidName(iid));
        return r != kSuccess ? r : kFeatureUnsupported;
    }

    // The common checks of GetInterface. Lock held.
    Result askInterface(Iid iid, bool implicit) {
        Result r = call(std::string("GetInterface ") + iidName(iid));
        if (r != kSuccess) return r;
        if (!realized_) return kPreconditionsViolated;
        if (!implicit && std::find(required_.begin(), required_.end(), iid) == required_.end()) return kFeatureUnsupported;
        return kSuccess;
    }

    // Lock held. Must come before the object is freed, so that no later lookup finds a dangling
    // pointer.
    void forget() { core().ids.erase(this); }

    const char* kind_;
    std::vector<Iid> required_;
    unsigned id_ = 0;
    bool realized_ = false;
};

class MixImpl : public ObjectBase {
public:
    // The kind string becomes the log prefix, as in "OutputMix.Realize", and it is kept as a bare
    // pointer, so it must be a literal or live as long as the object.
    explicit MixImpl(std::vector<Iid> required) : ObjectBase("OutputMix", std::move(required)) {}

    Result realize() override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = call("Realize");
        if (r != kSuccess) return r;
        if (realized_) return kPreconditionsViolated;
        realized_ = true;
        return kSuccess;
    }

    void destroy() override {
        {
            std::lock_guard<std::mutex> lock(core().m);
            call("Destroy");
            forget();
        }
        delete this;
    }
};

// A path, descriptor or buffer-queue player. All state under core().m.
class PlayerImpl : public ObjectBase, public PlayItf, public SeekItf, public VolumeItf, public BufferQueueItf {
public:
    // Takes over ownFd, which the destructor closes; -1 means the player has no descriptor of its
    // own.
    PlayerImpl(const Source& src, std::vector<Iid> required, int ownFd)
        : ObjectBase("Player", std::move(required)), src_(src), ownFd_(ownFd) {}

    ~PlayerImpl() override {
        if (ownFd_ >= 0) ::close(ownFd_);
    }

    bool queuePlayer() const { return src_.locator.kind == Locator::Kind::BufferQueue; }

    // --- Object
    Result realize() override {
        // The file is opened and its header read under the lock, so every other call waits
        // meanwhile. A failure leaves the player unrealized, and realize() may be tried again.
        std::lock_guard<std::mutex> lock(core().m);
        Result r = call("Realize");
        if (r != kSuccess) return r;
        if (realized_) return kPreconditionsViolated;
        if (src_.locator.kind == Locator::Kind::Uri) {
            // The path is first opened here, not at creation, so a missing file shows up as
            // kContentNotFound from realize(). The descriptor is needed only to work out the
            // duration.
            int fd = ::open(src_.locator.uri.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return kContentNotFound;
            struct stat st;
            int64_t len = fstat(fd, &st) == 0 ? st.st_size : 0;
            durationMs_ = wavDurationMs(fd, 0, len);
            ::close(fd);
        } else if (src_.locator.kind == Locator::Kind::FileDescriptor) {
            durationMs_ = wavDurationMs(ownFd_, src_.locator.start, src_.locator.length);
        }
        // Content that is not a readable WAV gets the configured default, raised to at least 1 ms
        // so that playback has an end to reach. A queue player keeps 0 and reports its duration as
        // unknown.
        if (!queuePlayer() && durationMs_ == 0) durationMs_ = std::max<uint32_t>(core().defaultMs, 1);
        realized_ = true;
        return kSuccess;
    }

    // The casts matter: each interface is a separate base with its own address inside the player,
    // and callers must receive that one.
    Result getInterface(PlayItf** out) override { return give(Iid::Play, true, static_cast<PlayItf*>(this), out); }
    Result getInterface(SeekItf** out) override {
        // A null interface makes give() answer kFeatureUnsupported: queue players cannot seek, and
        // the others have no buffer queue.
        return give(Iid::Seek, false, queuePlayer() ? nullptr : static_cast<SeekItf*>(this), out);
    }
    Result getInterface(VolumeItf** out) override { return give(Iid::Volume, false, static_cast<VolumeItf*>(this), out); }
    Result getInterface(BufferQueueItf** out) override {
        return give(Iid::BufferQueue, false, queuePlayer() ? static_cast<BufferQueueItf*>(this) : nullptr, out);
    }

    void destroy() override;

    // --- Play
    Result setPlayState(PlayState s) override {
        Core& c = core();
        std::lock_guard<std::mutex> lock(c.m);
        Result r = itf(std::string("Play.SetPlayState ") + stateName(s));
        if (r != kSuccess) return r;
        // Catches values outside the enum that were forced in by a cast.
        if (s != PlayState::Stopped && s != PlayState::Paused && s != PlayState::Playing) return kParameterInvalid;
        auto now = Clock::now();
        // The time since the last update has to be counted under the old state before the state
        // changes; otherwise a pause would lose the stretch just played.
        settle(now);
        state_ = s;
        since_ = now;
        // Stopping rewinds to the start. Queued buffers stay, and the front one starts over on the
        // next play.
        if (s == PlayState::Stopped) {
            posMs_ = 0;
            bufPosMs_ = 0;
        }
        // The callback thread may be sleeping until a deadline computed from the old state, so it
        // has to work out a new one.
        c.wake.notify_all();
        return kSuccess;
    }

    Result getPlayState(PlayState* s) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Play.GetPlayState");
        if (r != kSuccess) return r;
        if (!s) return kParameterInvalid;
        *s = state_;
        return kSuccess;
    }

    Result getPosition(uint32_t* ms) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Play.GetPosition");
        if (r != kSuccess) return r;
        if (!ms) return kParameterInvalid;
        *ms = positionNow(Clock::now());
        return kSuccess;
    }

    Result getDuration(uint32_t* ms) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Play.GetDuration");
        if (r != kSuccess) return r;
        if (!ms) return kParameterInvalid;
        *ms = queuePlayer() ? kTimeUnknown : durationMs_;
        return kSuccess;
    }

    Result registerCallback(PlayCallback fn, void* context) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Play.RegisterCallback");
        if (r != kSuccess) return r;
        playFn_ = fn;
        playCtx_ = context;
        return kSuccess;
    }

    Result setCallbackEventsMask(uint32_t mask) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Play.SetCallbackEventsMask " + std::to_string(mask));
        if (r != kSuccess) return r;
        mask_ = mask;
        return kSuccess;
    }

    // --- Seek
    Result setPosition(uint32_t ms) override {
        // Does not change the play state: a playing head goes on from the new position, a paused
        // one stays there. Positions past the end are clamped to the duration.
        Core& c = core();
        std::lock_guard<std::mutex> lock(c.m);
        Result r = itf("Seek.SetPosition " + std::to_string(ms));
        if (r != kSuccess) return r;
        auto now = Clock::now();
        settle(now);
        posMs_ = std::min<double>(ms, durationMs_);
        since_ = now;
        c.wake.notify_all();
        return kSuccess;
    }

    Result setLoop(bool loop, uint32_t startMs, uint32_t endMs) override {
        Core& c = core();
        std::lock_guard<std::mutex> lock(c.m);
        Result r = itf("Seek.SetLoop " + std::to_string(loop ? 1 : 0) + " " + std::to_string(startMs) + " " +
                        (endMs == kTimeUnknown ? std::string("whole") : std::to_string(endMs)));
        if (r != kSuccess) return r;
        // The "whole" marker stands for the clip's duration, so the range check covers both forms.
        // With a 1000 ms clip, 200 to 1000 is accepted, while 200 to 200 or an end of 1200 is
        // refused. The check is skipped when looping is switched off.
        uint32_t end = endMs == kTimeUnknown ? durationMs_ : endMs;
        if (loop && (startMs >= end || end > durationMs_)) return kParameterInvalid;
        auto now = Clock::now();
        // Time already played is counted with the old loop settings before the new ones apply.
        settle(now);
        loop_ = loop;
        loopStartMs_ = startMs;
        loopEndMs_ = endMs;
        since_ = now;
        c.wake.notify_all();
        return kSuccess;
    }

    // --- Volume
    Result setVolumeLevel(int16_t mb) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Volume.SetVolumeLevel " + std::to_string(mb));
        if (r != kSuccess) return r;
        // Only the upper bound needs a check, as every lower int16_t value is accepted as a level.
        // The level is stored and reported but has no effect on timing.
        if (mb > kMillibelMax) return kParameterInvalid;
        level_ = mb;
        return kSuccess;
    }

    Result getVolumeLevel(int16_t* mb) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Volume.GetVolumeLevel");
        if (r != kSuccess) return r;
        if (!mb) return kParameterInvalid;
        *mb = level_;
        return kSuccess;
    }

    Result setMute(bool mute) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf(std::string("Volume.SetMute ") + (mute ? "1" : "0"));
        if (r != kSuccess) return r;
        mute_ = mute;
        return kSuccess;
    }

    Result getMute(bool* mute) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("Volume.GetMute");
        if (r != kSuccess) return r;
        if (!mute) return kParameterInvalid;
        *mute = mute_;
        return kSuccess;
    }

    // --- BufferQueue
    Result enqueue(const void* data, uint32_t size) override {
        Core& c = core();
        std::lock_guard<std::mutex> lock(c.m);
        Result r = itf("BufferQueue.Enqueue " + std::to_string(size));
        if (r != kSuccess) return r;
        if (!data || size == 0) return kParameterInvalid;
        // The capacity is the buffer count given at creation. A slot becomes free when settle()
        // finishes a buffer or clear() drops them all.
        if (queue_.size() >= src_.locator.buffers) return kBufferInsufficient;
        auto now = Clock::now();
        settle(now);
        // Samples are 16 bits, so a frame has two bytes per channel, 4 for stereo. The integer
        // division drops a partial frame: 17640 stereo bytes are 4410 frames, and 4410 / 44.1
        // gives about 100 ms.
        uint32_t frameBytes = std::max<uint32_t>(src_.format.channels, 1) * 2;
        double ms = size / frameBytes / kPcmFramesPerMs;
        // Only the play time is kept; the audio bytes themselves are neither read nor copied. The
        // small minimum gives even a buffer of less than one frame a positive length.
        queue_.push_back(std::max(ms, 0.001));
        // A buffer entering an empty queue plays from its own start; time spent with nothing
        // queued does not count against it.
        if (queue_.size() == 1) {
            bufPosMs_ = 0;
            since_ = now;
        }
        enqueuedBytes_ += size;
        c.wake.notify_all();
        return kSuccess;
    }

    Result clear() override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("BufferQueue.Clear");
        if (r != kSuccess) return r;
        // Dropped buffers bring no callbacks and do not advance the play index. No wake is needed:
        // a sleeper with an outdated deadline finds nothing due and computes a new one.
        queue_.clear();
        bufPosMs_ = 0;
        since_ = Clock::now();
        return kSuccess;
    }

    Result getState(uint32_t* count, uint32_t* playIndex) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("BufferQueue.GetState");
        if (r != kSuccess) return r;
        // Either pointer may be null when the caller wants only the other value.
        if (count) *count = static_cast<uint32_t>(queue_.size());
        if (playIndex) *playIndex = playIndex_;
        return kSuccess;
    }

    Result registerCallback(BufferQueueCallback fn, void* context) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = itf("BufferQueue.RegisterCallback");
        if (r != kSuccess) return r;
        queueFn_ = fn;
        queueCtx_ = context;
        return kSuccess;
    }

    // --- the library's side, lock held

    // A callback this player owes: HeadAtEnd to the play callback, or one
    // finished buffer to the queue callback.
    struct Delivery {
        unsigned id;
        bool queue;
    };

    // Brings the play head up to `now`, noting the callbacks that are due.
    void settle(Clock::time_point now, std::vector<Delivery>* due = nullptr) {
        // Moving the reference time along while not playing keeps idle time out of the next
        // advance.
        if (state_ != PlayState::Playing) {
            since_ = now;
            return;
        }
        double elapsed = std::chrono::duration<double, std::milli>(now - since_).count();
        since_ = now;
        if (queuePlayer()) {
            // One long step can finish several buffers. With two of 100 ms, the head at 30 and 150
            // ms elapsed, the first uses up 70, leaving 80; that is less than 100, so the second
            // stands at 80 ms and one callback is due.
            while (!queue_.empty() && bufPosMs_ + elapsed >= queue_.front()) {
                elapsed -= queue_.front() - bufPosMs_;
                bufPosMs_ = 0;
                queue_.pop_front();
                ++playIndex_;
                if (due && queueFn_) due->push_back({id_, true});
            }
            bufPosMs_ = queue_.empty() ? 0 : bufPosMs_ + elapsed;
            return;
        }
        double pos = posMs_ + elapsed;
        double end = loopEnd();
        if (pos < end) {
            posMs_ = pos;
            return;
        }
        if (loop_) {
            // Wraps the overshoot into the loop range. Looping 200 to 1000 with pos 2700: span
            // 800, over 1700, two whole spans removed leave 100, so the head lands on 300. However
            // many rounds were passed, at most one HeadAtEnd is noted.
            double span = std::max(end - loopStartMs_, 1.0);
            double over = pos - end;
            posMs_ = loopStartMs_ + (over - span * static_cast<long long>(over / span));
        } else {
            // Leaving the Playing state makes the end fire once, since later calls return early
            // and deadline() reports none.
            posMs_ = durationMs_;
            state_ = PlayState::Paused;
        }
        if (due && playFn_ && (mask_ & kEventHeadAtEnd)) due->push_back({id_, false});
    }

    // When the next callback falls due, if one will while nothing changes.
    bool deadline(Clock::time_point* when) const {
        if (state_ != PlayState::Playing) return false;
        double left;
        if (queuePlayer()) {
            if (queue_.empty()) return false;
            left = queue_.front() - bufPosMs_;
        } else {
            left = loopEnd() - posMs_;
        }
        *when = since_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(std::max(left, 0.0)));
        return true;
    }

    bool endNow() {
        if (state_ != PlayState::Playing) return false;
        auto now = Clock::now();
        settle(now);
        if (state_ != PlayState::Playing) return true;  // it ended just now
        // Puts the head exactly on the end rather than finishing here, so the callback thread's
        // next settle() takes the ordinary end path and notes the callback.
        if (queuePlayer()) {
            if (queue_.empty()) return false;
            bufPosMs_ = queue_.front();
        } else {
            posMs_ = loopEnd();
        }
        since_ = now;
        return true;
    }

    bool canRaiseHeadAtEnd() const { return playFn_ && (mask_ & kEventHeadAtEnd); }

    // Entered and left with the lock held. It is released around the callback because callbacks
    // may call the player's own methods, which take the lock. The caller must have set `busy`,
    // which keeps another thread's destroy() from freeing this object meanwhile.
    void deliver(const Delivery& d) {
        // Copied while the lock is held; the callback runs without it.
        if (d.queue) {
            // Read again at this point because the callback may have been replaced or cleared
            // since it fell due; hence the null check below.
            BufferQueueCallback fn = queueFn_;
            void* ctx = queueCtx_;
            // Logged before the callback runs, so calls made inside it appear after this entry.
            // The injected result, if any, is ignored here.
            record(core(), id_, "Callback.BufferQueue");
            core().m.unlock();
            if (fn) fn(static_cast<BufferQueueItf*>(this), ctx);
        } else {
            PlayCallback fn = playFn_;
            void* ctx = playCtx_;
            record(core(), id_, "Callback.Play " + std::to_string(kEventHeadAtEnd));
            core().m.unlock();
            if (fn) fn(static_cast<PlayItf*>(this), ctx, kEventHeadAtEnd);
        }
        core().m.lock();
    }

    // Lock held. Copies the state without settling it, so taking a snapshot neither moves the
    // player nor ends it.
    testing::PlayerInfo info(Clock::time_point now) const {
        testing::PlayerInfo i;
        i.id = id_;
        i.source = src_.locator.kind;
        i.uri = src_.locator.uri;
        i.fd = src_.locator.fd;
        i.start = src_.locator.start;
        i.length = src_.locator.length;
        i.mime = src_.format.mime;
        i.container = src_.format.container;
        i.channels = src_.format.channels;
        i.sampleRateMilliHz = src_.format.sampleRateMilliHz;
        i.bitsPerSample = src_.format.bitsPerSample;
        i.containerSize = src_.format.containerSize;
        i.channelMask = src_.format.channelMask;
        i.endianness = src_.format.endianness;
        i.buffers = src_.locator.buffers;
        i.realized = realized_;
        i.state = state_;
        i.positionMs = positionNow(now);
        i.durationMs = durationMs_;
        i.loop = loop_;
        i.level = level_;
        i.mute = mute_;
        i.eventMask = mask_;
        i.playCallback = playFn_ != nullptr;
        i.queueCallback = queueFn_ != nullptr;
        i.queued = static_cast<uint32_t>(queue_.size());
        i.enqueuedBytes = enqueuedBytes_;
        return i;
    }

    bool busy = false;       // its callback runs now
    bool destroyed = false;  // destroyed from inside its own callback: freed on return

private:
    template <class I>
    Result give(Iid iid, bool implicit, I* itf, I** out) {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = askInterface(iid, implicit);
        if (r != kSuccess) return r;
        if (!out) return kParameterInvalid;
        if (!itf) return kFeatureUnsupported;
        *out = itf;
        return kSuccess;
    }

    // Where the head ends or wraps. The minimum of 1 ms keeps the end beyond position 0, so that a
    // head at the start has not already reached it.
    double loopEnd() const {
        if (loop_ && loopEndMs_ != kTimeUnknown) return std::max<double>(loopEndMs_, 1.0);
        return std::max<double>(durationMs_, 1.0);
    }

    uint32_t positionNow(Clock::time_point now) const {
        if (queuePlayer()) return static_cast<uint32_t>(playIndex_);
        double pos = posMs_;
        if (state_ == PlayState::Playing) pos += std::chrono::duration<double, std::milli>(now - since_).count();
        // The head can be past the end for a moment before the callback thread catches up, so the
        // reported value is clamped.
        return static_cast<uint32_t>(std::min<double>(pos, durationMs_));
    }

    Source src_;
    int ownFd_ = -1;
    uint32_t durationMs_ = 0;
    PlayState state_ = PlayState::Stopped;
    // The position at time since_, not now: while playing, the true head is posMs_ plus the time
    // passed since then. Whoever writes one of the two must keep the other in step.
    double posMs_ = 0;
    Clock::time_point since_ = Clock::now();
    bool loop_ = false;
    // The marker kTimeUnknown means loop to the end of the clip.
    uint32_t loopStartMs_ = 0, loopEndMs_ = kTimeUnknown;
    int16_t level_ = 0;
    bool mute_ = false;
    PlayCallback playFn_ = nullptr;
    void* playCtx_ = nullptr;
    uint32_t mask_ = 0;
    std::deque<double> queue_;  // the queued buffers' play times
    // How far into the front buffer the head stood at since_; 0 when the queue is empty.
    double bufPosMs_ = 0;
    // Number of buffers finished since the player was made; stopping and clearing leave it as it
    // is.
    uint32_t playIndex_ = 0;
    uint64_t enqueuedBytes_ = 0;
    BufferQueueCallback queueFn_ = nullptr;
    void* queueCtx_ = nullptr;
};

// The callback thread: wakes at the next deadline, brings every player up
// to date and makes the callbacks that fell due, one at a time.
void callbackLoop() {
    Core& c = core();
    JNIEnv* env = nullptr;
    // Does nothing once attached, so it can be repeated cheaply: the Java VM may not be known yet
    // when the thread starts. `env` is valid on this thread only.
    auto attach = [&] {
        if (c.attached.load()) return;
        JavaVM* vm = kite::JniHelper::getJavaVM();
        if (!vm) return;
        JavaVMAttachArgs args{JNI_VERSION_1_4, const_cast<char*>("audio-callbacks"), nullptr};
        // A daemon thread: it must not hold the VM up at its shutdown.
        if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) == JNI_OK) c.attached.store(true);
    };
    attach();
    std::unique_lock<std::mutex> lock(c.m);
    for (;;) {
        auto now = Clock::now();
        std::vector<PlayerImpl::Delivery> due;
        // Every pass starts from the current time and the whole state, so spurious, early or
        // repeated wake-ups do no harm.
        for (auto& kv : c.players) kv.second->settle(now, &due);
        while (!c.forcedEnds.empty()) {
            due.push_back({c.forcedEnds.front(), false});
            c.forcedEnds.pop_front();
        }
        // Reached only when nothing is owed any more, which is the condition testing::settle()
        // waits for. After a batch of callbacks the loop comes back through here before it sleeps.
        if (due.empty()) {
            c.dueNow = false;
            c.settled.notify_all();
            Clock::time_point next = Clock::time_point::max();
            for (auto& kv : c.players) {
                Clock::time_point t;
                if (kv.second->deadline(&t)) next = std::min(next, t);
            }
            // The maximum only marks "no deadline", so the thread waits for a notification instead
            // of a point in time.
            if (next == Clock::time_point::max())
                c.wake.wait(lock);
            else
                c.wake.wait_until(lock, next);
            continue;
        }
        // Set before the lock is dropped; otherwise testing::settle() could see the gap and report
        // quiet while this batch is still undelivered.
        c.dueNow = true;
        lock.unlock();
        attach();
        lock.lock();
        for (const auto& d : due) {
            // Looked up afresh for each delivery, since an earlier callback or another thread may
            // have destroyed the player while the lock was free.
            auto it = c.players.find(d.id);
            if (it == c.players.end()) continue;  // destroyed meanwhile
            PlayerImpl* p = it->second;
            // Must be set before the unlock below: from here on, another thread's destroy() waits
            // and does not free `p`.
            p->busy = true;
            c.running = d.id;
            lock.unlock();
            // This thread does not return to Java, so local references made in a callback would
            // pile up. The frame releases them after each one; without a VM the callback runs
            // unframed.
            bool framed = env && c.attached.load() && env->PushLocalFrame(16) == JNI_OK;
            lock.lock();
            p->deliver(d);
            ++c.delivered;
            lock.unlock();
            if (framed) env->PopLocalFrame(nullptr);
            lock.lock();
            p->busy = false;
            c.running = 0;
            // destroy() has already removed the player from both maps, so this pointer is the last
            // one held here.
            if (p->destroyed) delete p;
            c.settled.notify_all();
        }
    }
}

// Started once per process by the first engine realized; later engines reuse the thread. The
// caller's lock keeps the loop from its first pass until threadId is stored, so a callback that
// calls destroy() is recognised.
void startThreadLocked(Core& c) {
    if (c.threadStarted) return;
    c.threadStarted = true;
    std::thread t(callbackLoop);
    // Has to be read before detach(), after which the thread object no longer has the id.
    c.threadId = t.get_id();
    t.detach();
}

void PlayerImpl::destroy() {
    Core& c = core();
    std::unique_lock<std::mutex> lock(c.m);
    call("Destroy");
    // Removed first, so no new callback can be started for this player; deliveries already
    // computed for it are skipped by the lookup in the loop.
    c.players.erase(id_);
    forget();
    if (busy) {
        if (std::this_thread::get_id() == c.threadId) {
            destroyed = true;  // freed by the callback thread once the callback returns
            return;
        }
        // A callback is running on the other thread, so the object and its context stay in use
        // until it returns. The caller must not hold a lock which that callback needs, or both
        // would wait forever.
        c.settled.wait(lock, [this] { return !busy; });
    }
    // The destructor closes the descriptor and needs no shared state, so this happens outside the
    // lock.
    lock.unlock();
    delete this;
}

class EngineImpl : public ObjectBase, public EngineItf {
public:
    EngineImpl() : ObjectBase("Engine", {}) {}

    Result realize() override {
        Core& c = core();
        std::lock_guard<std::mutex> lock(c.m);
        Result r = call("Realize");
        if (r != kSuccess) return r;
        if (realized_) return kPreconditionsViolated;
        realized_ = true;
        // The thread has to exist before the first player does, and players can only be created by
        // a realized engine.
        startThreadLocked(c);
        return kSuccess;
    }

    Result getInterface(EngineItf** out) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = askInterface(Iid::Engine, true);
        if (r != kSuccess) return r;
        if (!out) return kParameterInvalid;
        *out = this;
        return kSuccess;
    }

    void destroy() override {
        {
            Core& c = core();
            std::lock_guard<std::mutex> lock(c.m);
            call("Destroy");
            // A new engine may be created from now on. Players, mixes and the callback thread are
            // not touched and go on until their own end.
            c.engineAlive = false;
            forget();
        }
        delete this;
    }

    Result createOutputMix(Object** mix, const std::vector<Iid>& required) override {
        std::lock_guard<std::mutex> lock(core().m);
        Result r = call("CreateOutputMix");
        if (r != kSuccess) return r;
        if (!mix) return kParameterInvalid;
        if (!realized_) return kPreconditionsViolated;
        // A mix offers no optional interfaces, so asking for any is refused.
        if (!required.empty()) return kFeatureUnsupported;
        *mix = new MixImpl(required);
        return kSuccess;
    }

    Result createAudioPlayer(Object** player, const Source& src, const Sink& sink,
                             const std::vector<Iid>& required) override {
        Core& c = core();
        std::lock_guard<std::mutex> lock(c.m);
        // The source goes into the log before any check, so refused requests can be seen there
        // too, and failNext() can target one particular source.
        Result r = call("CreateAudioPlayer " + describe(src));
        if (r != kSuccess) return r;
        if (!player) return kParameterInvalid;
        if (!realized_) return kPreconditionsViolated;
        // The lookup must come before the cast below, because dynamic_cast reads the object it is
        // given.
        if (sink.locator.kind != Locator::Kind::OutputMix || !c.ids.count(sink.locator.mix)) return kParameterInvalid;
        auto* mix = dynamic_cast<MixImpl*>(sink.locator.mix);
        if (!mix) return kParameterInvalid;
        if (!mix->realized()) return kPreconditionsViolated;
        const Locator& loc = src.locator;
        bool queue = loc.kind == Locator::Kind::BufferQueue;
        // Interfaces that this kind of source can't provide are refused now rather than later in
        // getInterface().
        for (Iid iid : required) {
            if (iid == Iid::Engine) return kFeatureUnsupported;
            if (iid == Iid::Seek && queue) return kFeatureUnsupported;
            if (iid == Iid::BufferQueue && !queue) return kFeatureUnsupported;
        }
        int ownFd = -1;
        switch (loc.kind) {
            case Locator::Kind::Uri:
                // Only absolute paths are taken. Whether the file exists is found out in
                // realize().
                if (loc.uri.empty() || loc.uri[0] != '/') return kParameterInvalid;
                if (src.format.kind != Format::Kind::Mime) return kContentUnsupported;
                break;
            case Locator::Kind::FileDescriptor: {
                struct stat st;
                if (loc.fd < 0 || fstat(loc.fd, &st) != 0 || loc.start < 0 || loc.length <= 0) return kParameterInvalid;
                if (src.format.kind != Format::Kind::Mime) return kContentUnsupported;
                // The player keeps a descriptor of its own: the caller may close its one.
                ownFd = fcntl(loc.fd, F_DUPFD_CLOEXEC, 0);
                if (ownFd < 0) return kResourceError;
                break;
            }
            case Locator::Kind::BufferQueue: {
                const Format& f = src.format;
                if (loc.buffers == 0) return kParameterInvalid;
                // One or two channels of 16-bit little-endian samples at 44100000 milliHertz,
                // which is 44100 Hz. enqueue() relies on exactly these limits when it turns bytes
                // into time.
                if (f.kind != Format::Kind::Pcm || f.bitsPerSample != 16 || f.containerSize != 16 ||
                    f.channels < 1 || f.channels > 2 || f.sampleRateMilliHz != 44100000 ||
                    f.endianness != Endianness::Little)
                    return kContentUnsupported;
                break;
            }
            default:
                return kParameterInvalid;
        }
        auto* p = new PlayerImpl(src, required, ownFd);
        // From here the callback thread sees the player, but a player that is not playing has no
        // deadline.
        c.players[p->id()] = p;
        *player = p;
        return kSuccess;
    }

private:
    // Produces the text that failNext() prefixes are matched against, for example "fd=7 start=128
    // length=4096 mime=audio/mpeg container=Mp3". Changing its layout changes what those prefixes
    // hit.
    static std::string describe(const Source& s) {
        const Locator& l = s.locator;
        const Format& f = s.format;
        std::string t;
        switch (l.kind) {
            case Locator::Kind::Uri: t = "uri=" + l.uri; break;
            case Locator::Kind::FileDescriptor:
                t = "fd=" + std::to_string(l.fd) + " start=" + std::to_string(l.start) + " length=" + std::to_string(l.length);
                break;
            case Locator::Kind::BufferQueue: t = "queue=" + std::to_string(l.buffers); break;
            default: t = "none"; break;
        }
        if (f.kind == Format::Kind::Pcm) {
            t += " pcm channels=" + std::to_string(f.channels) + " rate=" + std::to_string(f.sampleRateMilliHz) +
                 " bits=" + std::to_string(f.bitsPerSample) + " container=" + std::to_string(f.containerSize) +
                 " mask=" + std::to_string(f.channelMask) +
                 (f.endianness == Endianness::Little ? " little" : " big");
        } else if (f.kind == Format::Kind::Mime) {
            t += std::string(" mime=") + f.mime + " container=" + containerName(f.container);
        }
        return t;
    }
};

}  // namespace

// The factories only fill in fields; nothing is checked until createAudioPlayer().
Source Source::uri(const std::string& path, const std::string& mime, Container c) {
    Source s;
    s.locator.kind = Locator::Kind::Uri;
    s.locator.uri = path;
    s.format.kind = Format::Kind::Mime;
    s.format.mime = mime;
    s.format.container = c;
    return s;
}

// Records the number only. The descriptor must stay open until createAudioPlayer() has duplicated
// it.
Source Source::descriptor(int fd, int64_t start, int64_t length, const std::string& mime, Container c) {
    Source s;
    s.locator.kind = Locator::Kind::FileDescriptor;
    s.locator.fd = fd;
    s.locator.start = start;
    s.locator.length = length;
    s.format.kind = Format::Kind::Mime;
    s.format.mime = mime;
    s.format.container = c;
    return s;
}

// `rate` is in milliHertz, so 44100 Hz is passed as 44100000.
Source Source::bufferQueue(uint32_t buffers, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t containerSize,
                           uint32_t channelMask, Endianness e) {
    Source s;
    s.locator.kind = Locator::Kind::BufferQueue;
    s.locator.buffers = buffers;
    s.format.kind = Format::Kind::Pcm;
    s.format.channels = channels;
    s.format.sampleRateMilliHz = rate;
    s.format.bitsPerSample = bits;
    s.format.containerSize = containerSize;
    s.format.channelMask = channelMask;
    s.format.endianness = e;
    return s;
}

Sink Sink::outputMix(Object* mix) {
    Sink s;
    s.locator.kind = Locator::Kind::OutputMix;
    s.locator.mix = mix;
    return s;
}

Result createEngine(Object** engine) {
    Core& c = core();
    {
        std::lock_guard<std::mutex> lock(c.m);
        // Logged under id 0, since there is no engine yet to carry the call.
        Result r = record(c, 0, "createEngine");
        if (r != kSuccess) return r;
        if (!engine) return kParameterInvalid;
        // A second engine is refused until the first one is destroyed.
        if (c.engineAlive) return kResourceError;
        c.engineAlive = true;
        *engine = new EngineImpl;  // numbered under the lock
    }
    return kSuccess;
}

namespace testing {

std::vector<Call> calls() {
    std::lock_guard<std::mutex> lock(core().m);
    return std::vector<Call>(core().calls.begin(), core().calls.end());
}

std::vector<std::string> callTexts() {
    std::lock_guard<std::mutex> lock(core().m);
    std::vector<std::string> out;
    for (auto& c : core().calls) out.push_back(c.text);
    return out;
}

std::vector<std::string> callTexts(unsigned object) {
    std::lock_guard<std::mutex> lock(core().m);
    std::vector<std::string> out;
    for (auto& c : core().calls)
        if (c.object == object) out.push_back(c.text);
    return out;
}

void clearCalls() {
    std::lock_guard<std::mutex> lock(core().m);
    core().calls.clear();
}

// Works once per call: two failures with the same prefix fail the next two matching calls.
void failNext(const std::string& prefix, Result result) {
    std::lock_guard<std::mutex> lock(core().m);
    core().failures.emplace_back(prefix, result);
}

void clearFailures() {
    std::lock_guard<std::mutex> lock(core().m);
    core().failures.clear();
}

// Read when a player is realized, so players already realized keep their duration.
void setDefaultDurationMs(uint32_t ms) {
    std::lock_guard<std::mutex> lock(core().m);
    core().defaultMs = ms;
}

uint32_t defaultDurationMs() {
    std::lock_guard<std::mutex> lock(core().m);
    return core().defaultMs;
}

// Copies taken under one lock and at one moment, in order of creation. Destroyed players are no
// longer listed.
std::vector<PlayerInfo> players() {
    std::lock_guard<std::mutex> lock(core().m);
    auto now = Clock::now();
    std::vector<PlayerInfo> out;
    for (auto& kv : core().players) out.push_back(kv.second->info(now));
    return out;
}

bool player(unsigned id, PlayerInfo* out) {
    std::lock_guard<std::mutex> lock(core().m);
    auto it = core().players.find(id);
    if (it == core().players.end()) return false;
    // A null `out` turns the call into a plain test of whether the player exists.
    if (out) *out = it->second->info(Clock::now());
    return true;
}

unsigned idOf(const Object* object) {
    std::lock_guard<std::mutex> lock(core().m);
    auto it = core().ids.find(object);
    return it == core().ids.end() ? 0 : it->second;
}

bool endNow(unsigned id) {
    Core& c = core();
    std::lock_guard<std::mutex> lock(c.m);
    auto it = c.players.find(id);
    if (it == c.players.end() || !it->second->endNow()) return false;
    // Marks a callback as pending right away, so a settle() that follows does not return before
    // the callback thread has looked at the player.
    c.dueNow = true;
    c.wake.notify_all();
    return true;
}

bool raiseHeadAtEnd(unsigned id) {
    Core& c = core();
    std::lock_guard<std::mutex> lock(c.m);
    auto it = c.players.find(id);
    // Needs a play callback and the HeadAtEnd bit in the mask, but no particular play state; the
    // head itself is not moved.
    if (it == c.players.end() || !it->second->canRaiseHeadAtEnd()) return false;
    c.forcedEnds.push_back(id);
    c.dueNow = true;
    c.wake.notify_all();
    return true;
}

// Equals the default id, which belongs to no thread, until an engine has been realized.
std::thread::id callbackThread() {
    std::lock_guard<std::mutex> lock(core().m);
    return core().threadId;
}

bool callbackThreadAttached() { return core().attached.load(); }

uint64_t callbacksDelivered() {
    std::lock_guard<std::mutex> lock(core().m);
    return core().delivered;
}

// Waits until no callback is running, pending or overdue, and returns false if that takes longer
// than `deadline`. Called from inside a callback it can only time out, because that callback
// itself counts as running.
bool settle(std::chrono::milliseconds deadline) {
    Core& c = core();
    std::unique_lock<std::mutex> lock(c.m);
    auto until = Clock::now() + deadline;
    auto quiet = [&] {
        if (c.dueNow || c.running != 0 || !c.forcedEnds.empty()) return false;
        auto now = Clock::now();
        for (auto& kv : c.players) {
            Clock::time_point t;
            // A deadline that has passed means a callback is owed even if the thread has not woken
            // yet. Players whose end lies in the future count as quiet.
            if (kv.second->deadline(&t) && t <= now) return false;
        }
        return true;
    };
    // Makes the callback thread do a pass now, which signals `settled` when nothing is due.
    c.wake.notify_all();
    return c.settled.wait_until(lock, until, quiet);
}

}  // namespace testing

}  // namespace android_audio

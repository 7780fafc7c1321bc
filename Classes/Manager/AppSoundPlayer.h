// The game's only way to make sound: effects by table id or file name,
// looping music, jingles and character voices over the sound device's
// numbered slots, with three saved volumes and a sound switch.
//
//   AppSoundPlayer::init();                        // launch: saved settings, slots cleared
//   AppSoundPlayer::playSE(2);                     // the tap sound (fetched first when missing)
//   AppSoundPlayer::playBGM(2);                    // loops until stopBGM or another track
//   AppSoundPlayer::playVOICE("voice_rarud_0200_01.m4a", true);
//   AppSoundPlayer::setVoiceCallFinish(panel, callfunc_selector(Panel::voiceDone));
//   AppSoundPlayer::setSEVolume(40); AppSoundPlayer::saveSoundSetting();
//
// Slots: 1 to 6 effects, 7 and 8 music (consecutive tracks alternate), 9 the
// jingle, 10 and 11 voices (consecutive voices alternate). Gains are
// volume / 100.
//
// Sound files are looked up in the flat cache directory under their plain
// file name; a name that is not a plain file name (a path, "..", control
// characters) plays nothing. The table forms and voices fetch a file that is
// not cached before playing it, blocking the calling thread, through the
// fetch the resource catalogue installs at launch
// (ResourceManager::registerSoundFetch; tests replace the fetching itself
// with ResourceManager::setFetchHook). Until it is installed nothing is
// fetched.
//
// Threads: game thread only (the plays check it in debug builds). The end
// of a voice is heard on the audio library's thread by SoundEventRecheiver,
// which only hands the slot to the game thread with handlerPost; the
// voice-finished callback runs there.
// The callback's target is retained while it is stored, so a target that
// goes away before its voice ends is never called after it is freed.
#pragma once
#include <functional>
#include <string>

#include "engine/Ref.h"

class SoundEventRecheiver;

class AppSoundPlayer {
public:
    // The name tables, file names by id: 1 to 164 effects, 1 to 33 tracks,
    // 1 to 7 jingles; index 0 and unused tracks are "". The table forms of
    // the plays take an id of their table: one outside it plays id 1, entry
    // 0 is never played.
    static constexpr int kSeCount = 164;
    static constexpr int kBgmCount = 33;
    static constexpr int kJingleCount = 7;
    static const char* const SE_TABLE[kSeCount + 1];
    static const char* const BGM_TABLE[kBgmCount + 1];
    static const char* const JINGLE_TABLE[kJingleCount + 1];
    // Every file the three tables name, music first, then effects, then
    // jingles, each in id order; empty entries skipped.
    static void forEachTableFile(const std::function<void(const char* file)>& visit);

    // Resource types of the files it fetches.
    static constexpr int kResourceTypeSound = 6;
    static constexpr int kResourceTypeVoice = 10;

    // Slots of the sound device.
    static constexpr int kFirstSeSlot = 1;
    static constexpr int kLastSeSlot = 6;
    static constexpr int kBgmSlot = 7;      // and 8
    static constexpr int kJingleSlot = 9;
    static constexpr int kVoiceSlot = 10;   // and 11

    // bgm_step values.
    static constexpr int kBgmNeverPlayed = -1;
    static constexpr int kBgmPlaying = 2;
    static constexpr int kBgmStopped = 4;

    // ---- seams
    // Fetches one file of a resource type into the cache directory, blocking;
    // true when it is there afterwards. The resource catalogue, which sits
    // above the sound player, installs its blocking download at launch.
    // Null: nothing is fetched.
    typedef bool (*Fetch)(int resourceType, const char* fileName);
    static void setFetch(Fetch fetch);
    // Milliseconds on a clock that never goes back (the effect slot rules
    // measure with it). Unset: the system's monotonic clock.
    typedef std::function<double()> Clock;
    static void setClock(Clock clock);

    // ---- launch and settings
    // Reads the saved switch and volumes (absent: on, music 70, effects 60,
    // voices 100), clears the voice flags, the music slot and track name and
    // the effect slots, and installs the event listener (made once).
    static void init();
    // Writes the three volumes and the switch to the save database; false
    // when one of them did not reach the file.
    static bool saveSoundSetting();
    // Stops and releases everything bound, forgets the callback and returns
    // the player to its state before init (the process end, and tests).
    static void term();

    static void setBGMVolume(int volume);
    static void setSEVolume(int volume);
    static void setVoiceVolume(int volume);
    static int getBGMVolume();
    static int getSEVolume();
    static int getVoiceVolume();
    // Off turns later play requests into no-ops; nothing playing is stopped.
    static void setSoundFlag(bool on);
    static bool getSoundFlag();
    // Silences music at once and makes every sound start at gain 0 while set.
    static void setMute(bool mute);
    static bool getMute();

    // ---- effects (slots 1 to 6)
    static void playSE(int id, bool unused = false);
    static void playSE(const char* file, bool unused = false);
    static const char* getSeName(int id);

    // ---- music (slots 7 and 8)
    static void playBGM(int id);
    static void playBGM(int first, int id);
    static void playBGM(const char* file);
    static void stopBGM();
    static bool isBgmPlaying();
    static int getBgmState();

    // ---- jingles (slot 9)
    static void playJINGLE(int id);
    static void playJINGLE(const char* file);

    // ---- voices (slots 10 and 11)
    // skipIfSame: nothing when the last voice's name contains this one.
    static void playVOICE(const char* file, bool skipIfSame = false);
    static void stopVOICE();
    static bool isVoicePlaying();
    // Sound on: stored (replacing any earlier one) and called once when a
    // voice ends or stopVOICE runs. Sound off: called at once, not stored.
    static void setVoiceCallFinish(kite::Ref* target, kite::SEL_CallFunc selector);
    // Forgets the stored callback (letting go of its target) when its
    // target is this one, whatever the switch; nothing is called. For a
    // target going away before its voice ends.
    static void clearVoiceCallFinish(const kite::Ref* target);
    // The stored callback's target, or null.
    static const kite::Ref* voiceCallFinishTarget();

    // ---- observers (tests, debug screens)
    // The effect slot holding this file, or -1.
    static int seSlotOf(const char* file);
    // The current music slot (7 or 8) and the slot the last voice took (10 or 11).
    static int bgmSlot();
    static int voiceSlot();
    static std::string currentBgmName();
    static std::string lastVoiceName();

private:
    friend class SoundEventRecheiver;
    // Changes whenever the voice slot is emptied, so that the end of a
    // voice already gone is told from the end of the one bound now. Any thread.
    static unsigned voiceGeneration(int slot);
    // The end of the voice on a slot, on the game thread.
    static void voiceFinished(int slot, unsigned generation);
};

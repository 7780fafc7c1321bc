/*
 * Plays effects, music, jingles and voices on fixed slots of one sound device, from files in the
 * cache directory. The overloads that take a table id choose the file name, fetch the file when it
 * is missing and pass the name on; the overloads that take a name bind a media to a slot, set its
 * gain and start it. Effects share six slots, while music and voices each alternate between two.
 * All of this works on one shared PlayerState: init loads the settings and installs the device
 * listener, term releases the media. When a voice ends, voiceFinished compares generation counts
 * before it runs the waiting callback.
 */
#include "Manager/AppSoundPlayer.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Manager/SoundEventRecheiver.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPPlainFileName.h"
#include "zephra/base/sound/ZPSoundDevice.h"
#include "zephra/base/sound/ZPSoundMedia.h"
#include "zephra/base/threading/ZPGameThread.h"

using zephraBase::Sound::Device;
using zephraBase::Sound::Media;

// The position in the table is the effect id, not the number in the file name: id 11 is
// QVSE100_Purchase.m4a. A row inserted in the middle shifts the sound of each id after it.
// kSeCount must match the rows, because entries without a row would be null pointers, and
// forEachTableFile dereferences each entry.
const char* const AppSoundPlayer::SE_TABLE[AppSoundPlayer::kSeCount + 1] = {
    "",
    "QVSE01_GameStart.m4a",  // 1
    "QVSE02_ButtonTap.m4a",  // 2
    "QVSE03_Cansel.m4a",  // 3
    "QVSE04_TabChange.m4a",  // 4
    "QVSE05_CardSelect.m4a",  // 5
    "QVSE06_ListSelect.m4a",  // 6
    "QVSE07_SlotSet.m4a",  // 7
    "QVSE08_Transion.m4a",  // 8
    "QVSE09_DeciedMain.m4a",  // 9
    "QVSE10_DeciedSoft.m4a",  // 10
    "QVSE100_Purchase.m4a",  // 11
    "QVSE12_ListSelect.m4a",  // 12
    "QVSE121_PopupSlideIn.m4a",  // 13
    "QVSE122_CmnFukidashi.m4a",  // 14
    "QVSE13_DeciedSoft2.m4a",  // 15
    "QVSE131_GaugeStorage.m4a",  // 16
    "QVSE139_MsgSkip.m4a",  // 17
    "QVSE15_DeckChange.m4a",  // 18
    "QVSE32_ItemUse.m4a",  // 19
    "QVSE35_Display.m4a",  // 20
    "QVSE97_DeckSet.m4a",  // 21
    "QVSE98_DeckOut.m4a",  // 22
    "QVSE99_DeckOrganizationCompletion.m4a",  // 23
    "QVSE76_TerminalTraces.m4a",  // 24
    "QVSE34_CardRolling.m4a",  // 25
    "QVSE101_Kirakira_loop.m4a",  // 26
    "QVSE102_GetList.m4a",  // 27
    "QVSE103_WarpOut.m4a",  // 28
    "QVSE104_HiddenPassageAppear.m4a",  // 29
    "QVSE105_CardPut.m4a",  // 30
    "QVSE106_NewCardGet.m4a",  // 31
    "QVSE107_NmlCardGet.m4a",  // 32
    "QVSE108_RareCardGet.m4a",  // 33
    "QVSE123_RivalBadgeGet.m4a",  // 34
    "QVSE124_BadgeComp.m4a",  // 35
    "QVSE132_RadumItemGet.m4a",  // 36
    "QVSE149_ItemOut.m4a",  // 37
    "QVSE150_MessageWindow.m4a",  // 38
    "QVSE151_ItemOut.m4a",  // 39
    "QVSE152_ItemAppear.m4a",  // 40
    "QVSE153_GaugeUp.m4a",  // 41
    "QVSE154_SelectPoint1.m4a",  // 42
    "QVSE155_SelectPointer.m4a",  // 43
    "QVSE16_FootStep.m4a",  // 44
    "QVSE161_CardPotiReset.m4a",  // 45
    "QVSE17_EyeGuide.m4a",  // 46
    "QVSE18_MasEfx.m4a",  // 47
    "QVSE19_ExpGoldGain.m4a",  // 48
    "QVSE20_EnergyRecover.m4a",  // 49
    "QVSE21_MissionComplete.m4a",  // 50
    "QVSE22_CardDrop.m4a",  // 51
    "QVSE23_MissionStart.m4a",  // 52
    "QVSE24_Complete.m4a",  // 53
    "QVSE25_Friend.m4a",  // 54
    "QVSE26_Warp.m4a",  // 55
    "QVSE27_HiddenPassageDiscovery.m4a",  // 56
    "QVSE28_RandomDrop.m4a",  // 57
    "QVSE29_CardTurnOver.m4a",  // 58
    "QVSE30_NPCEncount.m4a",  // 59
    "QVSE31_BossEncount.m4a",  // 60
    "QVSE33_BondsUp.m4a",  // 61
    "QVSE79_NameDisplay.m4a",  // 62
    "QVSE80_CharaJump.m4a",  // 63
    "QVSE81_EmphasisConversation.m4a",  // 64
    "QVSE82_BranchStop.m4a",  // 65
    "QVSE83_Vibration.m4a",  // 66
    "QVSE84_NameDisplay.m4a",  // 67
    "QVSE85_Rain.m4a",  // 68
    "QVSE86_Thunder.m4a",  // 69
    "QVSE126_EncountMiko.m4a",  // 70
    "QVSE127_EncountMikoEdge.m4a",  // 71
    "QVSE128_MikoByeBye.m4a",  // 72
    "QVSE129_EncountLKagami.m4a",  // 73
    "QVSE130_EncountKagamiEdge.m4a",  // 74
    "QVSE116_GachaCardRoll.m4a",  // 75
    "QVSE117_GachaFeather.m4a",  // 76
    "QVSE118_GachaShilhouette.m4a",  // 77
    "QVSE119_GachaNrmlGet.m4a",  // 78
    "QVSE120_GachaRareGet.m4a",  // 79
    "QVSE74_KiraKira.m4a",  // 80
    "QVSE75_TerminalJump.m4a",  // 81
    "QVSE77_HeartSaved.m4a",  // 82
    "QVSE68_LevelUp.m4a",  // 83
    "QVSE69_LimitBreak.m4a",  // 84
    "QVSE70_CardEvolution.m4a",  // 85
    "QVSE71_GaugeUp.m4a",  // 86
    "QVSE72_CardSubstantiation.m4a",  // 87
    "QVSE73_CardStrengthening.m4a",  // 88
    "QVSE78_SkillFlash.m4a",  // 89
    "QVSE125_ArbeitNotice.m4a",  // 90
    "QVSE55_Part-timeJobReturn.m4a",  // 91
    "QVSE58_BathDecied.m4a",  // 92
    "QVSE60_BathRoomOut.m4a",  // 93
    "QVSE61_BathCardChange.m4a",  // 94
    "QVSE62_Shawer.m4a",  // 95
    "QVSE145_Angry.m4a",  // 96
    "QVSE146_Appear.m4a",  // 97
    "QVSE147_Upset.m4a",  // 98
    "QVSE148_ArrowSwipe.m4a",  // 99
    "QVSE162_FootStepR.m4a",  // 100
    "QVSE164_MivetRoomLvUP.m4a",  // 101
    "QVSE52_RoomPreParation.m4a",  // 102
    "QVSE53_DataAcquisition.m4a",  // 103
    "QVSE54_DataAccumulation.m4a",  // 104
    "QVSE56_DataAcquisition.m4a",  // 105
    "QVSE57_RoomChange.m4a",  // 106
    "QVSE59_BathMessage.m4a",  // 107
    "QVSE87_FootStep.m4a",  // 108
    "QVSE88_Jump.m4a",  // 109
    "QVSE89_Greeting.m4a",  // 110
    "QVSE90_Falldown.m4a",  // 111
    "QVSE91_Sleep.m4a",  // 112
    "QVSE92_WakeUp.m4a",  // 113
    "QVSE93_HandShaken.m4a",  // 114
    "QVSE94_Laugh.m4a",  // 115
    "QVSE95_Cry.m4a",  // 116
    "QVSE96_Emotion.m4a",  // 117
    "QVSE109_Btl_SkillAble.m4a",  // 118
    "QVSE110_BtlSkillSummon.m4a",  // 119
    "QVSE111_EnemyLineChange.m4a",  // 120
    "QVSE112_ConditionAtkUp.m4a",  // 121
    "QVSE113_ConditionSieldUp.m4a",  // 122
    "QVSE114_GaugeBar_Heal.m4a",  // 123
    "QVSE115_CardMotion.m4a",  // 124
    "QVSE140_ConditionHpUp.m4a",  // 125
    "QVSE141_CmnHeal.m4a",  // 126
    "QVSE142_TitleIn.m4a",  // 127
    "QVSE143_TitleOut.m4a",  // 128
    "QVSE144_BtlWindow.m4a",  // 129
    "QVSE156_EnemyMove.m4a",  // 130
    "QVSE157_EnemyIn.m4a",  // 131
    "QVSE158_EnemyMove.m4a",  // 132
    "QVSE159_card_thumb_change_in.m4a",  // 133
    "QVSE160_card_thumb_change_out.m4a",  // 134
    "QVSE163_BtlStart_out.m4a",  // 135
    "QVSE36_Btl_Cutin.m4a",  // 136
    "QVSE37_Btl_SupMas_Cutin.m4a",  // 137
    "QVSE38_Btl_AtkChargeL.m4a",  // 138
    "QVSE39_Btl_AtkChargeS.m4a",  // 139
    "QVSE40_Btl_Damage.m4a",  // 140
    "QVSE41_Btl_Start.m4a",  // 141
    "QVSE42_Btl_Attack.m4a",  // 142
    "QVSE43_Btl_Paf.m4a",  // 143
    "QVSE44_Btl_Depaf.m4a",  // 144
    "QVSE45_BtlDamage.m4a",  // 145
    "QVSE46_BtlRecover.m4a",  // 146
    "QVSE47_Btl_PushGuide.m4a",  // 147
    "QVSE48_Btl_LineSwip.m4a",  // 148
    "QVSE49_Btl_SelectError.m4a",  // 149
    "QVSE50_Btl_Attack2.m4a",  // 150
    "QVSE51_Btl_Punishment.m4a",  // 151
    "QVSE63_EntryStart.m4a",  // 152
    "QVSE64_Change.m4a",  // 153
    "QVSE65_ContinueItem.m4a",  // 154
    "QVSE66_RankUp.m4a",  // 155
    "QVSE67_RankDown.m4a",  // 156
    "QVSE134_BingoHanko.m4a",  // 157
    "QVSE135_BingoSequenceSet.m4a",  // 158
    "QVSE136_BingoComp.m4a",  // 159
    "QVSE11_DeciedAtk.m4a",  // 160
    "QVSE133_MypCutin.m4a",  // 161
    "QVSE14_DoorOpen.m4a",  // 162
    "QVSE137_LoginStamp_Petari.m4a",  // 163
    "QVSE138_LoginRemuneration.m4a",  // 164
};

// Passes the tables' own pointers, which stay valid for the life of the process. Empty entries are
// left out, so visit gets real names only. visit must hold a function, since calling an empty
// std::function throws.
void AppSoundPlayer::forEachTableFile(const std::function<void(const char* file)>& visit) {
    for (int id = 1; id <= kBgmCount; ++id)
        if (*BGM_TABLE[id]) visit(BGM_TABLE[id]);
    for (int id = 1; id <= kSeCount; ++id)
        if (*SE_TABLE[id]) visit(SE_TABLE[id]);
    for (int id = 1; id <= kJingleCount; ++id)
        if (*JINGLE_TABLE[id]) visit(JINGLE_TABLE[id]);
}

// An empty entry is an id without a track: playBGM(7) returns and leaves the current music
// running. An id outside the table is different and plays track 1.
const char* const AppSoundPlayer::BGM_TABLE[AppSoundPlayer::kBgmCount + 1] = {
    "",
    "BGM_Opening.m4a",  // 1
    "BGM_MainTheme.m4a",  // 2
    "BGM_Mission01.m4a",  // 3
    "BGM_Mission02.m4a",  // 4
    "BGM_Mission03.m4a",  // 5
    "BGM_EVENT_Mission.m4a",  // 6
    "",  // 7
    "BGM_NPCBattle.m4a",  // 8
    "BGM_PvPBattle.m4a",  // 9
    "BGM_BossBattle.m4a",  // 10
    "BGM_RaidBoss.m4a",  // 11
    "BGM_BattleAreana.m4a",  // 12
    "BGM_MivetRoom.m4a",  // 13
    "BGM_BathRoom.m4a",  // 14
    "",  // 15
    "BGM_ThemeKagami.m4a",  // 16
    "BGM_ThemeMiko.m4a",  // 17
    "",  // 18
    "BGM_ThemeZuzividor.m4a",  // 19
    "",  // 20
    "",  // 21
    "",  // 22
    "",  // 23
    "",  // 24
    "",  // 25
    "",  // 26
    "",  // 27
    "",  // 28
    "",  // 29
    "BGM_gacha.m4a",  // 30
    "BGM_powerup.m4a",  // 31
    "",  // 32
    "",  // 33
};

// Each id needs a name here, because playJINGLE does not test for an empty entry as playBGM does.
const char* const AppSoundPlayer::JINGLE_TABLE[AppSoundPlayer::kJingleCount + 1] = {
    "",
    "JIN_Win.m4a",  // 1
    "JIN_Lose.m4a",  // 2
    "JIN_MissionStart.m4a",  // 3
    "JIN_StageClear.m4a",  // 4
    "JIN_EVMissionStart.m4a",  // 5
    "JIN_EVStageClear.m4a",  // 6
    "JIN_Level.m4a",  // 7
};

namespace {

const char kSource[] = "AppSoundPlayer";

// One effect channel (slots 1 to 6).
struct SoundPort {
    // Set when an effect takes the slot and reset by clearPort, not when the sound ends. A
    // finished effect therefore keeps its slot and its loaded media until it is asked for again or
    // evicted.
    bool active = false;
    std::string name;
    int order = 0;       // from play_increment; the smallest is evicted first
    double started = 0;  // clock milliseconds
    // Owned by the port; clearPort unbinds and deletes it.
    Media* media = nullptr;
};

// The player's process-wide state; game thread only, apart from the voice
// generations, which the audio thread reads.
struct PlayerState {
    // Indexed by device slot number, so the entries outside the effect slots stay in their default
    // state.
    SoundPort sound_ports[12];
    // Counts effect starts. term sets it back only after it has cleared the ports, so the orders
    // in use stay comparable.
    int play_increment = 0;

    int bgm_port = 0;  // 0: slot 7, 1: slot 8
    int bgm_step = AppSoundPlayer::kBgmNeverPlayed;
    // The track that is on. It is empty after a stop or a failed load, so the same track can then
    // be asked for again.
    std::string bgm_buf_name;
    Media* _bgm = nullptr;   // slot 7
    Media* _bgm2 = nullptr;  // slot 8

    // Flipped before each voice starts, so it names the port of the latest one.
    int voice_port = 0;  // 0: slot 10, 1: slot 11
    // False once a voice has ended, although its media stays bound until the port is reused or
    // released.
    bool voice_port_playing[2] = {false, false};
    std::string voice_buf_name;
    Media* _voice = nullptr;   // slot 10
    Media* _voice2 = nullptr;  // slot 11
    // Goes up by one when a voice on that port is released. An end event that carries 4 while the
    // count is already 5 belongs to a voice that is gone, and voiceFinished drops it.
    std::atomic<unsigned> voiceGeneration[2] = {{0}, {0}};
    // The callback a screen waits on; the target is retained while stored.
    kite::Ref* m_pSoundListener = nullptr;
    kite::SEL_CallFunc m_pfnSoundSelector = nullptr;

    Media* _jingle = nullptr;  // slot 9

    // Volumes are percentages: 70 becomes a gain of 0.7. The same three defaults also stand in
    // init and term and have to be changed together.
    int bgmVolume = 70;
    int seVolume = 60;
    int voiceVolume = 100;
    // Off keeps new sounds from starting. mute lets them start with gain 0, and saveSoundSetting
    // does not store it.
    bool soundOn = true;
    bool mute = false;

    // Created by the first init and kept through term, so the pointer the device holds stays
    // valid.
    SoundEventRecheiver* recheiver = nullptr;
    // While this is null, missing files are not fetched.
    AppSoundPlayer::Fetch fetch = nullptr;
    // Takes the place of the steady clock when set; its values have to be milliseconds, as playSE
    // compares them with 100.
    AppSoundPlayer::Clock clock;

    // The media of music port 0 or 1, and of voice port 0 or 1.
    Media*& bgmMedia(int port) { return port ? _bgm2 : _bgm; }
    // Returns a reference, so that a media stored or released through it changes the member
    // itself.
    Media*& voiceMedia(int port) { return port ? _voice2 : _voice; }
};

PlayerState& state() {
    // Never destroyed: the device's listener pointer and posted end events
    // may outlive static destruction.
    static PlayerState* s = new PlayerState();
    return *s;
}

Device* device() { return Device::getDevice(); }

double nowMs() {
    PlayerState& s = state();
    if (s.clock) return s.clock();
    using namespace std::chrono;
    // A steady clock does not follow changes of the device's date, which would upset the 100 ms
    // tests in playSE.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Muting acts in the three functions below and leaves the stored volumes alone, so unmuting needs
// no saved copy.
float gainOf(int volume) { return static_cast<float>(volume) / 100.0f; }
// Jingles use this gain too; they have no volume of their own.
float seGain() { return state().mute ? 0.0f : gainOf(state().seVolume); }
float voiceGain() { return state().mute ? 0.0f : gainOf(state().voiceVolume); }
float bgmGain() { return state().mute ? 0.0f : gainOf(state().bgmVolume); }

// The cache path of a sound file; false (one line) for a name that is not a
// plain file name.
bool cachePath(const char* file, std::string& path) {
    if (zephraBase::IO::PlainFileName::join(zephraBase::IO::Directory::getCacheDirectory(), file, path)) return true;
    Print_Msg(3, kSource, __LINE__, "sound file refused (not a plain name, or no cache directory): %s", file ? file : "(null)");
    return false;
}

bool isCached(const std::string& path) {
    struct stat st;
    // Only a regular file counts: a directory of that name does not pass for a cached sound.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Fetches the file when it is not in the cache yet; blocking.
void fetchWhenMissing(int type, const char* file) {
    std::string path;
    if (!cachePath(file, path) || isCached(path)) return;
    PlayerState& s = state();
    // The result of the fetch is not looked at; callers test the media they load afterwards.
    if (s.fetch) s.fetch(type, file);
}

// Stops and unbinds a slot and deletes what was bound there (unbinding
// always comes first: a player reads its media until it is unbound).
void releaseSlot(int slot, Media*& media, bool stop = true) {
    // No media means that nothing of ours is bound, so a second release of the same slot does not
    // reach the device. stop is false for a voice that has already ended.
    if (!media) return;
    if (stop) device()->stop(slot);
    device()->unbind(slot);
    Media::dispose(&media);
}

// Can be called for each of the 12 entries, as init and term do. Music, jingles and voices keep
// their media in other fields, so for their slots media is null here and the device is not
// touched.
void clearPort(int slot) {
    SoundPort& p = state().sound_ports[slot];
    releaseSlot(slot, p.media);
    // Resetting the port before the release would lose the only pointer to its media.
    p = SoundPort();
}

void releaseVoiceSlot(int port, bool stop) {
    PlayerState& s = state();
    // The count moves only when there was a voice to release.
    if (!s.voiceMedia(port)) return;
    releaseSlot(AppSoundPlayer::kVoiceSlot + port, s.voiceMedia(port), stop);
    // After the unbind: an end event of the voice just released, already
    // on its way to the game thread, is then told apart.
    s.voiceGeneration[port].fetch_add(1);
}

void storeCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    PlayerState& s = state();
    // The new target is retained before the old one is released. If both are the same object, the
    // reverse order could free it in between. The old one goes last, when both fields already hold
    // the new pair, so code run by its destruction finds a matching target and selector.
    if (target) target->retain();
    kite::Ref* old = s.m_pSoundListener;
    s.m_pSoundListener = target;
    s.m_pfnSoundSelector = selector;
    if (old) old->release();
}

void forgetCallback() { storeCallback(nullptr, nullptr); }

// Calls the stored callback (when set) and forgets whatever is stored
// afterwards, also a callback stored from inside the call.
void finishVoiceCallback() {
    kite::Ref* target = state().m_pSoundListener;
    kite::SEL_CallFunc selector = state().m_pfnSoundSelector;
    if (target && selector) {
        // The callback may clear or replace the stored pair and so drop the reference held there.
        // This extra one keeps the target alive until the call has returned.
        target->retain();
        (target->*selector)();
        target->release();
    }
    forgetCallback();
}

int readVolume(const char* table, int absent) {
    std::string v = AppDatabase::DB_GetData(table, "vol");
    // Text that is not a number reads as 0 through atoi; only an empty value gives the default.
    return v.empty() ? absent : std::atoi(v.c_str());
}

bool saveInt(int value, const char* table) {
    // The longest 32-bit value, -2147483648, takes 11 characters and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return AppDatabase::DB_SaveData(text, table, "vol");
}

}  // namespace

// ---- seams

void AppSoundPlayer::setFetch(Fetch fetch) { state().fetch = fetch; }
void AppSoundPlayer::setClock(Clock clock) { state().clock = std::move(clock); }

// ---- launch and settings

void AppSoundPlayer::init() {
    PlayerState& s = state();
    std::string flag = AppDatabase::DB_GetData("sound_flag", "vol");
    // A flag that was never saved counts as on; only a stored value that reads as 0 switches the
    // sound off.
    s.soundOn = flag.empty() || std::atoi(flag.c_str()) != 0;
    s.bgmVolume = readVolume("bgm_volume", 70);
    s.seVolume = readVolume("se_volume", 60);
    s.voiceVolume = readVolume("voice_volume", 100);

    s.voice_port_playing[0] = s.voice_port_playing[1] = false;
    s.bgm_port = 0;
    s.bgm_buf_name.clear();
    for (int slot = 0; slot < 12; ++slot) clearPort(slot);

    if (!s.recheiver) s.recheiver = new SoundEventRecheiver();
    device()->listener = s.recheiver;
}

bool AppSoundPlayer::saveSoundSetting() {
    PlayerState& s = state();
    bool ok = saveInt(s.seVolume, "se_volume");
    // The save stands to the left of && so that it runs even after an earlier one has failed.
    // Written the other way round, the first failure would keep the remaining settings from being
    // saved.
    ok = saveInt(s.bgmVolume, "bgm_volume") && ok;
    ok = saveInt(s.voiceVolume, "voice_volume") && ok;
    ok = saveInt(s.soundOn ? 1 : 0, "sound_flag") && ok;
    return ok;
}

void AppSoundPlayer::term() {
    PlayerState& s = state();
    for (int slot = 0; slot < 12; ++slot) clearPort(slot);
    for (int i = 0; i < 2; ++i) {
        releaseSlot(kBgmSlot + i, s.bgmMedia(i));
        // This also moves the generation on, so an end event still on its way is ignored when it
        // arrives.
        releaseVoiceSlot(i, true);
        s.voice_port_playing[i] = false;
    }
    releaseSlot(kJingleSlot, s._jingle);
    // The waiting callback is dropped without being called, unlike in stopVOICE.
    forgetCallback();
    // The voice generations are left out of the resets below: counting from 0 again could let an
    // old end event match a new voice.
    s.play_increment = 0;
    s.bgm_port = 0;
    s.bgm_step = kBgmNeverPlayed;
    s.bgm_buf_name.clear();
    s.voice_port = 0;
    s.voice_buf_name.clear();
    // These are the built-in defaults, not the saved settings; init reads those again.
    s.bgmVolume = 70;
    s.seVolume = 60;
    s.voiceVolume = 100;
    s.soundOn = true;
    s.mute = false;
}

void AppSoundPlayer::setBGMVolume(int volume) {
    PlayerState& s = state();
    s.bgmVolume = volume;
    // Both music slots are set without asking which one is in use. playBGM sets the gain again for
    // each track it starts.
    device()->setGain(kBgmSlot, bgmGain());
    device()->setGain(kBgmSlot + 1, bgmGain());
}

// Heard from the next effect or jingle on; those already sounding keep their gain.
void AppSoundPlayer::setSEVolume(int volume) { state().seVolume = volume; }

void AppSoundPlayer::setVoiceVolume(int volume) {
    PlayerState& s = state();
    s.voiceVolume = volume;
    for (int i = 0; i < 2; ++i)
        if (s.voiceMedia(i)) device()->setGain(kVoiceSlot + i, voiceGain());
}

int AppSoundPlayer::getBGMVolume() { return state().bgmVolume; }
int AppSoundPlayer::getSEVolume() { return state().seVolume; }
int AppSoundPlayer::getVoiceVolume() { return state().voiceVolume; }
// Switching off does not silence what is already playing. stopVOICE returns at once while the flag
// is off, so a voice that should be cut has to be stopped before this call; stopBGM works either
// way.
void AppSoundPlayer::setSoundFlag(bool on) { state().soundOn = on; }
bool AppSoundPlayer::getSoundFlag() { return state().soundOn; }

void AppSoundPlayer::setMute(bool mute) {
    // Only the music changes at once. Effects, jingles and voices read the flag when they are next
    // started.
    state().mute = mute;
    device()->setGain(kBgmSlot, bgmGain());
    device()->setGain(kBgmSlot + 1, bgmGain());
}

bool AppSoundPlayer::getMute() { return state().mute; }

// ---- effects

const char* AppSoundPlayer::getSeName(int id) {
    // Falls back to id 1 and not to the empty entry 0, so the result is a real file name:
    // getSeName(0) gives QVSE01_GameStart.m4a.
    if (id < 1 || id > kSeCount) id = 1;
    return SE_TABLE[id];
}

void AppSoundPlayer::playSE(int id, bool unused) {
    ZP_ASSERT_GAME_THREAD();
    const char* file = getSeName(id);
    // The fetch can block the game thread. It comes before the test of the sound flag, which is
    // made in the overload.
    fetchWhenMissing(kResourceTypeSound, file);
    playSE(file, unused);
}

void AppSoundPlayer::playSE(const char* file, bool) {
    ZP_ASSERT_GAME_THREAD();
    PlayerState& s = state();
    if (!s.soundOn) return;
    std::string path;
    if (!cachePath(file, path)) return;
    double now = nowMs();

    // An effect that still holds a slot is restarted there without loading its file again, whether
    // or not it has finished. As a match returns from this loop, a name sits on at most one slot.
    for (int slot = kFirstSeSlot; slot <= kLastSeSlot; ++slot) {
        SoundPort& p = s.sound_ports[slot];
        if (!p.active || p.name != file) continue;
        // The same effect asked again at once sounds as one.
        if (now - p.started > 100.0) {
            // A request that comes too early does not move started. With a start at 0 ms, a
            // request at 60 is dropped and one at 120 restarts the effect, because 120 is still
            // measured from 0. The new order makes it the last in line for eviction.
            p.order = ++s.play_increment;
            if (p.media) {
                device()->stop(slot);
                device()->setGain(slot, seGain());
                device()->play(slot);
            }
            p.started = now;
        }
        return;
    }

    int taken = -1;
    for (int slot = kFirstSeSlot; slot <= kLastSeSlot && taken < 0; ++slot)
        if (!s.sound_ports[slot].active) taken = slot;
    if (taken < 0) {
        // Every channel busy: the oldest effect that has sounded for at
        // least 100 ms gives way; when none has, this one is dropped.
        for (int slot = kFirstSeSlot; slot <= kLastSeSlot; ++slot) {
            const SoundPort& p = s.sound_ports[slot];
            // Suppose that now is 1000 and three slots have orders 7, 9 and 5, started at 600, 950
            // and 300. The first is taken, the second is skipped after only 50 ms, and the third
            // replaces the first because 5 is less than 7. Order also decides between effects
            // started in the same millisecond.
            if (now - p.started < 100.0) continue;
            if (taken < 0 || p.order < s.sound_ports[taken].order) taken = slot;
        }
        if (taken < 0) return;
        clearPort(taken);
    }

    Media* media = Media::fromFile(path.c_str(), zephraBase::Sound::ZP_SOUND_STREAM_TYPE_PLAIN,
                                   zephraBase::Sound::ZP_SOUND_AUDIO_FORMAT_AUTO);
    // The slot is still free at this point, as the port is filled in only after a successful load.
    if (!media) return;
    SoundPort& p = s.sound_ports[taken];
    p.active = true;
    p.name = file;
    p.order = ++s.play_increment;
    p.started = now;
    p.media = media;
    device()->bind(media, taken);
    device()->setLoop(taken, false);
    device()->setGain(taken, seGain());
    device()->play(taken);
}

// ---- music

void AppSoundPlayer::playBGM(int id) {
    ZP_ASSERT_GAME_THREAD();
    if (id < 1 || id > kBgmCount) id = 1;
    const char* file = BGM_TABLE[id];
    if (!*file) return;
    fetchWhenMissing(kResourceTypeSound, file);
    playBGM(file);
}

// The first argument is ignored.
void AppSoundPlayer::playBGM(int, int id) { playBGM(id); }

void AppSoundPlayer::playBGM(const char* file) {
    ZP_ASSERT_GAME_THREAD();
    PlayerState& s = state();
    if (!s.soundOn) return;
    std::string path;
    if (!cachePath(file, path)) return;
    // The track asked for is already on: it keeps playing.
    if (s.bgm_buf_name.find(file) != std::string::npos) return;
    // stopBGM also flips the port. The very first track has nothing to stop but is flipped too, so
    // it plays on slot 8 and the next one on slot 7. After an explicit stop the flip has already
    // been made, which is why kBgmStopped is left out here.
    if (s.bgm_step == kBgmNeverPlayed || s.bgm_step == kBgmPlaying) stopBGM();

    s.bgm_buf_name = file;
    s.bgm_step = kBgmPlaying;
    int slot = kBgmSlot + s.bgm_port;
    releaseSlot(slot, s.bgmMedia(s.bgm_port));
    Media* media = Media::fromFile(path.c_str(), zephraBase::Sound::ZP_SOUND_STREAM_TYPE_REPORTED,
                                   zephraBase::Sound::ZP_SOUND_AUDIO_FORMAT_AUTO);
    if (!media) {
        s.bgm_step = kBgmStopped;
        // Without this the name would match the next request for the track, and playBGM would
        // return as if it were on.
        s.bgm_buf_name.clear();
        return;
    }
    s.bgmMedia(s.bgm_port) = media;
    device()->bind(media, slot);
    device()->setLoop(slot, true);
    device()->setGain(slot, bgmGain());
    device()->play(slot);
}

void AppSoundPlayer::stopBGM() {
    PlayerState& s = state();
    s.bgm_buf_name.clear();
    // When nothing is playing the step keeps its value, so kBgmNeverPlayed survives a stop; only
    // the name and the port change.
    if (s.bgm_step == kBgmPlaying) {
        s.bgm_step = kBgmStopped;
        releaseSlot(kBgmSlot + s.bgm_port, s.bgmMedia(s.bgm_port));
    }
    s.bgm_port ^= 1;
}

bool AppSoundPlayer::isBgmPlaying() {
    // This is the player's own record; the device is not asked.
    int step = state().bgm_step;
    return step != kBgmNeverPlayed && step != kBgmStopped;
}

int AppSoundPlayer::getBgmState() { return state().bgm_step; }

// ---- jingles

void AppSoundPlayer::playJINGLE(int id) {
    ZP_ASSERT_GAME_THREAD();
    // Tested here as well as in the overload, so that no file is fetched while the sound is off.
    if (!state().soundOn) return;
    if (id < 1 || id > kJingleCount) id = 1;
    const char* file = JINGLE_TABLE[id];
    fetchWhenMissing(kResourceTypeSound, file);
    playJINGLE(file);
}

void AppSoundPlayer::playJINGLE(const char* file) {
    ZP_ASSERT_GAME_THREAD();
    PlayerState& s = state();
    if (!s.soundOn) return;
    std::string path;
    if (!cachePath(file, path)) return;
    // There is a single jingle slot: a new jingle cuts off the one before it, even when it is the
    // same file. Music has its own slots and plays on.
    releaseSlot(kJingleSlot, s._jingle);
    s._jingle = Media::fromFile(path.c_str(), zephraBase::Sound::ZP_SOUND_STREAM_TYPE_PLAIN,
                               zephraBase::Sound::ZP_SOUND_AUDIO_FORMAT_AUTO);
    if (!s._jingle) return;
    device()->bind(s._jingle, kJingleSlot);
    device()->setLoop(kJingleSlot, false);
    device()->setGain(kJingleSlot, seGain());
    device()->play(kJingleSlot);
}

// ---- voices

void AppSoundPlayer::playVOICE(const char* file, bool skipIfSame) {
    ZP_ASSERT_GAME_THREAD();
    PlayerState& s = state();
    if (!s.soundOn) return;
    std::string path;
    if (!cachePath(file, path)) return;
    // Only the latest name is remembered. Asked for A, B and A again, the third request finds B
    // here and starts A once more; the port has by then come round to the first A, which is cut
    // off.
    if (skipIfSame && s.voice_buf_name.find(file) != std::string::npos) return;

    s.voice_port ^= 1;
    s.voice_buf_name = file;
    // Done before the slot is released, so an old voice there is not cut until the fetch has
    // returned.
    fetchWhenMissing(kResourceTypeVoice, file);

    int port = s.voice_port;
    int slot = kVoiceSlot + port;
    // The voice still on this slot is cut off; one on the other slot plays on.
    releaseVoiceSlot(port, true);
    // Cleared before the load, so that a failed one leaves the port marked as silent.
    s.voice_port_playing[port] = false;
    Media* media = Media::fromFile(path.c_str(), zephraBase::Sound::ZP_SOUND_STREAM_TYPE_REPORTED,
                                   zephraBase::Sound::ZP_SOUND_AUDIO_FORMAT_AUTO);
    if (!media) return;
    s.voiceMedia(port) = media;
    device()->bind(media, slot);
    device()->setGain(slot, voiceGain());
    device()->play(slot);
    s.voice_port_playing[port] = true;
}

void AppSoundPlayer::stopVOICE() {
    PlayerState& s = state();
    if (!s.soundOn) return;
    s.voice_buf_name.clear();
    // A voice that has already ended is still bound: it is released without a stop.
    for (int i = 0; i < 2; ++i) releaseVoiceSlot(i, s.voice_port_playing[i]);
    s.voice_port_playing[0] = s.voice_port_playing[1] = false;
    // Comes last, so that a voice started by the callback is not released or marked as silent by
    // the lines above.
    finishVoiceCallback();
}

bool AppSoundPlayer::isVoicePlaying() { return state().voice_port_playing[0] || state().voice_port_playing[1]; }

void AppSoundPlayer::setVoiceCallFinish(kite::Ref* target, kite::SEL_CallFunc selector) {
    if (state().soundOn) {
        // One pair serves both voice slots. A new one replaces the old, which is then not called.
        storeCallback(target, selector);
        return;
    }
    // Nothing will play, so nothing would end: screens waiting on a voice go on.
    if (target && selector) (target->*selector)();
}

void AppSoundPlayer::clearVoiceCallFinish(const kite::Ref* target) {
    // A target that is not the stored one changes nothing, so a screen that leaves cannot remove
    // the callback of the screen that follows it.
    if (target && state().m_pSoundListener == target) forgetCallback();
}

const kite::Ref* AppSoundPlayer::voiceCallFinishTarget() { return state().m_pSoundListener; }

unsigned AppSoundPlayer::voiceGeneration(int slot) {
    // A slot outside the two voice ports gives 0. The load is atomic because the audio thread
    // reads the count while the game thread may raise it.
    int port = slot - kVoiceSlot;
    if (port < 0 || port > 1) return 0;
    return state().voiceGeneration[port].load();
}

void AppSoundPlayer::voiceFinished(int slot, unsigned generation) {
    PlayerState& s = state();
    int port = slot - kVoiceSlot;
    if (port < 0 || port > 1) return;
    // The voice that ended was released since; the one bound now plays on.
    if (generation != s.voiceGeneration[port].load()) return;
    // The playing flag of this port is still set while the callback runs, so isVoicePlaying()
    // returns true inside it. If the callback starts two voices, the second comes back to this
    // port and releases it: the count goes from 4 to 5, the test below fails, and the new voice
    // keeps its flag and name.
    finishVoiceCallback();
    // A voice the callback started on this very slot is not the one that ended.
    if (generation != s.voiceGeneration[port].load()) return;
    s.voice_port_playing[port] = false;
    s.voice_buf_name.clear();
}

// ---- observers

int AppSoundPlayer::seSlotOf(const char* file) {
    // A finished effect is found as well, since its slot stays active until it is cleared. The
    // result is a device slot number, or -1 when the file holds none.
    if (!file) return -1;
    for (int slot = kFirstSeSlot; slot <= kLastSeSlot; ++slot)
        if (state().sound_ports[slot].active && state().sound_ports[slot].name == file) return slot;
    return -1;
}

// While a track plays this is its slot. Once that track is stopped the port has flipped, and this
// is the slot the next one will take.
int AppSoundPlayer::bgmSlot() { return kBgmSlot + state().bgm_port; }
// The slot of the latest voice, which may already have ended.
int AppSoundPlayer::voiceSlot() { return kVoiceSlot + state().voice_port; }
std::string AppSoundPlayer::currentBgmName() { return state().bgm_buf_name; }
std::string AppSoundPlayer::lastVoiceName() { return state().voice_buf_name; }

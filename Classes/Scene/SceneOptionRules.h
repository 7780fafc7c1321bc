// The options scene's decisions, apart from its nodes: the volume levels,
// the sliders' step rule, the name box's length rule, which tab pictures
// show, the account form's device checks, the secret question look-up and
// the cutting of held texts.
//
//   int level = SceneOptionRules::levelOfVolume(AppSoundPlayer::getBGMVolume());   // 70 -> 6
//   SceneOptionRules::SliderMemory memory;              // shared by the three sliders
//   SceneOptionRules::SliderStep s = SceneOptionRules::slide(value, level, memory);
//   if (s.changed) AppSoundPlayer::setBGMVolume(SceneOptionRules::volumeOfLevel(s.level));
//   std::vector<int> ids = SceneOptionRules::accountChecks(false, entries);   // message ids, in order
//   std::string text = SceneOptionRules::errorText(ids, lookUp);              // "\n" before each, cut to 1023
//
// Plain functions of their arguments; any thread.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace SceneOptionRules {

// ---- sound
constexpr int kLevels = 10;        // 0 to 9
constexpr int kVolumePerLevel = 11;
// A volume of 0 to 100 as a level: divided by 11, rounded down, held to 0..9.
int levelOfVolume(int volume);
int volumeOfLevel(int level);

// What the three sliders share: the last value any of them reported and
// the last direction of the finger (-1 down, 0 none, +1 up).
struct SliderMemory {
    float lastValue = 0;
    int direction = 0;
};
struct SliderStep {
    int level = 0;         // the level after the step
    bool changed = false;  // a new level: the volume is set and the sample plays
    bool snap = false;     // the slider is put back on the level
};
// One value change of a slider showing `level`: a jump of a whole step or
// more takes the value's whole part; less than a step moves the level by
// one toward the value unless the finger's last direction was the other
// way (so a small drag back after a step changes nothing), within 0..9.
// The memory then takes the value and the direction it came from.
SliderStep slide(float value, int level, SliderMemory& memory);

// ---- player
constexpr int kNameCharacters = 12;  // what the return key keeps
constexpr int kNameBoxCharacters = 15;
// The text as the last accepted name: true for 12 UTF-8 characters or fewer.
bool acceptsName(const char* text);
constexpr int kAgeGroups = 3;
constexpr int kMessageAgeFirst = 1121;  // 1121 + age group
// The age label's message id; 0 (no text) for a group outside 0..2.
int ageMessage(int ageGroup);

// ---- tabs
constexpr int kTabSound = 0, kTabPush = 1, kTabPlayer = 2, kTabAccount = 3, kTabNone = -1;
constexpr int kTabs = 4;
bool activeTabShown(int tab, int current);
// An inactive tab shows for the other tabs of the full options once a tab is shown.
bool inactiveTabShown(int tab, int current, bool accountOnly);

// ---- account
constexpr std::size_t kHeldBytes = 127;     // every held entry and received text
constexpr std::size_t kErrorTextBytes = 1023;
constexpr int kMaxQuestions = 10;
constexpr int kMessageEmailEmpty = 1124;
constexpr int kMessagePasswordEmpty = 1125;
constexpr int kMessageConfirmationEmpty = 1126;
constexpr int kMessageAnswerEmpty = 1127;
constexpr int kMessagePasswordsDiffer = 1128;
constexpr int kMessageCurrentPasswordEmpty = 1129;

struct AccountEntries {
    std::string email, currentPassword, password, confirmation, answer;
};
// The messages of the failed device checks in the order they are shown: the
// e-mail address, the current password (a change only), the new password,
// its confirmation, the answer, then the two passwords differing.
std::vector<int> accountChecks(bool change, const AccountEntries& entries);
// Each text preceded by a line break, cut on a character boundary to 1023
// bytes.
std::string errorText(const std::vector<std::string>& lines);
std::string errorText(const std::vector<int>& messageIds, const std::function<std::string(int)>& message);
// The index of the last of `count` ids equal to id; 0 when none is.
int questionIndex(const int* ids, int count, int id);

// ---- texts
// The longest prefix of at most `bytes` bytes ending on a character boundary.
std::string cut(const std::string& text, std::size_t bytes);
// Overwrites a text's bytes before it is let go (a password held in a
// string is not left behind in the memory it frees).
void wipe(std::string& text);
void wipe(char* text, std::size_t bytes);

}  // namespace SceneOptionRules

/*
 * Works out option values without touching any node: level and volume conversion, slider steps,
 * tab visibility, form checks and text cutting. The functions depend on their arguments alone; the
 * one state carried between calls is the SliderMemory that the caller passes to slide. Message ids
 * from accountChecks can go straight into errorText, which looks them up, joins them and cuts the
 * result.
 */
#include "Scene/SceneOptionRules.h"

#include <string.h>

#include <algorithm>

#include "Common/FixedText.h"
#include "Common/UtilFunc.h"

namespace SceneOptionRules {

// 100 / 11 gives 9 and 70 / 11 gives 6. Level 6 goes back to volume 66, not 70, but 66 reads as
// level 6 again, so a level survives the round trip.
int levelOfVolume(int volume) { return std::min(kLevels - 1, std::max(0, volume / kVolumePerLevel)); }

int volumeOfLevel(int level) { return std::min(kLevels - 1, std::max(0, level)) * kVolumePerLevel; }

SliderStep slide(float value, int level, SliderMemory& memory) {
    SliderStep step;
    step.level = level;
    // The cast drops the fraction toward zero, so this is 0 for any move of less than one level
    // either way.
    const int whole = static_cast<int>(value - static_cast<float>(level));
    if (whole != 0) {
        // From level 5, value 7.4 gives whole 2 and level 7; value 3.5 gives whole -1 and level 3.
        // The finger's direction plays no part here.
        const int target = static_cast<int>(value);
        if (target != level) {
            step.level = std::min(kLevels - 1, std::max(0, target));
            step.changed = step.level != level;
        }
        step.snap = true;
    } else if (value < static_cast<float>(level)) {
        // The direction is still the one left by the previous call. At level 6 after an upward
        // move, 5.8 only snaps back; if it also lies below the last value, the next 5.7 steps to
        // 5.
        if (memory.direction != 1 && level > 0) {
            step.level = level - 1;
            step.changed = true;
        }
        step.snap = true;
    } else if (value > static_cast<float>(level)) {
        if (memory.direction != -1 && level <= kLevels - 2) {
            step.level = level + 1;
            step.changed = true;
        }
        step.snap = true;
    }
    // Updated last, since the tests above need the earlier direction. An equal value leaves the
    // direction as it was.
    if (memory.lastValue > value) memory.direction = -1;
    else if (memory.lastValue < value) memory.direction = 1;
    memory.lastValue = value;
    return step;
}

bool acceptsName(const char* text) { return UtilFunc::strlen_utf8(text) <= kNameCharacters; }

int ageMessage(int ageGroup) {
    return ageGroup >= 0 && ageGroup < kAgeGroups ? kMessageAgeFirst + ageGroup : 0;
}

bool activeTabShown(int tab, int current) { return tab == current; }

bool inactiveTabShown(int tab, int current, bool accountOnly) {
    return current != kTabNone && current != tab && !accountOnly;
}

std::vector<int> accountChecks(bool change, const AccountEntries& e) {
    std::vector<int> failed;
    if (e.email.empty()) failed.push_back(kMessageEmailEmpty);
    if (change && e.currentPassword.empty()) failed.push_back(kMessageCurrentPasswordEmpty);
    if (e.password.empty()) failed.push_back(kMessagePasswordEmpty);
    if (e.confirmation.empty()) failed.push_back(kMessageConfirmationEmpty);
    if (e.answer.empty()) failed.push_back(kMessageAnswerEmpty);
    // Compared even when one is empty: a password with no confirmation reports both 1126 and 1128,
    // while two empty ones report 1125 and 1126 only.
    if (e.password != e.confirmation) failed.push_back(kMessagePasswordsDiffer);
    return failed;
}

std::string errorText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += '\n';
        text += line;
        // Stops joining once the limit is passed, as cut would drop the rest anyway.
        if (text.size() > kErrorTextBytes) break;
    }
    return cut(text, kErrorTextBytes);
}

std::string errorText(const std::vector<int>& messageIds, const std::function<std::string(int)>& message) {
    std::vector<std::string> lines;
    // Without a look-up function each id still yields an empty line, so the line breaks remain.
    for (int id : messageIds) lines.push_back(message ? message(id) : std::string());
    return errorText(lines);
}

// For ids 3, 5, 3 and id 3 the result is 2. A result of 0 can mean the first entry or no match,
// and a null list gives 0 too.
int questionIndex(const int* ids, int count, int id) {
    int found = 0;
    for (int i = 0; ids && i < count; ++i)
        if (ids[i] == id) found = i;
    return found;
}

std::string cut(const std::string& text, std::size_t bytes) {
    return text.substr(0, FixedText::cutLength(text.data(), text.size(), bytes));
}

void wipe(std::string& text) {
    // explicit_bzero is not optimized away as a plain memset before a release may be. It must come
    // before clear, which sets the size to 0.
    if (!text.empty()) explicit_bzero(&text[0], text.size());
    text.clear();
}

void wipe(char* text, std::size_t bytes) {
    if (text && bytes) explicit_bzero(text, bytes);
}

}  // namespace SceneOptionRules

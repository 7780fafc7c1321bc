// The tutorial overlay's built-in lines: 6 groups of 47, one group per
// guide character, each group that character's wording of the same 47
// lines (traditional Chinese, "\n" between the balloon's lines).
//
//   const char* text = tutorialMessage(2, 10);    // tutorial_messages[2 * 47 + 10]
//   if (!text) ...;                               // group or line out of range
//
// The texts are shown as they are, never used as a format. Any thread.
#pragma once

constexpr int kTutorialMessageGroups = 6;
constexpr int kTutorialMessagesPerGroup = 47;
constexpr int kTutorialMessageCount = kTutorialMessageGroups * kTutorialMessagesPerGroup;

extern const char* const tutorial_messages[kTutorialMessageCount];

// Entry group x 47 + index, or null when either is out of range.
const char* tutorialMessage(int group, int index);

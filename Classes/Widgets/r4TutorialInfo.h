// The battle's small tutorial record: whether the battle runs inside the
// tutorial and which lesson it is at.
//
//   r4TutorialInfo info;
//   info.flag = 1; info.step = 5;
//   if (info.Get_UniqueSkillMode()) ...;   // the unique-skill lesson
//
// Plain data; game thread only.
#pragma once

class r4TutorialInfo {
public:
    static constexpr int kUniqueSkillStep = 5;

    r4TutorialInfo() = default;

    // True when the flag is set and the lesson step is the unique-skill lesson.
    bool Get_UniqueSkillMode() const { return flag != 0 && step == kUniqueSkillStep; }

    int flag = 0;    // not 0 inside the tutorial
    int step = 0;    // the lesson step
    int value1 = 0;  // free for the lesson in progress
    int value2 = 0;
};

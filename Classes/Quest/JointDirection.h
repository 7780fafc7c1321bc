// The six directions a cell of the quest map joins in, and the steps they
// take on the grid.
//
//   int i = jointIndexOf(0x0600);            // 1: up is tested before right
//   JointStep s = kJointSteps[i];            // (0, -1): a row up
//   if (word & kJointBits[JOINT_RIGHT]) ...  // 0x0400
//
// A cell word holds the type in bits 0-7, the joint bits in bits 8-13 and
// "starts hidden" in bits 14-15. Rows grow downward (row 0 is the top row).
// The step table has two diagonal rows no joint bit selects; the arrow
// table of the map's controls uses all eight. Plain constants; any thread.
#pragma once
#include <cstdint>

enum JointDirection {
    JOINT_LEFT = 0,
    JOINT_UP = 1,
    JOINT_RIGHT = 2,
    JOINT_DOWN = 3,
    JOINT_UP_LEFT = 4,
    JOINT_UP_RIGHT = 5,
    JOINT_DOWN_RIGHT = 6,  // no joint bit
    JOINT_DOWN_LEFT = 7,   // no joint bit
};

struct JointStep {
    int dx, dy;
};

constexpr int kJointCount = 6;      // directions a joint bit names
constexpr int kJointSteps8 = 8;     // rows of the step table
constexpr uint16_t kCellTypeMask = 0x00FF;
constexpr uint16_t kJointMask = 0x3F00;
constexpr uint16_t kHiddenMask = 0xC000;
constexpr uint16_t kJointBits[kJointCount] = {0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000};
constexpr JointStep kJointSteps[kJointSteps8] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// The first table index whose bit is set in direction; 0 when none is.
inline int jointIndexOf(int direction) {
    for (int i = 0; i < kJointCount; ++i)
        if (direction & kJointBits[i]) return i;
    return 0;
}

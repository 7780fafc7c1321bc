// The joints of one square, path piece or gimmick, unpacked from its joint
// bits (bits 8-13 of its word).
//
//   JointInfo j = JointInfo::fromBits(0x0600);   // up and right
//   j.jointCount;                                // 2
//   j.dir[1], j.dir[2];                          // 2 and 3: index + 1 of each set bit
//
// dir[i] is i + 1 when table bit i (JointDirection.h) is set, else 0;
// bytes 6 and 7 stay 0. Plain value; any thread.
#pragma once
#include <cstdint>

#include "Quest/JointDirection.h"

struct JointInfo {
    uint8_t hasJoint = 0;    // 1 when any joint bit is set
    uint8_t jointCount = 0;  // joint bits set
    uint16_t jointBits = 0;  // the joint bits themselves
    uint8_t dir[8] = {};

    static JointInfo fromBits(int bits) {
        JointInfo j;
        j.jointBits = static_cast<uint16_t>(bits & kJointMask);
        for (int i = 0; i < kJointCount; ++i) {
            if (!(j.jointBits & kJointBits[i])) continue;
            j.dir[i] = static_cast<uint8_t>(i + 1);
            ++j.jointCount;
        }
        j.hasJoint = j.jointCount > 0 ? 1 : 0;
        return j;
    }
};

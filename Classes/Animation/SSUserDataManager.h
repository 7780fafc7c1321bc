// Interprets the commands animations send at their frames: labels at the
// part "UDAT_TXT", frame jumps, waiting for a touch, sound effects and a few
// named game functions.
//
//   void MyLayer::userDataCallback(kite::Node* player, void* ud) {
//       SSUserDataManager::userDataCtrl(this, static_cast<SSPlayer*>(player), static_cast<SSUserData*>(ud));
//   }
//   SSUserDataManager::setWorkData(0, 12);          // "[d00]" in texts reads "12"
//   SSUserDataManager::Set_WindowTag(77);           // what "closewin" removes
//
// Labels are children of the scene layer at z 100: text labels tagged
// 1000 + index, number labels 1100 + index (index 0..19; other indices are
// ignored). Texts from animations are shown, never used as formats; sound
// and atlas file names must be plain file names. Static state, game thread
// only.
#pragma once
#include <functional>
#include <string>

namespace kite {
class Node;
}
class SSPlayer;
struct SSUserData;

class SSUserDataManager {
public:
    static constexpr int kWorkSlots = 20;
    static constexpr int kTextTagBase = 1000;
    static constexpr int kNumberTagBase = 1100;
    static constexpr int kLabelZ = 100;
    static constexpr int kFunctionCount = 9;
    static const char* const kFunctionNames[kFunctionCount];

    static void userDataCtrl(kite::Node* sceneLayer, SSPlayer* player, const SSUserData* userData);
    static void Clear_AllTag(kite::Node* node);
    static void setWorkData(int slot, int number);
    static void setWorkData(int slot, const char* text);
    static const char* getWorkData(int slot);
    static void Set_WindowTag(int tag);
    static void functions(const char* name);

    // The game function behind entry i of kFunctionNames, installed by the
    // scene that owns it (" room_change" is built in); empty: nothing.
    static void setFunction(int index, std::function<void()> fn);

    // "[d%02d]" marks replaced by the work data, slots 0 to 19 in order.
    static std::string substitute(const std::string& text);
};

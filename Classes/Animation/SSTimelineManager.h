// A screen scripted as a timeline set: the set's animations instantiated
// into slots of the animation slot table, frame commands run once per step,
// sound cues, named callbacks of the owner, eased action scripts and touches
// on named parts.
//
//   SSTimelineManager* tl = SSTimelineManager::create("tl_battle_start", 100);  // slots 100 + record
//   if (!tl) return;                                   // no such set
//   scene->addChild(tl, 4);
//   FuncData funcs[] = {{this, timeline_selector(MyLayer::onOpen), "open"}};
//   tl->setFuncTable(funcs, 1);                        // false from onOpen holds the frame
//   TouchCollisionInfo areas[] = {{2, "btn_ok", this, callfunc_selector(MyLayer::onOk)}};
//   tl->setTouchCollisionInfo(areas, 1);
//   tl->start();
//   ... every frame: tl->update();
//   if (tl->isEnded()) ...                            // a command "end" was run
//   tl->jumpToFunctionFrame("turnEnd");               // the next step runs that frame
//   tl->release();                                    // children and tables; see below
//
// Timeline 1 is the sound timeline: its commands are effect names played
// as name + ".m4a". Every other timeline's commands act on its record: the
// callbacks of the table, then "end", "play", "idl" and "clear".
//
// release() empties the manager (the name the screens use); it hides
// kite::Ref::release, so dropping a reference held on a manager goes
// through a kite::Ref* (static_cast<kite::Ref*>(tl)->release()).
//
// Ownership: the manager owns its parent nodes (children of it, also kept
// retained per record) and through them the players; callback and touch
// targets are not retained and must outlive the manager or be replaced.
// A touch selection lasts while its touch is down: it is cleared when that
// touch ends or is cancelled. The players' user-data callback is a member
// of the manager called on the manager, forwarding the record's parent node
// as the layer of the labels. Game thread only.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "Animation/SSTimelineData.h"
#include "engine/Layer.h"

class SSPlayer;

// A timeline callback: true lets the timeline move on, false holds it on
// the current frame (the frame's commands run again on the next step).
typedef bool (kite::Ref::*SEL_TimelineFunc)();
#define timeline_selector(_S) static_cast<SEL_TimelineFunc>(&_S)

// One entry of the callback table: the command that calls func on target.
struct FuncData {
    kite::Ref* target = nullptr;
    SEL_TimelineFunc func = nullptr;
    std::string name;
};

// One touch area: the part of a record's player that calls func on target
// when a touch that began on it ends on it.
struct TouchCollisionInfo {
    int animIndex = -1;
    std::string partName;
    kite::Ref* target = nullptr;
    kite::SEL_CallFunc func = nullptr;
};

class SSTimelineManager : public kite::Layer {
public:
    static constexpr int kMaxFunc = 49;
    static constexpr int kMaxRecords = 1024;
    static constexpr int kSoundTimeLine = 1;
    static const kite::Color3B kPressedColor;  // (185, 185, 185)

    // A manager with the set loaded and instantiated, stopped on frame 0
    // (autoreleased). Always a manager: a file that cannot be read leaves
    // its table empty (and is logged), so a set none of whose three files
    // could be read gives a manager with nothing in it.
    static SSTimelineManager* create(const char* name, int baseSlot);
    // The same inside a window of slots: a set whose records would reach
    // slotEnd or beyond (into another screen's slots) is refused with one
    // diagnostic line, and null is returned.
    static SSTimelineManager* create(const char* name, int baseSlot, int slotEnd);
    ~SSTimelineManager() override;
    bool init() override;

    // ---- the set
    // Loads the set and instantiates records 0..n-2 (at most 1024) into
    // slots baseSlot + index. False when nothing of the set could be read.
    bool setting(const char* name, int baseSlot);
    // Removes every child (with cleanup) and frees the three tables.
    void release();
    const SSTimelineData& getData() const { return data_; }
    // Records set up into slots baseSlot.. by the last setting.
    int getRecordCount() const { return instantiated_; }

    // ---- callbacks and touch areas
    // Replaces the table with count entries; more than 49 installs none.
    void setFuncTable(const FuncData* entries, int count);
    // Appends count areas.
    void setTouchCollisionInfo(const TouchCollisionInfo* entries, int count);
    int getFuncCount() const { return static_cast<int>(funcs_.size()); }
    // The selected area (-1 none): the one a touch still down began on.
    int getSelectedArea() const { return selected_; }

    // ---- running
    void start();  // ended off, running and advancing
    void stop();   // running off
    // Puts every player back as setting left it and the frame counter to 0.
    void reset();
    // One step, called by the owner once per engine frame.
    void update();
    using kite::Layer::update;
    int getFrame() const { return frame_; }
    bool isEnded() const { return ended_; }
    bool isPlaying() const { return playing_; }
    // The frame_no of the first entry of timeline 0, then timeline 1, holding
    // the command; -1 when none.
    int Get_FunctionFrame(const char* command) const;
    // Sets the frame counter to the command's frame so that the next step
    // runs that frame; false (nothing changed) when no timeline holds it.
    // Called from a callback, it also ends the current step's commands.
    bool jumpToFunctionFrame(const char* command);

    // ---- records
    int searchAnimID(const char* name) const;
    using kite::Layer::getParent;
    kite::Node* getParent(int index) const;
    kite::Node* getParent(const char* name) const;
    SSPlayer* getSSPlayer(int index) const;
    SSPlayer* getSSPlayer(const char* name) const;
    const SSActCtrl* getMoveData(int n) const { return data_.getActCtrl(n); }
    // "play" leaves a record with the flag set hidden.
    void setNotPlayFunc(const char* name, bool flag);
    void setNotPlayFunc(int index, bool flag);
    bool getNotPlay(int index) const;

    // ---- touches
    bool partCollision(int index, const char* partName, const kite::Vec2& point, const kite::Vec2& anchor) const;
    bool partCollision(const char* animation, const char* partName, const kite::Vec2& point,
                       const kite::Vec2& anchor) const;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;
    void touchesCancelled(const kite::TouchSet& touches) override;

    // The players' user-data callback: (player, SSUserData*).
    void userDataCallback(kite::Node* player, void* userData);

private:
    void callFunction(const std::string& command, int record);
    void placePlayer(int index, SSPlayer* player) const;
    void clearParents();
    void forgetPlayers();
    const kite::Touch* selectedTouch(const kite::TouchSet& touches) const;
    void tint(int area, const kite::Color3B& colour) const;

    SSTimelineData data_;
    std::vector<FuncData> funcs_;
    std::vector<TouchCollisionInfo> areas_;
    int selected_ = -1;
    int selectedTouchId_ = -1;
    std::array<kite::Node*, kMaxRecords> parents_{};  // retained
    std::array<bool, kMaxRecords> notPlay_{};
    int instantiated_ = 0;  // records 0..instantiated_-1 were set up
    int baseSlot_ = 0;
    bool ended_ = false;
    bool playing_ = false;
    bool advance_ = false;
    bool jumped_ = false;    // a jump during the current step
    unsigned tablesGen_ = 0;  // changes when the tables are freed or reloaded
    int frame_ = 0;
};

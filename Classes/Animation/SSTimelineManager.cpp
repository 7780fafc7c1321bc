/*
 * Runs a timeline set: it loads the tables, hangs a waiting player for each usable animation
 * record under a parent node, and on each running update carries out the commands whose frame_no
 * equals the current frame. A command goes first to the function table, whose result can hold the
 * frame, and then to the built-in "end", "play" and "clear". Touches are tested against registered
 * areas with one selection at a time, and an area's function fires on release inside it. Callbacks
 * may free the tables or jump, so update watches tablesGen_ and jumped_ after each command.
 */
#include "Animation/SSTimelineManager.h"

#include <algorithm>

#include "Animation/SSActionController.h"
#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/PrintMsg.h"
#include "Manager/AppSoundPlayer.h"
#include "engine/kite.h"

const kite::Color3B SSTimelineManager::kPressedColor(185, 185, 185);

namespace {
// Touch areas are centred on the part's position, with half the size on each side.
const kite::Vec2 kTouchAnchor(0.5f, 0.5f);
}

SSTimelineManager* SSTimelineManager::create(const char* name, int baseSlot) {
    SSTimelineManager* m = kite::createNode<SSTimelineManager>();
    if (!m) return nullptr;
    // A set none of whose files could be read is still a manager, with
    // empty tables (each missing file logged): screens use what they create.
    m->setting(name, baseSlot);
    return m;
}

SSTimelineManager* SSTimelineManager::create(const char* name, int baseSlot, int slotEnd) {
    // The set is read once here only to count its records, so that a refusal happens before any
    // slot is loaded; create reads it again.
    SSTimelineData probe;
    probe.loadData(name);
    const int records = std::min(std::max(static_cast<int>(probe.getAnime().size()) - 1, 0), kMaxRecords);
    // slotEnd is exclusive. A file of 6 records uses 5 slots, so from slot 10 it takes 10 to 14
    // and fits a slotEnd of 15 but not 14.
    if (baseSlot + records > slotEnd) {
        Print_Msg(3, PRINT_MSG_SOURCE("Animation/SSTimelineManager.cpp"), __LINE__,
                  "timeline %s: %d records from slot %d run past slot %d; not created", name ? name : "(null)",
                  records, baseSlot, slotEnd);
        return nullptr;
    }
    return create(name, baseSlot);
}

SSTimelineManager::~SSTimelineManager() {
    // Has to come first, because the players are found through parents_, which clearParents
    // empties.
    forgetPlayers();
    clearParents();
}

bool SSTimelineManager::init() {
    if (!kite::Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

// ---- the set

void SSTimelineManager::forgetPlayers() {
    // A player kept alive elsewhere must not call back into a manager that
    // has gone or let it go.
    for (kite::Node* n : parents_) {
        if (!n) continue;
        for (kite::Node* child : n->getChildren())
            if (auto* p = dynamic_cast<SSPlayer*>(child)) p->setCallbackForUserdata(nullptr, nullptr);
    }
}

// Each entry holds its own reference, even where several records share one node, so releasing
// entry by entry matches the retains.
void SSTimelineManager::clearParents() {
    for (kite::Node*& n : parents_) {
        if (n) n->release();
        n = nullptr;
    }
}

void SSTimelineManager::placePlayer(int index, SSPlayer* player) const {
    const SSAnimeData* rec = data_.getAnime(index);
    if (!rec) return;
    // A root's own node already stands at the record's x and y, so its player sits at the origin.
    // A child's player sits in its parent's node and carries the offset itself: with scales of
    // 100, a parent at (100, 50) and a child at (20, 5) put the child at (120, 55).
    if (rec->ParentObj.empty()) player->setPosition(0, 0);
    else player->setPosition(static_cast<float>(rec->x), static_cast<float>(rec->y));
    // The scale is in hundredths, so 50 gives 0.5; it counts only when the ".ssm" file began with
    // the expected version, otherwise 1 is used.
    player->setScale(data_.getActionVersion() == SSTimelineData::kVersion ? rec->scale / 100.0f : 1.0f);
}

bool SSTimelineManager::setting(const char* name, int baseSlot) {
    // This is the manager's own release below, which empties the previous set, and not the
    // reference count's.
    release();
    data_.loadData(name);
    baseSlot_ = baseSlot;
    if (data_.empty()) return false;
    const std::vector<SSAnimeData>& anime = data_.getAnime();
    // The file's last record is never instantiated.
    instantiated_ = std::min(std::max(static_cast<int>(anime.size()) - 1, 0), kMaxRecords);
    const bool scaled = data_.getActionVersion() == SSTimelineData::kVersion;

    // Retains the new node before releasing the old one. A node replaced here stays a child of the
    // manager, which still holds it.
    auto setParentNode = [this](int i, kite::Node* node) {
        if (parents_[static_cast<size_t>(i)] == node) return;
        node->retain();
        if (parents_[static_cast<size_t>(i)]) parents_[static_cast<size_t>(i)]->release();
        parents_[static_cast<size_t>(i)] = node;
    };
    for (int a = 0; a < instantiated_; ++a) {
        const SSAnimeData& rec = anime[static_cast<size_t>(a)];
        // A record listed after its root already shares the root's node and gets none of its own.
        // One listed before its root gets a node first and is moved over when the root's turn
        // comes.
        if (!parents_[static_cast<size_t>(a)]) {
            kite::Node* node = kite::Node::create();
            node->setPosition(static_cast<float>(rec.x), static_cast<float>(rec.y));
            if (scaled) node->setScale(rec.scale / 100.0f);
            node->setVisible(true);
            addChild(node, rec.zOder, a);
            setParentNode(a, node);
        }
        // An empty name names no parent: roots keep their own nodes.
        if (!rec.ParentObj.empty() || rec.animeID.empty()) continue;
        for (int i = 0; i < instantiated_; ++i)
            if (anime[static_cast<size_t>(i)].ParentObj == rec.animeID)
                setParentNode(i, parents_[static_cast<size_t>(a)]);
    }

    // Players are added in a second pass because a later root can still change an earlier record's
    // parent node.
    for (int i = 0; i < instantiated_; ++i) {
        const SSAnimeData& rec = anime[static_cast<size_t>(i)];
        if (rec.ssdataNo == 0) continue;
        SSPlayer* player = SSController::load(baseSlot + i, rec.ssdataNo, nullptr);
        if (!player) continue;
        player->setCallbackForUserdata(this, callfuncND_selector(SSTimelineManager::userDataCallback));
        placePlayer(i, player);
        // Players wait hidden with step 0 until a "play" command shows and starts them.
        player->setVisible(false);
        player->setStep(0);
        // Loop 0 is forever, for animeType 1; other types play once.
        player->setLoop(rec.animeType == 1 ? 0 : 1);
        // The tag is the record index, which getSSPlayer searches for.
        parents_[static_cast<size_t>(i)]->addChild(player, rec.zOder, i);
    }
    return true;
}

// Hides the reference count's function of the same name, which is why this code writes
// kite::Ref::release() when it means that one. The callbacks are cleared before the children go,
// while the players can still be found.
void SSTimelineManager::release() {
    forgetPlayers();
    removeAllChildrenWithCleanup(true);
    clearParents();
    data_.clear();
    instantiated_ = 0;
    selected_ = -1;
    selectedTouchId_ = -1;
    // Tells an update that is still running that the tables it was walking are gone.
    ++tablesGen_;
}

// ---- callbacks and touch areas

void SSTimelineManager::setFuncTable(const FuncData* entries, int count) {
    // A table that is too long is refused whole and the old one stays; a count of 0 empties it.
    if (count > kMaxFunc || count < 0 || (count > 0 && !entries)) return;
    funcs_.assign(entries, entries + count);
}

void SSTimelineManager::setTouchCollisionInfo(const TouchCollisionInfo* entries, int count) {
    if (count <= 0 || !entries) return;
    // Entries are appended, so an index held in selected_ still names the same area.
    areas_.insert(areas_.end(), entries, entries + count);
}

// ---- running

void SSTimelineManager::start() {
    // frame_ is left as it is, so start after stop carries on from the same frame; reset is what
    // rewinds.
    ended_ = false;
    playing_ = true;
    advance_ = true;
}

void SSTimelineManager::stop() { playing_ = false; }

// Puts the players back in place and rewinds the frame, without touching the play flags or the
// players' visibility.
void SSTimelineManager::reset() {
    for (int i = 0; i < instantiated_; ++i) {
        SSPlayer* p = getSSPlayer(i);
        if (!p) continue;
        // An action script still running would carry it off again.
        p->stopAllActions();
        placePlayer(i, p);
        p->setRotation(0);
    }
    frame_ = 0;
}

void SSTimelineManager::update() {
    if (!playing_ || ended_) return;
    // A callback may remove the manager from its parent or free the tables.
    kite::Ref::retain();
    const unsigned gen = tablesGen_;
    // Commands are matched against this copy because a jump changes frame_ while the loops run.
    const int frame = frame_;
    jumped_ = false;
    bool cut = false;
    const std::vector<SSTimeLine>& lines = data_.getTimeLines();
    // Testing cut first in each loop matters: after a callback has freed the tables, lines[t] may
    // no longer exist.
    for (size_t t = 0; !cut && t < lines.size(); ++t) {
        for (size_t e = 0; !cut && e < lines[t].frames.size(); ++e) {
            if (lines[t].frames[e].frame_no != frame) continue;
            for (size_t c = 0; !cut && c < lines[t].frames[e].cmdData.size(); ++c) {
                // A copy, since the function called may free the table the text lives in.
                const std::string command = lines[t].frames[e].cmdData[c];
                // Entries of this timeline are sound names, not commands: "hit" plays "hit.m4a".
                if (t == kSoundTimeLine) {
                    AppSoundPlayer::playSE((command + ".m4a").c_str());
                } else {
                    callFunction(command, lines[t].AnCtrlNo);
                    // A reload or a jump drops the rest of this frame's commands.
                    cut = gen != tablesGen_ || jumped_;
                }
            }
        }
    }

    for (int i = 0; i < instantiated_; ++i) {
        const SSAnimeData* rec = data_.getAnime(i);
        if (!rec || rec->ssdataNo == 0 || rec->animeType != 2) continue;
        SSPlayer* p = getSSPlayer(i);
        // animeType 2 removes the player after its first full play. Later commands for that record
        // then find no player and do nothing more than call their function.
        if (p && p->getLoopCount() == 1) p->removeFromParentAndCleanup(true);
    }

    // A function that returned false holds the frame, so its commands run again on the next
    // update. After a jump, frame_ already names the next frame to run and must not be stepped
    // past it.
    if (advance_ && !jumped_) ++frame_;
    // Nothing may follow this, as it can free the manager.
    kite::Ref::release();
}

void SSTimelineManager::callFunction(const std::string& command, int record) {
    // The first entry with the name is the one called, and the built-in commands below still apply
    // after it.
    for (const FuncData& f : funcs_) {
        if (f.name != command) continue;
        // The call may replace the table.
        FuncData call = f;
        if (call.target && call.func) advance_ = (call.target->*call.func)();
        break;
    }
    // The remaining commands of this frame still run, since update tests ended_ only on entry.
    if (command == "end") ended_ = true;
    if (record < 0) return;
    // Looked up after the call above, because the function may have removed the player or freed
    // the tables; either gives null here.
    SSPlayer* player = getSSPlayer(record);
    const SSAnimeData* rec = data_.getAnime(record);
    if (!player || !rec) return;
    if (command == "play") {
        // The action script starts even when the record is marked not to play; that mark only
        // keeps the player hidden and its clock unchanged.
        if (const SSActCtrl* script = getMoveData(rec->easeType)) SSActionController::setCCAction(player, script);
        player->setVisible(false);
        if (!getNotPlay(record)) {
            player->setVisible(true);
            player->setStep(1.0f);
            player->setFrameNo(0);
            // Without this, a player that has finished its single play would still count as done
            // and not advance.
            player->clearLoopCount();
        }
    } else if (command == "clear") {
        player->setVisible(false);
    }
}

// Returns the first match in table order, timeline by timeline, which need not be the earliest
// frame. The sound timeline is searched too.
int SSTimelineManager::Get_FunctionFrame(const char* command) const {
    if (!command) return -1;
    const std::vector<SSTimeLine>& lines = data_.getTimeLines();
    for (size_t t = 0; t < lines.size() && t <= static_cast<size_t>(kSoundTimeLine); ++t)
        for (const SSFrameData& f : lines[t].frames)
            for (const std::string& c : f.cmdData)
                if (c == command) return f.frame_no;
    return -1;
}

bool SSTimelineManager::jumpToFunctionFrame(const char* command) {
    int frame = Get_FunctionFrame(command);
    if (frame < 0) return false;
    frame_ = frame;
    // Inside update this cuts the current frame short. Set from outside, it is cleared when the
    // next update starts, which then runs the target frame.
    jumped_ = true;
    // A frame held by a callback must not keep the jumped-to frame held.
    advance_ = true;
    return true;
}

// ---- records

int SSTimelineManager::searchAnimID(const char* name) const {
    if (!name) return -1;
    const std::vector<SSAnimeData>& anime = data_.getAnime();
    for (size_t i = 0; i < anime.size(); ++i)
        if (anime[i].animeID == name) return static_cast<int>(i);
    return -1;
}

kite::Node* SSTimelineManager::getParent(int index) const {
    if (index < 0 || index >= kMaxRecords) return nullptr;
    return parents_[static_cast<size_t>(index)];
}

kite::Node* SSTimelineManager::getParent(const char* name) const { return getParent(searchAnimID(name)); }

// Records with a common root have their players under one node, so the tag tells them apart.
SSPlayer* SSTimelineManager::getSSPlayer(int index) const {
    kite::Node* parent = getParent(index);
    if (!parent) return nullptr;
    // Labels of the user data share the parent node; only a player counts.
    for (kite::Node* child : parent->getChildren())
        if (child->getTag() == index)
            if (auto* p = dynamic_cast<SSPlayer*>(child)) return p;
    return nullptr;
}

SSPlayer* SSTimelineManager::getSSPlayer(const char* name) const { return getSSPlayer(searchAnimID(name)); }

void SSTimelineManager::setNotPlayFunc(const char* name, bool flag) {
    int index = searchAnimID(name);
    if (index >= 0) setNotPlayFunc(index, flag);
}

void SSTimelineManager::setNotPlayFunc(int index, bool flag) {
    if (index < 0 || index >= kMaxRecords) {
        Print_Msg(2, __FILE__, __LINE__, "Set NotPlay index = %d", index);
        return;
    }
    // Read when a "play" command runs, so setting it does not stop a player already running.
    notPlay_[static_cast<size_t>(index)] = flag;
}

bool SSTimelineManager::getNotPlay(int index) const {
    return index >= 0 && index < kMaxRecords && notPlay_[static_cast<size_t>(index)];
}

// ---- touches

bool SSTimelineManager::partCollision(int index, const char* partName, const kite::Vec2& point,
                                      const kite::Vec2& anchor) const {
    SSPlayer* player = getSSPlayer(index);
    kite::Node* parent = getParent(index);
    if (!player || !parent || !player->isVisible() || !parent->isVisible() || !isVisible()) return false;
    SSPlayer::PartState part;
    if (!partName || !player->getPartState(part, partName)) part = SSPlayer::PartState();
    const float w = part.rect.size.width;
    const float h = part.rect.size.height;
    // With the player at 10, the part at 5, the parent at 100, a width of 40 and an anchor of 0.5,
    // the area starts at 95 and reaches 135.
    const float x = player->getPositionX() + part.x + parent->getPositionX() - w * anchor.x;
    const float y = player->getPositionY() + part.y + parent->getPositionY() - h * anchor.y;
    return kite::Rect(x, y, w, h).containsPoint(point);
}

bool SSTimelineManager::partCollision(const char* animation, const char* partName, const kite::Vec2& point,
                                      const kite::Vec2& anchor) const {
    return partCollision(searchAnimID(animation), partName, point, anchor);
}

void SSTimelineManager::tint(int area, const kite::Color3B& colour) const {
    if (area < 0 || area >= static_cast<int>(areas_.size())) return;
    // Colours every part of the animation, not just the touched one. setFrame does not set
    // colours, so the tint lasts from frame to frame until white is applied.
    if (SSPlayer* p = getSSPlayer(areas_[static_cast<size_t>(area)].animIndex)) p->setChildColorAll(colour);
}

// Finds the finger that made the selection; other fingers cannot move, end or cancel it.
const kite::Touch* SSTimelineManager::selectedTouch(const kite::TouchSet& touches) const {
    if (selected_ < 0) return nullptr;
    for (const kite::Touch* t : touches)
        if (t && t->getID() == selectedTouchId_) return t;
    return nullptr;
}

void SSTimelineManager::touchesBegan(const kite::TouchSet& touches) {
    for (const kite::Touch* t : touches) {
        if (!t) continue;
        int hit = -1;
        for (size_t a = 0; a < areas_.size(); ++a) {
            const TouchCollisionInfo& area = areas_[a];
            if (!partCollision(area.animIndex, area.partName.c_str(), t->getLocation(), kTouchAnchor)) continue;
            tint(static_cast<int>(a), kPressedColor);
            // No break here: where areas overlap, the one registered last becomes the selection.
            hit = static_cast<int>(a);
        }
        if (hit < 0) continue;
        // A second finger taking over: the first one's part is let go.
        if (selected_ >= 0 && selected_ != hit) tint(selected_, kite::Color3B::white());
        selected_ = hit;
        selectedTouchId_ = t->getID();
    }
}

void SSTimelineManager::touchesMoved(const kite::TouchSet& touches) {
    const kite::Touch* t = selectedTouch(touches);
    if (!t) return;
    const TouchCollisionInfo& area = areas_[static_cast<size_t>(selected_)];
    if (partCollision(area.animIndex, area.partName.c_str(), t->getLocation(), kTouchAnchor)) return;
    tint(selected_, kite::Color3B::white());
    // Leaving the area gives the press up for good; sliding back does not select it again, as only
    // touchesBegan selects.
    selected_ = -1;
    selectedTouchId_ = -1;
}

void SSTimelineManager::touchesEnded(const kite::TouchSet& touches) {
    const kite::Touch* t = selectedTouch(touches);
    if (!t) return;
    // A copy, so nothing here refers into areas_ while the function runs and perhaps adds areas.
    const TouchCollisionInfo area = areas_[static_cast<size_t>(selected_)];
    const bool inside = partCollision(area.animIndex, area.partName.c_str(), t->getLocation(), kTouchAnchor);
    tint(selected_, kite::Color3B::white());
    // The selection ends with its touch, so a later touch that began
    // nowhere cannot fire this area.
    selected_ = -1;
    selectedTouchId_ = -1;
    if (!inside || !area.target || !area.func) return;
    // The function may remove the manager from its parent, so it is held for the length of the
    // call.
    kite::Ref::retain();
    (area.target->*area.func)();
    kite::Ref::release();
}

// Undoes the press without calling the area's function.
void SSTimelineManager::touchesCancelled(const kite::TouchSet& touches) {
    if (!selectedTouch(touches)) return;
    tint(selected_, kite::Color3B::white());
    selected_ = -1;
    selectedTouchId_ = -1;
}

// ---- user data

void SSTimelineManager::userDataCallback(kite::Node* player, void* userData) {
    auto* p = dynamic_cast<SSPlayer*>(player);
    // A player without a parent has no node to carry the labels, so its data is dropped.
    if (!p || !p->getParent()) return;
    // The labels belong under the record's parent node, where the player is.
    SSUserDataManager::userDataCtrl(p->getParent(), p, static_cast<const SSUserData*>(userData));
}

/*
 * Runs the comma-separated commands that an animation carries as user data: they put labels on a
 * layer, move playback, play effects and call registered functions. userDataCtrl splits the text,
 * looks for command names in the first item and reads the others as arguments. Work slots are to
 * be filled before the command runs, because their text is copied into a label when it is made.
 * The work slots, window tag and function table are static, so all players share them. Labels are
 * found again by tag, which is how a later command replaces or clears them.
 */
#include "Animation/SSUserDataManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSData.h"
#include "Animation/SSPlayer.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/UserDataColor.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "zephra/base/io/ZPPlainFileName.h"

const char* const SSUserDataManager::kFunctionNames[kFunctionCount] = {
    "vo_btlSupport", "vo_btlWin", "vo_btlActiveSkill", "vo_btlAtack", "vo_btlDamage",
    "vo_happy",      "vo_titlecall", "showbtn",        " room_change"};

namespace {

char workData[SSUserDataManager::kWorkSlots][256];
int windowTag = 0;

// The table is built on the first call. Only the last entry, index 8, starts with a function; the
// others do nothing until setFunction fills them.
std::function<void()>* functionTable() {
    static std::function<void()> table[SSUserDataManager::kFunctionCount] = {
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        [] { SceneRoutes::requestRoomChange(); }};
    return table;
}

// Empty items are kept so that arguments hold their positions: "font,,20" gives "font", "" and
// "20". Even an empty text yields one item, which lets userDataCtrl read items[0] unchecked.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            items.push_back(text.substr(start));
            return items;
        }
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

const std::string& item(const std::vector<std::string>& items, size_t i) {
    static const std::string empty;
    return i < items.size() ? items[i] : empty;
}

// A missing, empty, non-numeric or too large item reads as 0, so callers cannot tell these from a
// real 0. Trailing text is ignored: "12px" gives 12.
int number(const std::vector<std::string>& items, size_t i) {
    const std::string& s = item(items, i);
    if (s.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The ERANGE test matters where long has 32 bits: strtol then returns the limit itself, which
    // would pass the comparisons.
    if (end == s.c_str() || errno == ERANGE || v > 0x7fffffffL || v < -0x7fffffffL) return 0;
    return static_cast<int>(v);
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Stepping over the inserted text keeps the loop finite when to contains from. For the
        // same reason from must not be empty, as it would match at every position.
        pos += to.size();
    }
    return s;
}

// Labels sit on the part "UDAT_TXT", whose offset is added to the player's position; without that
// part they sit on the player itself.
kite::Vec2 partPosition(SSPlayer* player) {
    kite::Vec2 p = player->getPosition();
    SSPlayer::PartState st;
    if (player->getPartState(st, "UDAT_TXT")) {
        p.x += st.x;
        p.y += st.y;
    }
    return p;
}

// The bound must agree with the loop in Clear_AllTag, or labels with higher indices would survive
// a full clear.
bool validIndex(int index) { return index >= 0 && index < 20; }

// Replaces whatever the layer holds under the tag.
void putLabel(kite::Node* layer, kite::Node* label, int tag, const kite::Vec2& at) {
    layer->removeChildByTag(tag);
    label->setPosition(at);
    layer->addChild(label, SSUserDataManager::kLabelZ, tag);
}

void colour(kite::Node* label, const std::string& name) {
    kite::Color3B c;
    // An unknown name leaves the label in the colour it was created with.
    if (UserDataColor::byName(name.c_str(), c)) label->setColor(c);
}

void textLabel(kite::Node* layer, SSPlayer* player, int index, int size, const std::string& colourName,
               const std::string& text) {
    if (!validIndex(index) || !player->isVisible()) return;
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", static_cast<float>(size), kite::Size(320, 160),
                                               kite::kTextAlignmentCenter, kite::kVerticalTextAlignmentCenter);
    if (!l) return;
    colour(l, colourName);
    putLabel(layer, l, SSUserDataManager::kTextTagBase + index, partPosition(player));
}

void jump(SSPlayer* player, int frame) { player->setFrameNo(frame); }

// The slot that really holds this player (a player in no slot has none).
int slotOf(SSPlayer* player) {
    int slot = SSController::getSSControllerNo(player);
    // Looking the slot up again confirms the number; otherwise a skip frame could be set on
    // another player's slot.
    return SSController::Get_Player(slot) == player ? slot : -1;
}

}  // namespace

std::string SSUserDataManager::substitute(const std::string& text) {
    std::string s = text;
    // Slots are filled in ascending order over the growing text, so a mark inside inserted text is
    // filled too if it names a higher slot, and stays as written if it names a lower one.
    for (int i = 0; i < kWorkSlots; ++i) {
        char mark[16];
        snprintf(mark, sizeof mark, "[d%02d]", i);
        s = replaceAll(s, mark, workData[i]);
    }
    return s;
}

void SSUserDataManager::setWorkData(int slot, int value) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    setWorkData(slot, buf);
}

void SSUserDataManager::setWorkData(int slot, const char* text) {
    if (slot < 0 || slot >= kWorkSlots) return;
    // Text is cut to 255 characters and null stores an empty string. The source must not be the
    // same slot's own buffer, because snprintf does not allow overlap.
    snprintf(workData[slot], sizeof workData[slot], "%s", text ? text : "");
}

const char* SSUserDataManager::getWorkData(int slot) {
    // The pointer is the slot's own storage, so its content changes with the next setWorkData on
    // that slot.
    return (slot >= 0 && slot < kWorkSlots) ? workData[slot] : "";
}

void SSUserDataManager::Set_WindowTag(int tag) { windowTag = tag; }

void SSUserDataManager::setFunction(int index, std::function<void()> fn) {
    if (index >= 0 && index < kFunctionCount) functionTable()[index] = std::move(fn);
}

void SSUserDataManager::functions(const char* name) {
    if (!name) return;
    for (int i = 0; i < kFunctionCount; ++i) {
        if (std::strcmp(kFunctionNames[i], name) != 0) continue;
        if (functionTable()[i]) functionTable()[i]();
        return;
    }
}

void SSUserDataManager::Clear_AllTag(kite::Node* node) {
    if (!node) return;
    for (int i = 0; i < 20; ++i) {
        node->removeChildByTag(kTextTagBase + i, true);
        node->removeChildByTag(kNumberTagBase + i, true);
    }
}

void SSUserDataManager::userDataCtrl(kite::Node* layer, SSPlayer* player, const SSUserData* userData) {
    // Null user data means clear, and is handled before the player check because clearing needs
    // only the layer.
    if (!userData) {
        Clear_AllTag(layer);
        return;
    }
    if (!layer || !player) return;
    const std::vector<std::string> items = split(userData->text);
    const std::string& cmd = items[0];
    // Names are matched as substrings and the tests are not exclusive, so one item can run several
    // steps in the order below. "allclear" also matches "clear", which removes index 0 first when
    // no index is given.
    auto has = [&cmd](const char* name) { return cmd.find(name) != std::string::npos; };

    if (has("skip")) {
        int slot = slotOf(player);
        if (slot >= 0) SSController::setSkipFrame(slot, number(items, 1));
    }
    if (has("loop")) jump(player, number(items, 1));
    if (has("font")) {
        // The items are index, size, colour and text: "font,2,24,white,HP [d00]" with "350" in
        // slot 0 shows "HP 350" under tag base + 2. A comma would end the text. Line breaks are
        // replaced first, so a "[br]" coming from a work slot stays literal.
        std::string text = substitute(replaceAll(item(items, 4), "[br]", "\n"));
        textLabel(layer, player, number(items, 1), number(items, 2), item(items, 3), text);
    }
    if (has("message")) {
        // Here the message number is item 3 and the colour item 4, and the message is shown
        // without filling in marks.
        const char* msg = r4MessageManager::Get_Message(number(items, 3));
        textLabel(layer, player, number(items, 1), number(items, 2), item(items, 4), msg ? msg : "");
    }
    if (has("alignleft")) {
        int index = number(items, 1);
        if (validIndex(index) && player->isVisible()) {
            int w = number(items, 4), h = number(items, 5);
            std::string text = substitute(replaceAll(item(items, 6), "[br]", "\n"));
            kite::LabelTTF* l =
                kite::LabelTTF::create(text.c_str(), "Arial", static_cast<float>(number(items, 2)),
                                       kite::Size(static_cast<float>(w), static_cast<float>(h)),
                                       kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop);
            if (l) {
                colour(l, item(items, 3));
                kite::Vec2 at = partPosition(player);
                // Moves by half the box, right and down, so that a label placed by its centre has
                // its top left corner on the part. A 200 by 80 box moves by 100 and -40.
                at.x += static_cast<float>(w / 2);
                at.y -= static_cast<float>(h / 2);
                putLabel(layer, l, kTextTagBase + index, at);
            }
        }
    }
    if (has("colormes")) {
        int index = number(items, 1);
        if (validIndex(index) && player->isVisible()) {
            std::string text = substitute(replaceAll(item(items, 3), "[br]", "\n"));
            ColorLabelTTF* l = ColorLabelTTF::create(text.c_str(), "Arial", static_cast<float>(number(items, 2)), 0, 0);
            if (l) putLabel(layer, l, kTextTagBase + index, partPosition(player));
        }
    }
    if (has("number")) {
        int index = number(items, 1);
        const std::string& atlas = item(items, 2);
        int gw = number(items, 3), gh = number(items, 4);
        // Both sizes are halved below, so 1 would become a glyph size of 0; 40 by 60 gives 20 by
        // 30.
        if (validIndex(index) && player->isVisible() && gw > 1 && gh > 1 &&
            zephraBase::IO::PlainFileName::isPlain(atlas.c_str())) {
            std::string text = substitute(item(items, 6));
            kite::LabelAtlas* l = kite::LabelAtlas::create(text.c_str(), atlas.c_str(), static_cast<unsigned>(gw / 2),
                                                           static_cast<unsigned>(gh / 2), '*');
            if (l) {
                l->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
                colour(l, item(items, 5));
                putLabel(layer, l, kNumberTagBase + index, partPosition(player));
            }
        }
    }
    if (has("clear")) {
        int index = number(items, 1);
        if (validIndex(index)) {
            layer->removeChildByTag(kTextTagBase + index, true);
            layer->removeChildByTag(kNumberTagBase + index, true);
        }
    }
    if (has("allclear")) Clear_AllTag(layer);
    if (has("key")) {
        int slot = slotOf(player);
        // The default must be read before the jump changes the frame. At frame 30, "key,10" sets
        // skip frame 31 and goes to 10; "key,10,50" sets 50 instead.
        int skip = items.size() > 2 ? number(items, 2) : player->getFrameNo() + 1;
        if (slot >= 0) SSController::setSkipFrame(slot, skip);
        jump(player, number(items, 1));
    }
    if (has("func")) functions(item(items, 1).c_str());
    if (has("closewin")) layer->removeChildByTag(windowTag, true);
    if (has("se")) {
        for (size_t i = 1; i < items.size(); ++i) {
            const std::string& f = items[i];
            // An unusable name is passed over without stopping the rest, so "se,a,,b" still plays
            // a.m4a and b.m4a.
            if (f.empty() || f.size() > 59) continue;
            std::string file = f + ".m4a";
            AppSoundPlayer::playSE(file.c_str());
        }
    }
    if (has("switch")) {
        // The filled-in text is wrapped as item 1 of a temporary list to reuse number's parsing.
        // With "2" in slot 0, "switch,[d00],10,20,30" gives k = 2 and jumps to items[4], frame 30.
        // Text that is no number selects the first target, and a k past the last target leaves the
        // frame alone.
        int k = number(std::vector<std::string>{std::string(), substitute(item(items, 1))}, 1);
        if (k >= 0 && static_cast<size_t>(k) + 2 < items.size()) jump(player, number(items, static_cast<size_t>(k) + 2));
    }
}

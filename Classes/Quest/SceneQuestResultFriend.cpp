// The quest result's friend request: the supporter of the stage, who is no
// friend yet, and its card, with a request button (or, when the friend list
// is full, only a note and OK). Whatever the request's reply, the result
// then leaves for quest select or the page the finish reply named.
#include <cstdio>
#include <string>

#include "Common/DarkLayer.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Quest/QuestResultInfoRules.h"
#include "Quest/HelperListRules.h"
#include "Quest/SceneQuestResult.h"
#include "Resources/ResourceManager.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "zephra/base/net/WebRequest.h"

namespace {

constexpr const char* kSource = "Classes/Quest/SceneQuestResultFriend.cpp";
// Everything in the window is centred on this x, and the window itself is placed by its left edge.
// Centring it on the screen therefore means win.width / 2 - kHalfWidth.
constexpr float kHalfWidth = 141.5f;
constexpr int kHeight = 349;
constexpr int kHeightFull = 389;
constexpr float kOutY = 174;  // closeFriendPopup's drop below the middle, kept for both heights
constexpr float kSlideDelay = 0.5f;
constexpr float kSlide = 0.15f;
// The fade stands above the window's z 1, so it also covers the window as it slides out.
constexpr int kZFade = 2;
constexpr int kZWindow = 1;
constexpr int kCardSizeType = 7;
constexpr float kCardScale = 0.57f;
constexpr size_t kNameBytes = 127;
constexpr size_t kSkillBytes = 255;
const kite::Color3B kWhite = kite::Color3B::white();

// Logs a missing picture and returns null. Callers either test the result or hand it to add, so a
// missing file leaves a gap and the rest of the window is still built.
kite::Sprite* picture(const char* name, const kite::Vec2& anchor, const kite::Vec2& at) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) {
        Print_Msg(2, kSource, __LINE__, "Create sprite error: %s", name);
        return nullptr;
    }
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    return s;
}

// The text is laid out in a box of fixed size, and anchor and at place that box, not the glyphs. A
// left-aligned label anchored at its middle therefore starts half a box width left of at: the
// level's {130, 15} box at x 89 starts at 24.
kite::LabelTTF* label(const std::string& t, float size, const kite::Size& box, kite::TextAlignment h,
                      const kite::Vec2& anchor, const kite::Vec2& at) {
    kite::LabelTTF* l = kite::LabelTTF::create(t.c_str(), "Arial", size, box, h, kite::kVerticalTextAlignmentCenter);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(kWhite);
    return l;
}

// Ignores a null parent or child, which lets label and picture calls be nested here unchecked.
void add(kite::Node* parent, kite::Node* child, int z = 1) {
    if (parent && child) parent->addChild(child, z);
}

std::string cut(const std::string& text, size_t bytes) { return QuestResultInfoRules::cut(text, bytes); }

// The supporter record as the window shows it.
struct Supporter {
    std::string name;
    int level = 0;
    int fairyId = 0;
    int limitBreaks = 0, restLimitBreaks = 0, maxLimitBreaks = 0;
    std::string cardName, cardSubName;
    int cardLevel = 0, maxLevel = 0;
    int hp = 0, attack = 0;
    int rarity = 0;
    int element = 0;
    // An empty name means the supporter has no such skill; addSkills tests for exactly that.
    struct Skill {
        std::string name, description;
    } leader, unique, free;
    int freeLevel = 0;
};

Supporter::Skill skillOf(const picojson::object& record, const char* key) {
    const picojson::object o = JSON::getObject(record, key);
    return {cut(JSON::getString(o, "name"), kSkillBytes), cut(JSON::getString(o, "description"), kSkillBytes)};
}

// Copies everything out of the record, so the caller may clear the JSON as soon as this returns.
Supporter readSupporter(const picojson::object& r) {
    Supporter s;
    s.name = cut(JSON::getString(r, "name"), kNameBytes);
    s.level = JSON::getInteger(r, "level");
    s.fairyId = JSON::getInteger(r, "fairy_id");
    s.limitBreaks = JSON::getInteger(r, "limit_break_count");
    s.restLimitBreaks = JSON::getInteger(r, "rest_limit_break_count");
    s.maxLimitBreaks = JSON::getInteger(r, "max_limit_break_count");
    s.cardName = cut(JSON::getString(r, "fairy_name"), kNameBytes);
    s.cardSubName = cut(JSON::getString(r, "fairy_subname"), kNameBytes);
    s.cardLevel = JSON::getInteger(r, "fairy_level");
    s.maxLevel = JSON::getInteger(r, "max_level");
    s.hp = JSON::getInteger(r, "hp");
    s.attack = JSON::getInteger(r, "attack");
    s.rarity = JSON::getInteger(r, "card_rarity");
    // The element comes from the field "trademark_id"; addStatusBox turns it into an icon name.
    s.element = JSON::getInteger(r, "trademark_id");
    s.leader = skillOf(r, "leader_skill");
    s.unique = skillOf(r, "unique_skill");
    s.free = skillOf(r, "free_skill");
    // The level sits inside the skill's own object, and Skill has no place for it, so the object
    // is fetched a second time.
    s.freeLevel = JSON::getInteger(JSON::getObject(r, "free_skill"), "level");
    return s;
}

// Builds the box with rarity, element, name, level and values. A card with a subname takes another
// box picture, and the sub offsets below belong to that picture: 4 for rarity and element, -5 for
// the level, -3 for hp and attack. Child positions count from the box's corner, so changing a
// picture means checking both layouts.
void addStatusBox(kite::Node* window, const Supporter& s, float top) {
    const bool sub = !s.cardSubName.empty();
    kite::Sprite* box = picture(sub ? "qstfr_pop_statusbox2.png" : "qstfr_pop_statusbox.png", {0.5f, 0.5f},
                                {185, top - 111});
    if (!box) return;
    if (kite::LabelBMFont* rarity = kite::LabelBMFont::create(UtilFunc::getCardRarityName(s.rarity), "fontRarity.fnt")) {
        rarity->setPosition({40, 89});
        if (sub) UtilFunc::setOffsetPosition(rarity, {0, 4}, true);
        box->addChild(rarity);
    }
    // Rarity 3 and up shows limit breaks; 1 and 2 leave the place empty.
    if (s.rarity > 2) UtilFunc::addLimitBreakForStatus(box, s.limitBreaks, s.restLimitBreaks, s.maxLimitBreaks, sub);
    // No icon name for the element means no mark is drawn.
    if (const char* icon = HelperListRules::elementIcon(s.element)) {
        if (kite::Sprite* mark = picture(icon, {0.5f, 0.5f}, {14, 87})) {
            if (sub) UtilFunc::setOffsetPosition(mark, {0, 4}, true);
            box->addChild(mark);
        }
    }
    if (FairyNameLabel* name = FairyNameLabel::create()) {
        name->setCardInfo(s.cardName.c_str(), s.cardSubName.c_str(), FairyNameLabel::kTwoLinesLeft,
                          sub ? 11 : 12, 1, 0);
        name->setPosition({30, 75});
        box->addChild(name);
    }
    // Two ints of at most 11 characters, the slash and the terminator take 24 bytes, so the text
    // fits.
    char level[32];
    std::snprintf(level, sizeof level, "%d/%d", s.cardLevel, s.maxLevel);
    if (kite::LabelTTF* l = label(level, 11, {130, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {89, 55})) {
        if (sub) UtilFunc::setOffsetPosition(l, {0, -5}, true);
        box->addChild(l);
    }
    // y grows upwards, so attack at 37 stands above hp at 16.
    const struct {
        int value;
        float y;
    } numbers[] = {{s.hp, 16}, {s.attack, 37}};
    for (const auto& n : numbers) {
        if (kite::LabelTTF* l = label(std::to_string(n.value), 12, {80, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f},
                                      {98, n.y})) {
            if (sub) UtilFunc::setOffsetPosition(l, {0, -3}, true);
            box->addChild(l);
        }
    }
    window->addChild(box, 1);
}

// Puts the leader, unique and free skills in three rows, each a name line with the description 19
// below it. The text in none replaces an empty name; an empty description stays blank.
void addSkills(kite::Node* window, const Supporter& s, float top, const std::string& none) {
    kite::Sprite* box = picture("cmm_skilbg.png", {0.5f, 0.5f}, {kHalfWidth, top - 235});
    if (!box) return;
    const struct {
        // A reference into s, not a copy; the rows must not outlive this call.
        const Supporter::Skill& skill;
        float nameY, descriptionY;
    } rows[] = {{s.leader, 125, 106}, {s.unique, 79, 60}, {s.free, 34, 15}};
    for (const auto& r : rows) {
        add(box, label(r.skill.name.empty() ? none : r.skill.name, 12, {170, 15}, kite::kTextAlignmentLeft, {0, 0.5f},
                       {68, r.nameY}));
        add(box, label(r.skill.description, 12, {250, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {138, r.descriptionY}));
    }
    if (kite::LabelTTF* level = label(std::to_string(s.freeLevel), 12, {20, 15}, kite::kTextAlignmentLeft, {0, 0.5f},
                                      {230, 34})) {
        // Without a free skill the name line shows the none text, and a level beside it would make
        // no sense.
        level->setVisible(!s.free.name.empty());
        box->addChild(level);
    }
    window->addChild(box, 1);
}

}  // namespace

// Turns the running scene into the friend screen instead of changing scenes: the old children go,
// and a fade, background, header, dimming layer and window are built anew. The request button
// leads through clickGotoFriend, the fade and gotoFriend to the reply; OK and cancel use
// clickNext.
void SceneQuestResult::setfriendPopup() {
    removeAllChildrenWithCleanup(true);
    // These point at nodes the line above has just removed from the tree, so they must not be used
    // again. The header is made anew below.
    infoScrollView = nullptr;
    header_ = nullptr;
    tutorialLayer_ = nullptr;
    if (FadeLayer* fade = FadeLayer::create()) {
        // Starts transparent and hidden so that it does not cover the new screen; clickGotoFriend
        // finds it by its tag and runs it.
        fade->setOpacity(0);
        fade->setVisible(false);
        addChild(fade, kZFade, kTagFade);
    }
    const Supporter s = readSupporter(supportjson_obj);
    // The record is used up here, after the copy. supportID is a separate static and stays,
    // because gotoFriend still needs it.
    supportjson_obj.clear();

    add(this, picture("cmm_bg2.jpg", {0, 0}, {0, 0}), 0);
    header_ = r4StatusBar::create(this);
    if (header_) {
        header_->Create_UI(r4StatusBar::STATUS_BAR_MODE_NO_HOME, false, false);
        addChild(header_, 1, kTagHeader);
    }
    if (DarkLayer* dark = DarkLayer::create()) {
        addChild(dark, 1, kTagDark);
        dark->start();
    }

    const UserProfile& profile = gameData::getInstance()->userProfile;
    // At or above the limit counts as full: with a limit of 30, 29 friends still give the request
    // button, 30 give the note and OK.
    const bool full = profile.fellowCount >= profile.maxFellow;
    const int height = full ? kHeightFull : kHeight;
    kite::Layer* window = UtilFunc::makeWindow(height, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    // Without a window there would be no button to leave by, so the scene moves on at once and no
    // request is sent.
    if (!window) {
        Print_Msg(2, kSource, __LINE__, "the friend window could not be made");
        gotoQuestSelect();
        return;
    }
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // The division is done in float to keep the half: on a screen 480 high, 349 gives y 65.5 and
    // 389 gives 45.5.
    const float y = win.height / 2 - height / 2.0f;
    // Starts wholly past the right edge, waits 0.5 s and slides in within 0.15 s. On a screen 320
    // wide x goes from 461.5 to 18.5.
    window->setPosition(win.width + kHalfWidth, y);
    window->runAction(kite::Sequence::create(kite::DelayTime::create(kSlideDelay),
                                             kite::MoveTo::create(kSlide, {win.width / 2 - kHalfWidth, y}), nullptr));
    // The content hangs from the top edge, so both heights share one layout. The 40 extra units of
    // the full window open up at the bottom, where the note stands above OK.
    const float top = static_cast<float>(height);

    if (kite::Sprite* plate = picture("cmm_popuptitlebg.png", {0.5f, 0.5f}, {kHalfWidth, top - 21})) {
        const kite::Size ps = plate->getContentSize();
        add(plate, label(plainMessage(kMessageFriendTitle), 12, {ps.width, ps.height}, kite::kTextAlignmentCenter,
                         {0.5f, 0.5f}, {ps.width / 2, ps.height / 2}));
        window->addChild(plate, 1);
    }
    if (kite::Sprite* line = picture("cmm_decoline.png", {0.5f, 0.5f}, {kHalfWidth, top - 50})) {
        // Moves the line's start 6 to the right for each digit of the level: level 7 gives x 36,
        // level 120 gives x 48.
        const int digits = static_cast<int>(std::to_string(s.level).size());
        if (kite::Sprite* lv = picture("qstfr_pop_lvline.jpg", {0, 0}, {6.0f * digits + 30, 3})) {
            lv->setScaleY(0.7f);
            line->addChild(lv);
        }
        window->addChild(line, 1);
    }
    // With a name of 127 bytes and an 11-character level the text takes 147 bytes with its
    // terminator. If kNameBytes grows beyond 172, snprintf may cut the name, even inside a
    // character.
    char head[192];
    std::snprintf(head, sizeof head, "Lv%d    %s  ", s.level, s.name.c_str());
    add(window, label(head, 12, {220, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {kHalfWidth, top - 43}), 2);

    // Used only when the frame picture is missing: it is where the frame's top left corner would
    // be. Otherwise the card is centred on the frame.
    kite::Vec2 cardAt(24, top - 52);
    if (kite::Sprite* frame = picture("qstfr_cardbg.png", {0.5f, 0.5f}, {0, 0})) {
        const kite::Size fs = frame->getContentSize();
        frame->setPosition({fs.width / 2 + 24, top - 52 - fs.height / 2});
        cardAt = frame->getPosition();
        window->addChild(frame, 1);
    }
    if (kite::Sprite* card = ResourceManager::loadSprite(
            RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(s.fairyId, kCardSizeType, s.limitBreaks))) {
        card->setScale(kCardScale);
        card->setPosition(cardAt);
        const kite::Size cs = card->getContentSize();
        // The badge is a child of the card and shrinks with it, so its overhang of 6 shows as
        // about 3.4.
        add(card, picture("cmm_leader_card_s.png", {1, 1}, {cs.width + 6, cs.height + 6}));
        window->addChild(card, 2);
    }
    addStatusBox(window, s, top);
    addSkills(window, s, top, plainMessage(kMessageNoSkill));

    MenuEx* menu = MenuEx::create();
    if (menu) {
        if (full) {
            if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                               menu_selector(SceneQuestResult::clickNext))) {
                UtilFunc::setButtonSetting(ok);
                ok->m_SE = WidgetSound::kCancelSE;
                ok->setPosition({kHalfWidth, 25});
                menu->addChild(ok);
            }
            add(window, label(plainMessage(kMessageFriendsFull), 12, {250, 40}, kite::kTextAlignmentCenter,
                              {0.5f, 0.5f}, {kHalfWidth, 60}), 2);
        } else {
            if (MenuItemImageEx* ask = MenuItemImageEx::create("qstfr_pop_button2.png", "qstfr_pop_button2.png", this,
                                                                menu_selector(SceneQuestResult::clickGotoFriend))) {
                UtilFunc::setButtonSetting(ask);
                ask->setPosition({82.33f, 25});
                menu->addChild(ask);
            }
            if (MenuItemImageEx* cancel = MenuItemImageEx::create("cmm_cancelbtn.png", "cmm_cancelbtn.png", this,
                                                                   menu_selector(SceneQuestResult::clickNext))) {
                UtilFunc::setButtonSetting(cancel);
                cancel->m_SE = WidgetSound::kCancelSE;
                cancel->setPosition({200.67f, 25});
                menu->addChild(cancel);
            }
        }
        menu->setPosition({0, 0});
        // clickGotoFriend looks this menu up by tag inside the window, so it must stay a direct
        // child of it.
        window->addChild(menu, 5, kTagNextMenu);
    }
    addChild(window, kZWindow, kTagFriendWindow);
    slideSound();
}

// Hides the menu first so that a second tap cannot send the request twice. The window slides out
// while the fade runs, and the request goes out when the fade ends, or at once if there is no
// fade.
void SceneQuestResult::clickGotoFriend(kite::Ref*) {
    if (kite::Node* window = getChildByTag(kTagFriendWindow))
        if (kite::Node* menu = window->getChildByTag(kTagNextMenu)) menu->setVisible(false);
    if (auto* fade = dynamic_cast<FadeLayer*>(getChildByTag(kTagFade)))
        fade->end(this, callfunc_selector(SceneQuestResult::gotoFriend));
    else
        gotoFriend();
    closeFriendPopup();
}

void SceneQuestResult::gotoFriend() {
    char path[64];
    // The id travels in the path, although the request is a POST. The fixed part is 36 characters,
    // so even an 11-character id fits in the 64 bytes.
    std::snprintf(path, sizeof path, "fellow_requests/ask_stage_do?ask_id=%d", static_cast<int>(supportID));
    HttpConnection::connect(this, zephraBase::Net::WebRequest::kPOST, gameData::Get_HostUrl().c_str(), path, nullptr,
                            this, callfuncO_selector(SceneQuestResult::httpResponseEndFriend), HttpResultKind_Text,
                            true, false, false, -1);
}

// The buttons are hidden by now, so this callback is what takes the scene onward after a request.
void SceneQuestResult::httpResponseEndFriend(kite::Ref*) { gotoQuestSelect(); }

// Slides the window out to the right but leaves it in the tree; the dimming goes at once.
void SceneQuestResult::closeFriendPopup() {
    if (kite::Node* window = getChildByTag(kTagFriendWindow)) {
        const kite::Size win = kite::Director::getInstance()->getWinSize();
        // The 349 window rests 174.5 below the middle, so it leaves almost level; the 389 one
        // rests at 194.5 and would rise 20.5 on its way out.
        window->runAction(kite::MoveTo::create(kSlide, {win.width + kHalfWidth, win.height / 2 - kOutY}));
    }
    if (kite::Node* dark = getChildByTag(kTagDark)) dark->setVisible(false);
}

// Quest select's supporter screen: the stage's candidates in three groups
// under tabs (others, friends; members only as the screen's first tab),
// seven orders the player picks and the save database keeps, a tapped
// supporter's details, and back to the stage list.
#include <cstdio>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/DarkLayer.h"
#include "Common/FairyCardInfo.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/r4CCData.h"
#include "Manager/r4MessageManager.h"
#include "Quest/HelperListRules.h"
#include "Quest/QuestSelectRules.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "Widgets/SortWindow.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;
namespace hrules = HelperListRules;

const char* const kSource = PRINT_MSG_SOURCE("Quest/SceneQuestSelectHelper");
constexpr int kDownloadMode = 4;
// Emblems are numbered from 00, so applyHelperReply queues files 00 to 15. _Set_HelperCell builds
// its emblem name from the same pattern, so the two formats must stay alike.
constexpr int kEmblems = 16;
constexpr int kSeTab = 4;
constexpr int kSePopup = 13;
constexpr int kSeCancel = 3;
constexpr float kPressedScale = 0.95f;
constexpr float kPopSlide = 0.15f;
constexpr float kBackFade = 0.2f;
// Half of 283, the width of the supporter list. The popup is placed by its left edge, so this
// offset centres it, and 141.5 is also the middle for the parts inside it.
constexpr float kPopHalfWidth = 141.5f;
constexpr int kPopHeight = 357;
// In scene coordinates the list covers x 20 to 303 and y 90 to 330. The height of 240 is used
// again in _Set_HelperList to scroll to the top, so change both together.
const kite::Rect kHelperWindow(20, 90, 283, 240);
const kite::Color3B kWhite(255, 255, 255);

// Tags inside the supporter screen's parts.
constexpr int kTagSortLabel = 1;   // the sort button's label
constexpr int kTagSortItem = 2;
// Has the same value as the sort label's tag without a clash, because each is looked up in a
// different parent.
constexpr int kTagPopMenu = 1;     // in the details popup

// Passes null through, so a picture that failed to load can go straight from loader to at() to
// add() without a check at every call.
kite::Sprite* at(kite::Sprite* s, const kite::Vec2& anchor, const kite::Vec2& p) {
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(p);
    return s;
}

kite::Sprite* picture(const char* name, const kite::Vec2& anchor, const kite::Vec2& p) {
    return at(kite::Sprite::create(name), anchor, p);
}

// Asks for the same file name that applyHelperReply queued. Size type 0 is drawn in the rows and 3
// in the details popup.
kite::Sprite* cardPicture(int fairyId, int sizeType, int limitBreaks) {
    return ResourceManager::loadSprite(RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(fairyId, sizeType, limitBreaks));
}

// The anchor decides which point of the box lands on p; the text itself is centred vertically in
// the box. Returns null if the label can't be made, which add() accepts.
kite::LabelTTF* text(const std::string& t, float size, const kite::Size& box, kite::TextAlignment h,
                     const kite::Vec2& anchor, const kite::Vec2& p, const kite::Color3B& colour = kWhite) {
    kite::LabelTTF* l = kite::LabelTTF::create(t.c_str(), "Arial", size, box, h, kite::kVerticalTextAlignmentCenter);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    l->setColor(colour);
    return l;
}

// Does nothing if either side is null, so one missing picture leaves a gap instead of stopping the
// rest of the screen.
void add(kite::Node* parent, kite::Node* child, int z = 1, int tag = kite::kNodeTagInvalid) {
    if (parent && child) parent->addChild(child, z, tag);
}

// Falls back when the message is null or empty. The result is a temporary string, so a caller that
// needs its characters beyond one statement has to store it, as clickSort does.
std::string message(int id, const char* fallback) {
    const char* m = r4MessageManager::Get_Message(id);
    return m && *m ? m : fallback;
}

}  // namespace

// ---------------------------------------------------------------- entering

void SceneQuestSelect::_Select_Helper() {
    // Leaves the stage list for the supporter screen: hides the map and list parts, copies the
    // tapped stage into gameData, then asks the server for its candidates. _Callback_HelperBack
    // shows the same parts again.
    touchEnabled_ = true;
    // The name, id, tappedId and records of areaList_ are still read below, so this call has to
    // leave them in place.
    _Clear_AreaList();
    if (mapView_) mapView_->setVisible(false);
    if (mapBackground_) mapBackground_->setVisible(false);
    if (mapOverlay_) mapOverlay_->setVisible(false);
    if (listView_) listView_->setVisible(false);
    setListFrame(false);

    gameData* gd = gameData::getInstance();
    const AreaList& list = areaList_;
    FixedText::copy(gd->questAreaName, list.name);
    gd->smallAreaId = list.id;
    // Finds the tapped stage by id, not by position. If no record matches, the stage fields in
    // gameData keep their earlier values.
    for (int i = 0; i < list.activeCount; ++i) {
        const AreaCell& stage = list.records[i];
        if (stage.id != list.tappedId) continue;
        FixedText::copy(gd->stageName, stage.name);
        gd->stageId = stage.id;
        gd->questCost = stage.cost;
        break;
    }
    // Must come after the loop, since the request path is built from gameData's stageId.
    _http_GetHelper();
}

// Stage 12, for example, asks for "stages/12/supporters". The reply arrives later in
// _Callback_GetHelper, so nothing here waits for it.
void SceneQuestSelect::_http_GetHelper() {
    char path[64];
    std::snprintf(path, sizeof path, "stages/%d/supporters", static_cast<int>(gameData::getInstance()->stageId));
    HttpConnection::connect(this, WebRequest::kGET, gameData::Get_HostUrl().c_str(), path, nullptr, this,
                            callfuncO_selector(SceneQuestSelect::_Callback_GetHelper), HttpResultKind_Data, true, false,
                            true, -1);
}

// Accepts two kinds of reply. Raw data carries a status in its tag and counts only at 200; a
// string is applied as it is. Anything else, null included, is ignored.
void SceneQuestSelect::_Callback_GetHelper(kite::Ref* reply) {
    if (auto* data = dynamic_cast<r4CCData*>(reply)) {
        // The bytes are reached through data, so they must be parsed before the release below.
        // That release happens for every status, because this callback gives up the reference it
        // was handed.
        if (data->tag == 200) applyHelperReply(reinterpret_cast<const char*>(data->data), data->length);
        data->release();
        return;
    }
    if (auto* s = dynamic_cast<kite::String*>(reply)) applyHelperReply(s->getCString(), s->length());
}

// Keeps the parsed reply in helperReply_, which later tab changes filter again without a new
// request, then queues the pictures the candidates need. Null text leaves everything as it was.
void SceneQuestSelect::applyHelperReply(const char* replyText, size_t length) {
    if (!replyText) return;
    // Anything but an object lists no one: the screen still opens, empty.
    helperReply_ = JSON::JSONParse(replyText, length);
    // The lock names kTagQueue, the tag under which the download layer is added at the end of this
    // method.
    touchLock_->beginInteractionExclusiveControl(true, kTagQueue, this);
    // The previous queue has to go before the pointer is overwritten on the next line, or nothing
    // here could reach it any more.
    dropQueue(helperQueue_);
    helperQueue_ = new ResourcesDownloadLayer();
    helperQueue_->create(kDownloadMode);
    char emblem[32];
    for (int i = 0; i < kEmblems; ++i) {
        std::snprintf(emblem, sizeof emblem, "cmm_emblem_ico_%02d.png", i);
        helperQueue_->Add_QueueRequest(RESOURCE_TYPE_SSP_IMAGE, emblem);
    }
    struct Group {
        const char* key;
        bool large;
    };
    // Every candidate with a leader card queues the size 0 picture that the rows draw. Groups
    // marked large also queue size 3, the one the details popup draws.
    for (const Group& g : {Group{"fellow_users", true}, Group{"guild_users", true}, Group{"other_users", false}}) {
        for (const picojson::value& v : JSON::getArray(helperReply_, g.key)) {
            if (!v.is<picojson::object>()) continue;
            const picojson::object card = JSON::getObject(v.get<picojson::object>(), "leader_user_fairy");
            // A candidate without a leader card has no picture to fetch, so only the download is
            // skipped; the entry itself stays in helperReply_.
            if (card.empty()) continue;
            const int id = JSON::getInteger(card, "fairy_id");
            const int breaks = JSON::getInteger(card, "limit_break_count");
            helperQueue_->Add_QueueRequest(RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(id, 0, breaks));
            if (g.large) helperQueue_->Add_QueueRequest(RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(id, 3, breaks));
        }
    }
    helperQueue_->start();
    addChild(helperQueue_, kZQueue, kTagQueue);
}

// ---------------------------------------------------------------- the screen

void SceneQuestSelect::_Display_HelperList() {
    // Builds the screen in a fixed order: the buttons first, because sorting writes the order's
    // name on one of them, then the list, the stored order and the opening tab.
    removeChildByTag(kTagCover, true);
    _Display_HelperButton();
    // Starts with the others group. It stays in the list if initialTab gives a negative tab, since
    // _Set_HelperTab then refills nothing.
    _Set_HelperListData(helperList_, hrules::kMaskOthers);
    _Set_HelperList(helperList_);
    // Relies on the supporter tags being consecutive numbers. Any tab picture this turns on is set
    // right by _Set_HelperTab below, so the loop has to run before it.
    for (int tag = kTagSupporterBg; tag <= kTagSupporterLabel; ++tag)
        if (kite::Node* n = getChildByTag(tag)) n->setVisible(true);

    // Read before the tab is set, because _Set_HelperTab sorts by sortOrder_.
    sortOrder_ = hrules::storedOrder(AppDatabase::DB_GetData("supporter", "sort"));
    const int friendPoints = _Get_HelperFriendPoint();
    const int memberPoints = _Get_HelperMemberPoint();
    _Set_HelperTab(hrules::initialTab(friendCount_, memberCount_, friendPoints, memberPoints));

    if (helperView_) helperView_->setVisible(true);
    if (helperBar_) helperBar_->setVisible(true);
    if (helperView_) lastHelperOffset_ = helperView_->getContentOffset().y;
    if (header_) {
        // Back now leaves the supporters instead of the stage list. _Click_HelperBack puts the
        // earlier handler back.
        header_->Set_BackButton(this, menu_selector(SceneQuestSelect::_Click_HelperBack));
        header_->Back_ButtonEnabled(true);
        header_->Set_Title(kSupporterTitle);
    }
    kite::markMoment(kSupportersMoment);
}

void SceneQuestSelect::_Display_HelperButton() {
    // Entering the screen again would otherwise stack a second menu under the same tag.
    removeChildByTag(kTagHelperButtons, true);
    MenuEx* menu = MenuEx::create();
    if (!menu) return;
    const float width = kite::Director::getInstance()->getWinSize().width;
    if (MenuItemImageEx* deck = MenuItemImageEx::create("qstfr_btn_deck.png", "qstfr_btn_deck.png", this,
                                                         menu_selector(SceneQuestSelect::_Click_Deck))) {
        UtilFunc::setButtonSetting(deck);
        deck->setPosition({width / 2, 66});
        menu->addChild(deck);
    }
    if (MenuItemImageEx* sort = MenuItemImageEx::create("cmm_tab_select.png", "cmm_tab_select.png", this,
                                                         menu_selector(SceneQuestSelect::clickSort))) {
        UtilFunc::setButtonSetting(sort);
        sort->setPosition({width / 2, 344});
        // Created empty; _Sort_HelperList finds it through the menu, item and label tags and
        // writes the name of the current order.
        if (kite::LabelTTF* l = kite::LabelTTF::create("", "Arial", 13)) {
            l->setPosition({117, 8});
            sort->addChild(l, 1, kTagSortLabel);
        }
        menu->addChild(sort, 0, kTagSortItem);
    }
    menu->setPosition({0, 0});
    addChild(menu, kZFrame, kTagHelperButtons);
}

void SceneQuestSelect::showHelperButtons(bool shown) {
    if (kite::Node* menu = getChildByTag(kTagHelperButtons)) menu->setVisible(shown);
}

void SceneQuestSelect::setHelperTouch(bool on) {
    if (helperView_) helperView_->setTouchEnabled(on);
}

// Refills the list from the kept reply and sizes the scroll content to match. This must happen
// before rows are made, since _Set_HelperCell measures their places down from the content height.
void SceneQuestSelect::_Set_HelperListData(HelperList& list, int mask) {
    hrules::fill(list, helperReply_, mask, friendCount_, memberCount_);
    if (helperView_) helperView_->setContentSize({283, hrules::contentHeight(list.count)});
}

// Switches the group. Each tab t has an active picture at tag offset 2t and an inactive one at 2t
// + 1, so tab 1 shows offsets 1 and 2. A negative tab hides all four and keeps the list's records;
// a tab above 1 shows both as inactive.
void SceneQuestSelect::_Set_HelperTab(int tab) {
    helperTab_ = tab;
    for (int t = 0; t < 2; ++t) {
        if (kite::Node* active = getChildByTag(kTagSupporterTabs + 2 * t)) active->setVisible(tab >= 0 && tab == t);
        if (kite::Node* inactive = getChildByTag(kTagSupporterTabs + 2 * t + 1)) inactive->setVisible(tab >= 0 && tab != t);
    }
    // Rows are tagged with list positions, so the old ones go before the records under them
    // change.
    _Clear_HelperList();
    if (tab >= 0) _Set_HelperListData(helperList_, hrules::maskOfTab(tab));
    // Also rebuilds the rows, so no separate call to _Set_HelperList is needed here.
    _Sort_HelperList(sortOrder_);
    // The text is cleared as soon as the group has a candidate. The temporary string behind
    // c_str() lives until setString returns.
    if (auto* label = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagSupporterLabel)))
        label->setString(helperList_.count == 0 ? message(kMessageNoSupporter, "沒有可選的支援者").c_str() : "");
}

// An order outside the range leaves both the label and the records as they are, but the rows are
// still rebuilt.
void SceneQuestSelect::_Sort_HelperList(int order) {
    if (order >= 0 && order < hrules::kOrderCount) {
        if (kite::Node* menu = getChildByTag(kTagHelperButtons))
            if (kite::Node* item = menu->getChildByTag(kTagSortItem))
                if (auto* l = dynamic_cast<kite::LabelTTF*>(item->getChildByTag(kTagSortLabel)))
                    l->setString(message(hrules::kFirstOrderMessage + order, "").c_str());
        typedef void (SceneQuestSelect::*Sorter)();
        // The position in this table is also the offset of the order's message, the row in the
        // sort window and the number saved in the database. Moving an entry would give saved
        // choices another meaning.
        static const Sorter kSorters[hrules::kOrderCount] = {
            &SceneQuestSelect::_Sort_HelperListLoginTime, &SceneQuestSelect::_Sort_HelperListRegist,
            &SceneQuestSelect::_Sort_HelperListTrademark, &SceneQuestSelect::_Sort_HelperListLv,
            &SceneQuestSelect::_Sort_HelperListAtk,       &SceneQuestSelect::_Sort_HelperListHp,
            &SceneQuestSelect::_Sort_HelperListPoint};
        (this->*kSorters[order])();
    }
    // A row finds its record by position, so every change of order needs new rows.
    _Set_HelperList(helperList_);
}

// The number handed to hrules::sort in each of these seven methods equals the method's place in
// kSorters.
void SceneQuestSelect::_Sort_HelperListLoginTime() { hrules::sort(helperList_, 0); }
void SceneQuestSelect::_Sort_HelperListRegist() { hrules::sort(helperList_, 1); }
void SceneQuestSelect::_Sort_HelperListTrademark() { hrules::sort(helperList_, 2); }
void SceneQuestSelect::_Sort_HelperListLv() { hrules::sort(helperList_, 3); }
void SceneQuestSelect::_Sort_HelperListAtk() { hrules::sort(helperList_, 4); }
void SceneQuestSelect::_Sort_HelperListHp() { hrules::sort(helperList_, 5); }
void SceneQuestSelect::_Sort_HelperListPoint() { hrules::sort(helperList_, 6); }

// Both totals are worked out from the whole reply and not from helperList_, so they don't depend
// on the tab being shown.
int SceneQuestSelect::_Get_HelperFriendPoint() { return hrules::groupPoints(helperReply_, "fellow_users", friendCount_); }
int SceneQuestSelect::_Get_HelperMemberPoint() { return hrules::groupPoints(helperReply_, "guild_users", memberCount_); }

// ---------------------------------------------------------------- rows

kite::Node* SceneQuestSelect::getHelperRow(int index) const {
    // A row's tag is its index in the list, set in _Set_HelperCell. Gives null when there is no
    // view or no such row, so callers check the result.
    kite::Node* content = helperView_ ? helperView_->getContainer() : nullptr;
    return content ? content->getChildByTag(index) : nullptr;
}

void SceneQuestSelect::_Clear_HelperList() {
    if (kite::Node* content = helperView_ ? helperView_->getContainer() : nullptr) content->removeAllChildrenWithCleanup(true);
}

// Rebuilds all rows from the records, writes the friend count on the friends tab and scrolls to
// the top.
void SceneQuestSelect::_Set_HelperList(HelperList& list) {
    _Clear_HelperList();
    for (int i = 0; i < list.count; ++i) _Set_HelperCell(list.records[i], i);
    char count[16];
    std::snprintf(count, sizeof count, "%d", static_cast<int>(friendCount_));
    // The friends tab has two pictures, active and inactive, each with its own label, so both get
    // the count and stay right when the tab switches.
    for (int state = 0; state < 2; ++state)
        if (kite::Node* tab = getChildByTag(kTagSupporterTabs + 2 * hrules::kTabFriends + state))
            if (auto* l = dynamic_cast<kite::LabelTTF*>(tab->getChildByTag(0))) l->setString(count);
    if (helperView_) {
        // Content is placed by its lower edge, so the top shows when the offset is the window
        // height less the content height: content 600 high gives 240 - 600 = -360.
        helperView_->setContentOffset({0, 240 - helperView_->getContentSize().height});
        lastHelperOffset_ = helperView_->getContentOffset().y;
    }
}

// Makes one row and lets it slide in from the right. It needs the content size already set for the
// whole list, and a missing row picture leaves that position empty.
void SceneQuestSelect::_Set_HelperCell(const HelperCell& record, int index) {
    kite::Node* content = helperView_ ? helperView_->getContainer() : nullptr;
    kite::Sprite* row = content ? kite::Sprite::create("qstfr_bace1.png") : nullptr;
    if (!row) return;
    const kite::Size area = helperView_->getContentSize();
    const kite::Size size = row->getContentSize();
    // Rows are 66 apart, counted down from the top: with content 600 high, row 0 has its lower
    // edge at 534 and row 1 at 468. Half the row's size is added because the sprite is placed by
    // its centre.
    const kite::Vec2 final(area.width / 2 - 135 + size.width / 2, area.height - 66 * (index + 1) + size.height / 2);
    // Each row starts 50 further right than the one before and takes 0.02 seconds longer, so they
    // arrive one after another. Row 5 starts 250 further out and needs 0.3 seconds.
    row->setPosition({50.0f * index + area.width + size.width / 2, final.y});
    row->runAction(kite::MoveTo::create(0.2f + 0.02f * index, final));
    // The tag is the record's index; getHelperRow and both touch checks depend on it.
    content->addChild(row, 1, index);

    if (kite::Sprite* card = cardPicture(record.leaderCardId, 0, record.limitBreaks)) {
        card->setScale(0.65f);
        // Half the scaled width plus 7 puts the card's left edge at 7, whatever size the picture
        // has.
        card->setPosition({card->getContentSize().width * 0.65f / 2 + 7, 29});
        row->addChild(card, 1, kTagHelperCard);
    }
    if (kite::Sprite* lv = picture("qstfr_lvbg.png", {0, 0.5f}, {7, 3})) {
        // The max picture needs both a full level and no limit breaks left. A card at 60 of 60
        // with one limit break remaining still shows 60.
        if (record.restLimitBreaks > 0 || record.cardLevel < record.cardMaxLevel) {
            add(lv, text(std::to_string(record.cardLevel), 13, {50, 15}, kite::kTextAlignmentLeft, {0, 0.5f},
                         {20, lv->getContentSize().height / 2}));
        } else {
            add(lv, picture("qstfr_lvmax.png", {0.5f, 0.5f}, {17, lv->getContentSize().height / 2}));
        }
        row->addChild(lv, 2);
    }
    // Rank 0 means no emblem is drawn. Rank 3 loads cmm_emblem_ico_03.png.
    if (record.arenaRank != 0) {
        char emblem[32];
        std::snprintf(emblem, sizeof emblem, "cmm_emblem_ico_%02d.png", static_cast<int>(record.arenaRank));
        if (kite::Sprite* e = at(ResourceManager::loadSprite(RESOURCE_TYPE_SSP_IMAGE, emblem), {0.5f, 0.5f}, {63, 46}))
            row->addChild(e, 2);
    }
    add(row, text(record.userName, 12, {200, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {175, 46}), 2);
    add(row, text("Lv" + std::to_string(record.userLevel), 12, {50, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {258, 46}),
        2);
    // Stays 0 unless the member icon was really added, which tells the friend icon below whether
    // to make room.
    float memberHeight = 0;
    if (record.relation & HelperCell::kMember)
        if (kite::Sprite* m = picture("qstfr_ico_buin.png", {1, 0}, {size.width - 7, 22})) {
            memberHeight = m->getContentSize().height;
            row->addChild(m, 2);
        }
    // For someone who is both member and friend this icon goes under the other with a gap of 4: a
    // member icon 12 high moves it from 22 to 22 - 16 = 6.
    if (record.relation & HelperCell::kFriend)
        add(row, picture("qstfr_ico_fr.png", {1, 0}, {size.width - 7, 22 - (memberHeight > 0 ? 4 + memberHeight : 0)}), 2);
    if (record.points > 0) {
        float markWidth = 0;
        if (kite::Sprite* mark = picture("qstfr_ico_frpt.png", {0, 0}, {60, 20})) {
            markWidth = mark->getContentSize().width;
            row->addChild(mark, 2);
        }
        // The mark starts at 60, so 62 leaves a gap of 2 after it.
        const float x = markWidth + 62;
        if (kite::LabelAtlas* points = kite::LabelAtlas::create(std::to_string(record.points).c_str(), "fontfrt.png", 9, 13, '*')) {
            points->setAnchorPoint({0, 0});
            points->setPosition({x, 20});
            row->addChild(points, 2);
        }
        // Each digit is 9 wide in the number font, so the unit follows the last digit: with a mark
        // 20 wide and three digits it stands at 82 + 27 = 109.
        add(row, picture("qstfr_pt.png", {0, 0}, {x + 9.0f * hrules::pointDigits(record.points), 20}), 2);
    }
}

// ---------------------------------------------------------------- touches

void SceneQuestSelect::_Check_HelperCellTouch(HelperList& list, const kite::Vec2& point) {
    // Handles the press. Clearing the index first keeps an earlier press from counting when this
    // one hits no row.
    list.pressedIndex = -1;
    if (kHelperWindow.containsPoint(point) && helperView_) {
        const kite::Vec2 offset = helperView_->getContentOffset();
        // Rows live in the scrolled content, so the window's corner and the scroll offset are
        // taken off. With offset -360, a touch at y 320 becomes 320 - 90 + 360 = 590.
        const kite::Vec2 local(point.x - kHelperWindow.origin.x - offset.x, point.y - kHelperWindow.origin.y - offset.y);
        for (int i = 0; i < list.count; ++i) {
            kite::Node* row = getHelperRow(i);
            if (!row || !row->boundingBox().containsPoint(local)) continue;
            row->setScale(kPressedScale);
            list.pressedIndex = i;
            break;
        }
    }
    // A pressed row takes the touch, so the tabs are tried only when no row was hit.
    if (list.pressedIndex >= 0) return;
    for (int t = 0; t < 2; ++t) {
        kite::Node* inactive = getChildByTag(kTagSupporterTabs + 2 * t + 1);
        // Only a visible inactive picture reacts, so tapping the tab already shown does nothing,
        // and neither does a tab hidden by _Set_HelperTab(-1).
        if (!inactive || !inactive->isVisible() || !inactive->boundingBox().containsPoint(point)) continue;
        WidgetSound::playSE(kSeTab);
        _Set_HelperTab(t);
        return;
    }
}

void SceneQuestSelect::_Check_HelperCellClick(HelperList& list, const kite::Vec2& point) {
    if (kHelperWindow.containsPoint(point) && helperView_) {
        // Copied even when it is -1, so a release in the window after a press that hit no row also
        // clears the earlier selection.
        list.selectedIndex = list.pressedIndex;
        const int i = list.pressedIndex;
        // A list refilled since the press (a tab) may be shorter.
        kite::Node* row = i >= 0 && i < list.count ? getHelperRow(i) : nullptr;
        const kite::Vec2 offset = helperView_->getContentOffset();
        const kite::Vec2 local(point.x - kHelperWindow.origin.x - offset.x, point.y - kHelperWindow.origin.y - offset.y);
        // A touch that scrolled the list has moved_ set and must not open the details.
        if (row && !moved_) {
            // The row goes back to full size before the test, so a release near its edge is
            // measured against the whole row and not the shrunken one.
            row->setScale(1);
            if (row->boundingBox().containsPoint(local)) {
                WidgetSound::playSE(kSeTap);
                _Set_HelperPop(list);
            }
        }
    }
    // Restores every row, which also covers a release outside the window or after a scroll, where
    // the pressed row would otherwise stay small.
    for (int i = 0; i < list.count; ++i)
        if (kite::Node* row = getHelperRow(i)) row->setScale(1);
}

// ---------------------------------------------------------------- the sort window

void SceneQuestSelect::clickSort(kite::Ref* sender) {
    // One window at a time: clickSortOK finds it by this tag, and the lock is begun once for it.
    if (getChildByTag(kTagSortWindow)) return;
    if (dark_) dark_->start();
    SortWindow* window = SortWindow::create();
    if (!window) return;
    // rows only points into these strings, so they have to outlive the call to createUI.
    std::string texts[hrules::kOrderCount];
    const char* rows[hrules::kOrderCount];
    for (int i = 0; i < hrules::kOrderCount; ++i) {
        texts[i] = message(hrules::kFirstOrderMessage + i, "");
        rows[i] = texts[i].c_str();
    }
    window->createUI(this, menu_selector(SceneQuestSelect::clickSortOK), rows, hrules::kOrderCount);
    touchLock_->beginInteractionExclusiveControl(true, kTagSortWindow, this);
    addChild(window, kZSortWindow, kTagSortWindow);
    window->rootIn();
}

// Applies the choice and closes the window. Without a valid selection the order stays as it was,
// but the window, lock and dark layer are still ended.
void SceneQuestSelect::clickSortOK(kite::Ref* sender) {
    auto* window = dynamic_cast<SortWindow*>(getChildByTag(kTagSortWindow));
    if (!window) return;
    const int chosen = window->getSelectedID();
    if (chosen >= 0 && chosen < hrules::kOrderCount) {
        // Remembered so that the next tab change sorts the new group in the same way.
        sortOrder_ = chosen;
        _Sort_HelperList(chosen);
        // A failed save is only logged: the new order holds for now, and the next visit reads
        // whatever the database still has.
        if (!AppDatabase::DB_SaveData(std::to_string(chosen), "supporter", "sort"))
            Print_Msg(2, kSource, __LINE__, "the supporters' order %d could not be kept", chosen);
    }
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagSortWindow, true);
    if (dark_) dark_->end();
}

// ---------------------------------------------------------------- the details popup

void SceneQuestSelect::_Set_HelperPop(HelperList& list) {
    // selectedIndex can be -1 after a press that hit no row, so it is checked before the record is
    // used.
    if (list.selectedIndex < 0 || list.selectedIndex >= list.count) return;
    const HelperCell& c = list.records[list.selectedIndex];
    // From here the list, the scene's touches and the screen's buttons are held back while the
    // popup is up. _Callback_HelperPopClose undoes each of these.
    setHelperTouch(false);
    touchEnabled_ = false;
    showHelperButtons(false);
    touchLock_->beginInteractionExclusiveControl(true, kTagHelperPop, this);
    kite::Layer* pop = UtilFunc::makeWindow(kPopHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!pop) {
        // Reuses the close callback, so the touches, buttons and lock don't stay held with no
        // popup to release them.
        _Callback_HelperPopClose();
        return;
    }
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // Starts beyond the right edge and slides to the middle: on a screen 320 wide, from 461.5 to
    // 18.5.
    pop->setPosition({win.width + kPopHalfWidth, win.height / 2 - 170});
    pop->runAction(kite::MoveTo::create(kPopSlide, {win.width / 2 - kPopHalfWidth, win.height / 2 - 170}));
    if (dark_) dark_->start();

    add(pop, picture("qstfr_pop_title.png", {0.5f, 0.5f}, {141.5f, 335}));
    if (kite::Sprite* line = picture("cmm_decoline.png", {0.5f, 0.5f}, {141.5f, 306})) {
        line->setScale(1.2f);
        const int digits = static_cast<int>(std::to_string(c.userLevel).size());
        // The strip grows by 6 for each digit of the level, so level 45 gives 12 + 30 = 42.
        if (kite::Sprite* lv = picture("qstfr_pop_lvline.jpg", {0, 0}, {6.0f * digits + 30, 3})) {
            lv->setScale(0.7f);
            line->addChild(lv);
        }
        pop->addChild(line);
    }
    char head[320];
    std::snprintf(head, sizeof head, "Lv%d    %s  ", static_cast<int>(c.userLevel), c.userName);
    add(pop, text(head, 12, {220, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {141.5f, 314}), 2);
    // The leader card sits on its background, its leader mark at its upper right corner.
    kite::Vec2 cardAt(24, 297);
    // The card is centred on this background. If the picture is missing, the card uses the default
    // position set above.
    if (kite::Sprite* cardBg = kite::Sprite::create("qstfr_cardbg.png")) {
        const kite::Size bs = cardBg->getContentSize();
        cardBg->setPosition({bs.width / 2 + 24, 297 - bs.height / 2});
        cardAt = cardBg->getPosition();
        pop->addChild(cardBg);
    }
    if (kite::Sprite* card = cardPicture(c.leaderCardId, 3, c.limitBreaks)) {
        card->setScale(0.55f);
        card->setPosition(cardAt);
        const kite::Size cs = card->getContentSize();
        // The mark is a child of the card, so it shrinks with it, and its position is counted in
        // the card's unscaled size.
        if (kite::Sprite* mark = picture("cmm_leader_card_s.png", {1, 1}, {cs.width + 6, cs.height + 6})) card->addChild(mark);
        pop->addChild(card, 2);
    }

    // The status box.
    const bool sub = c.cardSubName[0] != 0;
    if (kite::Sprite* box = picture(sub ? "qstfr_pop_statusbox2.png" : "qstfr_pop_statusbox.png", {0.5f, 0.5f}, {185, 246})) {
        // A sub name takes a second line and a different box, so the parts above move up and those
        // below move down: rarity from 89.5 to 93.5, level from 55 to 50, attack from 37 to 34.
        const float up = sub ? 4 : 0, lvDown = sub ? 5 : 0, numbersDown = sub ? 3 : 0;
        if (kite::LabelBMFont* rarity = kite::LabelBMFont::create(UtilFunc::getCardRarityName(c.rarity), "fontRarity.fnt")) {
            rarity->setPosition({42, 89.5f + up});
            box->addChild(rarity);
        }
        // An element without an icon gives null and is left out.
        if (const char* icon = hrules::elementIcon(c.element)) add(box, picture(icon, {0.5f, 0.5f}, {14, 87 + up}));
        if (c.rarity > 2) UtilFunc::addLimitBreakForStatus(box, c.limitBreaks, c.restLimitBreaks, c.maxLimitBreaks, sub);
        if (FairyNameLabel* name = FairyNameLabel::create()) {
            name->setCardInfo(c.cardName, c.cardSubName, FairyNameLabel::kTwoLinesLeft, sub ? 11 : 12, 1, 0);
            name->setPosition({27, 75});
            box->addChild(name);
        }
        char level[32];
        std::snprintf(level, sizeof level, "%d/%d", static_cast<int>(c.cardLevel), static_cast<int>(c.cardMaxLevel));
        add(box, text(level, 11, {80, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {89, 55 - lvDown}));
        add(box, text(std::to_string(c.hp), 12, {80, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {98, 15 - numbersDown}));
        add(box, text(std::to_string(c.attack), 12, {80, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {98, 37 - numbersDown}));
        pop->addChild(box, 1);
    }

    // The skills: leader, unique, free.
    if (kite::Sprite* skills = picture("cmm_skilbg.png", {0.5f, 0.5f}, {141.5f, 122})) {
        struct Skill {
            const char* name;
            const char* description;
            float y;
        };
        const Skill rows[] = {{c.leaderSkillName, c.leaderSkillDescription, 125},
                              {c.uniqueSkillName, c.uniqueSkillDescription, 80},
                              {c.freeSkillName, c.freeSkillDescription, 34}};
        const std::string none = message(1058, "無");
        for (const Skill& s : rows) {
            // A missing skill still shows the word for none, so the three lines keep their places;
            // its description is drawn as it comes.
            add(skills, text(*s.name ? s.name : none, 12, {170, 15}, kite::kTextAlignmentLeft, {0, 0.5f}, {68, s.y}));
            add(skills, text(s.description, 12, {250, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f}, {138, s.y - 18}));
        }
        // A level makes sense only next to a named skill, so it is left off when the line shows
        // none.
        if (c.freeSkillName[0])
            add(skills, text("Lv" + std::to_string(c.freeSkillLevel), 12, {24, 15}, kite::kTextAlignmentLeft, {0.5f, 0.5f},
                             {230, 33}));
        pop->addChild(skills, 1);
    }

    MenuEx* menu = MenuEx::create();
    if (menu) {
        if (MenuItemImageEx* ok = MenuItemImageEx::create("qstfr_pop_button1.png", "qstfr_pop_button1.png", this,
                                                           menu_selector(SceneQuestSelect::_Click_HelperPopOK))) {
            UtilFunc::setButtonSetting(ok);
            ok->setPosition({80, 30});
            menu->addChild(ok);
        }
        if (MenuItemImageEx* close = MenuItemImageEx::create("cmm_cancelbtn.png", "cmm_cancelbtn.png", this,
                                                              menu_selector(SceneQuestSelect::_Click_HelperPopClose))) {
            UtilFunc::setButtonSetting(close);
            close->setPosition({201, 30});
            menu->addChild(close);
        }
        menu->setPosition({0, 0});
        // Tagged so that both click handlers can find the menu and switch it off while the popup
        // slides away.
        pop->addChild(menu, 5, kTagPopMenu);
    }
    WidgetSound::playSE(kSePopup);
    addChild(pop, kZQueue, kTagHelperPop);
}

// Slides the popup out first; the final check opens only from the callback at the end of the
// movement.
void SceneQuestSelect::_Click_HelperPopOK(kite::Ref* sender) {
    kite::Node* pop = getChildByTag(kTagHelperPop);
    if (!pop) return;
    // The popup remains for another 0.15 seconds, and a second tap in that time would start
    // another slide and run the end callback twice.
    if (kite::Node* menu = pop->getChildByTag(kTagPopMenu)) static_cast<kite::Layer*>(menu)->setTouchEnabled(false);
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    pop->runAction(kite::Sequence::create(kite::MoveTo::create(kPopSlide, {win.width, win.height / 2 - 170}),
                                          kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::_Callback_HelperPopOKEnd)),
                                          nullptr));
}

// Same slide as for OK, but it ends in the callback that gives the list back to the player.
void SceneQuestSelect::_Click_HelperPopClose(kite::Ref* sender) {
    kite::Node* pop = getChildByTag(kTagHelperPop);
    if (!pop) return;
    WidgetSound::playSE(kSeCancel);
    if (kite::Node* menu = pop->getChildByTag(kTagPopMenu)) static_cast<kite::Layer*>(menu)->setTouchEnabled(false);
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    pop->runAction(kite::Sequence::create(kite::MoveTo::create(kPopSlide, {win.width, win.height / 2 - 170}),
                                          kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::_Callback_HelperPopClose)),
                                          nullptr));
}

// Unlike closing, this leaves the list's scrolling, the scene's touches and the buttons off,
// because the final check comes up next. The popup's lock ends before that call.
void SceneQuestSelect::_Callback_HelperPopOKEnd() {
    if (dark_) dark_->end();
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagHelperPop, true);
    _Display_FinalCheck(areaList_, helperList_);
}

// Returns to the list after a cancel, and also when _Set_HelperPop couldn't make its window; there
// is then no popup to remove.
void SceneQuestSelect::_Callback_HelperPopClose() {
    if (dark_) dark_->end();
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagHelperPop, true);
    setHelperTouch(true);
    touchEnabled_ = true;
    showHelperButtons(true);
}

// ---------------------------------------------------------------- back to the stages

void SceneQuestSelect::_Click_HelperBack(kite::Ref* sender) {
    if (getChildByTag(kTagFade)) return;  // already going back
    // The buttons aren't just hidden: _Display_HelperButton makes new ones on the next visit.
    removeChildByTag(kTagHelperButtons, true);
    if (header_) {
        header_->Set_BackButton(this, menu_selector(SceneQuestSelect::clickBack));
        // Off during the fade, so that a tap can't reach clickBack while the supporter screen is
        // still being taken down.
        header_->Back_ButtonEnabled(false);
        header_->Set_Title(0);
    }
    touchEnabled_ = false;
    kite::LayerColor* black = kite::LayerColor::create({0, 0, 0, 0});
    // Without the black layer the screens change at once, with no fade to wait for.
    if (!black) {
        _Callback_HelperBack();
        return;
    }
    // The tag is also what the check at the top of this method looks for, so it blocks a second
    // back while the fade runs.
    addChild(black, kZCover, kTagFade);
    // The steps run in order: the screen turns black, the parts are swapped while nothing can be
    // seen, and then _Map_FadeEnd follows.
    black->runAction(kite::Sequence::create(kite::FadeIn::create(kBackFade),
                                            kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::_Callback_HelperBack)),
                                            kite::CallFuncND::create(this, callfuncND_selector(SceneQuestSelect::_Map_FadeEnd), this),
                                            nullptr));
}

// Reverses _Select_Helper: shows the map and stage list parts, hides the supporter parts and
// requests the stage list again.
void SceneQuestSelect::_Callback_HelperBack() {
    if (mapView_) mapView_->setVisible(true);
    if (mapBackground_) mapBackground_->setVisible(true);
    if (mapOverlay_) mapOverlay_->setVisible(true);
    if (listView_) listView_->setVisible(true);
    if (helperView_) helperView_->setVisible(false);
    if (helperBar_) helperBar_->setVisible(false);
    setListFrame(true);
    // Stops at the tab underlay. The tab pictures are hidden by _Set_HelperTab(-1) and the
    // empty-list label by its own line after it.
    for (int tag = kTagSupporterBg; tag <= kTagSupporterTabUnder; ++tag)
        if (kite::Node* n = getChildByTag(tag)) n->setVisible(false);
    _Set_HelperTab(-1);
    if (kite::Node* label = getChildByTag(kTagSupporterLabel)) label->setVisible(false);
    // The kind of list, the area's id and the cleared selection are set before the request, so the
    // stage list starts with nothing chosen.
    listKind_ = QuestSelectRules::kStageList;
    pathId_ = areaList_.id;
    selectedId_ = -1;
    _Get_HttpAreaList();
}

/*
 * Builds a card's detail panel in two stages: createUI lays out the fixed parts from the layout
 * file, and updateInfo fills in one card and queues its picture. updateFunc then polls the
 * downloader and moves loadState_ on: 1 waits for the picture, 2 is idle, 3 waits for a voice, 4
 * has it. The menus are off while a picture or a voice is awaited. Nodes are found by tag, so a
 * part is replaced by removing the old child under its tag first. moveIn and moveOut slide the
 * root, not the panel itself.
 */
#include "Widgets/CardDetail.h"

#include <cstdio>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UserDeckSub.h"
#include "Common/UtilFunc.h"
#include "Common/VoiceCardInfo.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/WidgetSound.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Classes/Common/CardDetail");

constexpr int kDownloaderMode = 4;
constexpr int kPictureSizeType = 2;
const kite::Color3B kWhite{255, 255, 255};
const kite::Color3B kBlack{0, 0, 0};
const kite::Color3B kPink{255, 102, 153};

// The rows the panel reads.
enum Row {
    // Each value is an index into the layout's Data, so it has to match the order of the rows in
    // the layout file.
    kRowPlace2 = 0,
    kRowPlace3 = 1,
    kRowSkills = 5,
    kRowRarity = 11,
    kRowLimit = 12,
    kRowZoom = 13,
    kRowVoice = 14,
    kRowMenuZ = 15,
    kRowReinforce = 16,
    kRowDescription = 17,
    kRowPicture = 18,
    kRowExpFull = 19,
    kRowExpBar = 20,
    kRowElement1 = 21,
    kRowElement2 = 22,
    kRowElement0 = 23,
    kRow24 = 24,
    kRowStatus = 25,
    kRowClose = 27,
};

struct LabelInfo {
    int row;           // the parent row
    float x;           // from the left; negative: from the row's width
    float yFromTop;    // y = h - yFromTop
    int align;         // 0 left, 1 centre, 2 right
    float size;
    kite::Color3B colour;
    kite::Size box;    // (0, 0): none
    int tag;
};

// Description and skills (indexes 0 to 7), then the status labels.
const LabelInfo kLabels[] = {
    {kRowDescription, 10, 59, 0, 11, kBlack, {243, 54}, 93},
    {kRowSkills, 70, 22, 0, 12, kWhite, {0, 0}, 94},
    {kRowSkills, 12, 41, 0, 12, kWhite, {0, 0}, 95},
    {kRowSkills, 70, 67, 0, 12, kWhite, {0, 0}, 96},
    {kRowSkills, 12, 86, 0, 12, kWhite, {0, 0}, 97},
    {kRowSkills, 70, 113, 0, 12, kWhite, {0, 0}, 98},
    {kRowSkills, -15, 114, 1, 12, kWhite, {0, 0}, 99},
    {kRowSkills, 12, 132, 0, 12, kWhite, {0, 0}, 100},
    {kRowStatus, 20, 60, 0, 11, kWhite, {0, 0}, 87},
    {kRowStatus, 124, 60, 0, 11, kPink, {0, 0}, 88},
    {kRowStatus, 128, 50, 0, 11, kWhite, {0, 0}, 89},
    {kRowStatus, 34, 87, 0, 12, kWhite, {0, 0}, 90},
    {kRowStatus, 34, 107, 0, 12, kWhite, {0, 0}, 91},
    {kRowStatus, 34, 128, 0, 12, kWhite, {0, 0}, 92},
};
// Labels from this index on are made again for each card, because two of them sit at a height that
// depends on the sub-name. A label added to the first group moves this number.
constexpr int kFirstStatusLabel = 8;

// The format must take exactly one int; 32 bytes are ample for the short formats used here.
std::string number(const char* format, int v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Finds the label's row in the table, then the label under that row's node. A missing row or label
// gives null, and setText then does nothing.
kite::LabelTTF* labelOf(kite::Node* content, int tag) {
    for (const LabelInfo& l : kLabels) {
        if (l.tag != tag) continue;
        kite::Node* parent = content ? content->getChildByTag(CardDetail::kRowTagBase + l.row) : nullptr;
        return parent ? dynamic_cast<kite::LabelTTF*>(parent->getChildByTag(tag)) : nullptr;
    }
    return nullptr;
}

void setText(kite::Node* content, int tag, const std::string& text) {
    if (kite::LabelTTF* l = labelOf(content, tag)) l->setString(text.c_str());
}

}  // namespace

// ---- rules ------------------------------------------------------------------------------

CardDetail::Kind CardDetail::kindOf(int kind) {
    // The values are the voice button, the reinforce button, the frame's height and the content
    // layer's y. A kind not listed gets a panel with neither button.
    switch (kind) {
        case kCloseVoiceReinforce: return {true, true, 399, 0};
        case kCloseVoice: return {true, false, 370, -15};
        default: return {false, false, 370, -15};
    }
}

CardDetail::LimitBreaks CardDetail::limitBreaksOf(const FairyCardInfo& card, bool subName) {
    LimitBreaks lb;
    // Cards below rarity 3, or with no limit break to gain, show no counts and no marks.
    lb.shown = card.rarity >= 3 && card.maxLimitBreakCount >= 1;
    if (!lb.shown) return lb;
    // With a maximum of 4, a count of 4 is complete and shows one picture, while a count of 2
    // shows two plus marks.
    lb.complete = card.limitBreakCount >= card.maxLimitBreakCount;
    if (lb.complete) {
        lb.at = subName ? kite::Vec2(219.5f, 430) : kite::Vec2(215, 421.5f);
    } else {
        lb.at = subName ? kite::Vec2(209, 428) : kite::Vec2(204.5f, 419.5f);
        // A negative count is treated as no marks.
        lb.plusMarks = card.limitBreakCount > 0 ? card.limitBreakCount : 0;
    }
    return lb;
}

// ---- creation ----------------------------------------------------------------------------

CardDetail* CardDetail::create() {
    auto* p = new CardDetail();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    return static_cast<CardDetail*>(p->autorelease());
}

CardDetail::~CardDetail() {
    // No call into a freed panel: the sound player's callback goes with it.
    if (AppSoundPlayer::voiceCallFinishTarget() == this) AppSoundPlayer::clearVoiceCallFinish(this);
    // A saved volume of 0 or more means a voice has lowered the music and has not given it back
    // yet; -1 means there is nothing to restore.
    if (savedVolume_ >= 0) AppSoundPlayer::setBGMVolume(savedVolume_);
    if (downloader_) {
        downloader_->release();
        removeChild(downloader_, true);
        delete downloader_;
    }
    delete layout_;
}

// Null until createUI has built the root, which is why the callers test it.
kite::Node* CardDetail::getContent() const {
    kite::Node* root = getChildByTag(kTagRoot);
    return root ? root->getChildByTag(kTagContent) : nullptr;
}

kite::Menu* CardDetail::getButtonMenu() const {
    kite::Node* c = getContent();
    return c ? dynamic_cast<kite::Menu*>(c->getChildByTag(kTagButtonMenu)) : nullptr;
}

kite::Menu* CardDetail::getZoomMenu() const {
    kite::Node* c = getContent();
    return c ? dynamic_cast<kite::Menu*>(c->getChildByTag(kTagZoomMenu)) : nullptr;
}

kite::Vec2 CardDetail::rowPos(int row) const { return layout_ ? layout_->Get_Position(row) : kite::Vec2(); }
int CardDetail::rowZ(int row) const { return layout_ ? layout_->Get_ZOrder(row) : 0; }
// The row is checked against the number of rows loaded, so a short or missing layout gives 0
// instead of a read past its end.
float CardDetail::rowH(int row) const { return layout_ && row < layout_->NumData ? layout_->Data[row].h : 0; }
float CardDetail::rowW(int row) const { return layout_ && row < layout_->NumData ? layout_->Data[row].w : 0; }
const char* CardDetail::rowFile(int row) const {
    // An empty name instead of null lets button test the first character directly.
    return layout_ && row < layout_->NumData ? layout_->Data[row].Filename : "";
}

void CardDetail::addAtRow(kite::Node* node, int row, int tag, const kite::Vec2& shift) {
    kite::Node* content = getContent();
    if (!content) return;
    // The old child goes even when the new node is null, so a picture that fails to load does not
    // leave the former card's on show.
    content->removeChildByTag(tag, true);
    if (!node) return;
    node->setPosition(rowPos(row) + shift);
    content->addChild(node, rowZ(row), tag);
}

kite::MenuItem* CardDetail::button(int row, int tag, kite::Ref* target, kite::SEL_MenuHandler selector) {
    const char* file = rowFile(row);
    if (!file[0]) return nullptr;
    // One picture serves all three states of the button.
    MenuItemImageEx* item = MenuItemImageEx::create(file, file, file, target, selector);
    if (!item) return nullptr;
    UtilFunc::setButtonSetting(item);
    item->setTag(tag);
    return item;
}

void CardDetail::createUI(int kind) { createUI(kind, nullptr, nullptr); }

void CardDetail::createUI(int kind, kite::Ref* target, kite::SEL_MenuHandler selector) {
    // 1-2. Root and frame.
    kind_ = kind;
    const Kind k = kindOf(kind);
    // A second createUI starts from nothing: the old root goes with its labels, menus and
    // pictures.
    removeChildByTag(kTagRoot, true);
    kite::LayerColor* root = kite::LayerColor::create(kite::Color4B(128, 128, 128, 0), 320, 480);
    if (!root) return;
    if (kite::Layer* frame = UtilFunc::makeWindow(k.frameHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        // A height of 399 puts the frame at (480 - 399 + 27) / 2 - 5 = 49, and a height of 370
        // puts it at 63.5.
        frame->setPosition(kite::Vec2(18.5f, (480 - k.frameHeight + 27) / 2.0f - 5));
        root->addChild(frame, 0, kTagFrame);
    }
    // 3. Content and the layout, rows retagged.
    kite::Layer* content = kite::Layer::create();
    if (!content) return;
    content->setPosition(kite::Vec2(0, k.contentY));
    root->addChild(content, 1, kTagContent);
    delete layout_;
    layout_ = new OrderTable();
    if (!layout_->Load_IniFile(kLayout)) Print_Msg(2, kSource, __LINE__, "no card detail layout %s", kLayout);
    // Has to come before the rows are displayed, because makeLabels and labelOf look up their
    // parents by these tags.
    for (int r = 0; r < kRetaggedRows && r < layout_->NumData; ++r) layout_->Data[r].Tag = kRowTagBase + r;
    OrderTableDisplay::Display_ByType(*layout_, content, 1);
    // 4. Hidden at the origin until its owner shows it.
    addChild(root, 0, kTagRoot);
    setVisible(false);
    setPosition(kite::Vec2(0, 0));

    // 5. Labels and buttons.
    makeLabels(false);
    // The status background may not exist before the first card. Its labels are then passed over
    // without a message, and updateInfo makes them.
    makeLabels(true);
    kite::MenuItem* close = nullptr;
    // The caller's handler is used only when both halves are given; otherwise the button slides
    // the panel out.
    if (target && selector) {
        close = button(kRowClose, kTagClose, target, selector);
    } else {
        close = button(kRowClose, kTagClose, this, menu_selector(CardDetail::closeTapped));
    }
    // Subtracting contentY cancels the content layer's own shift: for a height of 370 this is 55 +
    // 15 - 5 = 65 inside the layer, which is 50 on the screen.
    if (close) close->setPosition(kite::Vec2(160, (480 - k.frameHeight) / 2.0f - k.contentY - 5));
    kite::Menu* menu = kite::Menu::create();
    if (menu) {
        menu->setPosition(kite::Vec2(0, 0));
        if (close) menu->addChild(close, 0, kTagClose);
        if (k.voice) {
            if (kite::MenuItem* voice = button(kRowVoice, kTagVoice, this, menu_selector(CardDetail::loadVoice))) {
                voice->setPosition(rowPos(kRowVoice));
                // Stays hidden until updateInfo gets a card that has a voice.
                voice->setVisible(false);
                voice->setEnabled(false);
                menu->addChild(voice, 0, kTagVoice);
            }
        }
        if (k.reinforce) {
            if (kite::MenuItem* r = button(kRowReinforce, kTagReinforce, this, menu_selector(CardDetail::toReinforce))) {
                r->setPosition(kite::Vec2(160, rowPos(kRowReinforce).y));
                menu->addChild(r, 0, kTagReinforce);
            }
        }
        // Off until updateFunc has dealt with the first picture.
        menu->setEnabled(false);
        menu->setTouchEnabled(false);
        content->addChild(menu, rowZ(kRowMenuZ), kTagButtonMenu);
    }
    if (kite::MenuItem* zoom = button(kRowZoom, kTagZoom, this, menu_selector(CardDetail::zoomInCardImage))) {
        zoom->setPosition(rowPos(kRowZoom));
        // The zoom button has a menu of its own, so it can be hidden while the others stay on
        // show.
        if (kite::Menu* zm = kite::Menu::create(zoom, nullptr)) {
            zm->setPosition(kite::Vec2(0, 0));
            zm->setEnabled(false);
            zm->setVisible(false);
            content->addChild(zm, rowZ(kRowZoom), kTagZoomMenu);
        }
    }
    schedule(schedule_selector(CardDetail::updateFunc));
}

void CardDetail::makeLabels(bool status) {
    kite::Node* content = getContent();
    if (!content) return;
    const int from = status ? kFirstStatusLabel : 0;
    const int to = status ? static_cast<int>(sizeof kLabels / sizeof kLabels[0]) : kFirstStatusLabel;
    for (int i = from; i < to; ++i) {
        const LabelInfo& l = kLabels[i];
        kite::Node* parent = content->getChildByTag(kRowTagBase + l.row);
        if (!parent) {
            if (!status) Print_Msg(2, kSource, __LINE__, "labelInfos[ %d ].parent is NULL", i);
            continue;
        }
        // Lets the method run again for a new card without doubling the labels.
        parent->removeChildByTag(l.tag, true);
        // A label with a box wraps its text and fills the box from the top left; the others are as
        // large as their text.
        kite::LabelTTF* label = l.box.width > 0
                                    ? kite::LabelTTF::create("", "Arial", l.size, l.box, kite::kTextAlignmentLeft,
                                                             kite::kVerticalTextAlignmentTop)
                                    : kite::LabelTTF::create("", "Arial", l.size);
        if (!label) continue;
        const float h = rowH(l.row), w = rowW(l.row);
        float y = h - l.yFromTop;
        // Without a sub-name the cost and attack sit one point lower.
        if (status && !subName_ && (l.tag == 90 || l.tag == 91)) y -= 1;
        // Alignment 0, 1 or 2 becomes an anchor of 0, 0.5 or 1, so x is the text's left edge,
        // centre or right edge, and y its bottom.
        label->setAnchorPoint(kite::Vec2(l.align * 0.5f, 0));
        // In a row 240 wide, x = -15 lands at 225.
        label->setPosition(kite::Vec2(l.x < 0 ? w + l.x : l.x, y));
        label->setColor(l.colour);
        parent->addChild(label, 1, l.tag);
    }
}

// ---- showing a card ------------------------------------------------------------------------

void CardDetail::updateInfo(const UserDeckSub& slot, int place) {
    const FairyCardInfo* card = UtilFunc::getFairyParam(slot.userFairyId);
    // An id without a card leaves the panel as it was.
    if (card) updateInfo(*card, place);
}

void CardDetail::updateInfo(const FairyCardInfo& card, int place) {
    kite::Node* content = getContent();
    if (!content) return;
    // 1-2. The card, the status background and its labels and name.
    userCardId_ = card.userFairyId;
    voiceable_ = card.voiceable;
    // Must be set before makeLabels and the placements below, which all depend on it.
    subName_ = UtilFunc::isSubNameFairyCard(card);
    addAtRow(OrderTableDisplay::createSprite(subName_ ? "ssi_cl_stsbg2.png" : "ssi_cl_stsbg.png"), kRowStatus,
             kTagStatusBg);
    // Comes after the new background and before the first setText, so that the texts go into the
    // new labels.
    makeLabels(true);
    if (kite::Node* bg = content->getChildByTag(kTagStatusBg)) {
        FairyNameLabel* name = FairyNameLabel::create(card, subName_ ? 2 : 1, 12, 1, 0);
        if (name) {
            name->setPosition(kite::Vec2(28, rowH(kRowStatus) - (subName_ ? 30 : 36)));
            bg->addChild(name, 1, kTagName);
        }
    }
    // 3. Level.
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d", card.level, card.maxLevel);
    setText(content, 87, text);
    // 4. Limit breaks.
    const LimitBreaks lb = limitBreaksOf(card, subName_);
    content->removeChildByTag(kTagLimitMarks, true);
    content->removeChildByTag(kTagLimitPicture, true);
    kite::LabelTTF* count = labelOf(content, 88);
    kite::LabelTTF* max = labelOf(content, 89);
    if (lb.shown) {
        if (count) {
            count->setVisible(true);
            count->setString(number("%d", card.limitBreakCount).c_str());
        }
        if (max) {
            max->setVisible(true);
            max->setString(number("/%d", card.maxLimitBreakCount).c_str());
            // The maximum follows directly on the count, so the count's text must be set before
            // its width is read: at x = 124 with a width of 14, the maximum starts at 138.
            if (count) max->setPositionX(count->getPositionX() + count->getContentSize().width);
        }
        kite::Node* marks = nullptr;
        if (lb.complete) {
            marks = OrderTableDisplay::createSprite("cmm_limit_max.png");
        } else {
            // An incomplete card gets a container node even with no marks; mark i sits i steps to
            // the right of its start.
            marks = kite::Node::create();
            for (int i = 0; marks && i < lb.plusMarks; ++i) {
                if (kite::Sprite* plus = OrderTableDisplay::createSprite("cmm_limit_plus.png")) {
                    plus->setPosition(kite::Vec2(lb.plusStep * i, 0));
                    marks->addChild(plus, 0, i);
                }
            }
        }
        if (marks) {
            marks->setPosition(lb.at);
            content->addChild(marks, 199 - layout_->Data[kRowPicture].Prio, kTagLimitMarks);
        }
        addAtRow(OrderTableDisplay::createSprite(rowFile(kRowLimit)), kRowLimit, kTagLimitPicture,
                 kite::Vec2(0, subName_ ? 0 : 4.5f));
    } else {
        // Hides both labels, since a card without limit breaks has no numbers to show there.
        if (count) count->setVisible(false);
        if (max) max->setVisible(false);
    }
    // 5. Values, description, skills.
    setText(content, 92, number("%d", card.hp));
    setText(content, 91, number("%d", card.attack));
    setText(content, 90, number("%d", card.cost));
    setText(content, 93, UtilFunc::Get_FairyDescription(card));
    setText(content, 94, UtilFunc::Get_FairySkillName(card, UtilFunc::SKILL_TYPE_LEADER, false));
    setText(content, 95, UtilFunc::Get_FairySkillDesc(card, UtilFunc::SKILL_TYPE_LEADER));
    setText(content, 96, UtilFunc::Get_FairySkillName(card, UtilFunc::SKILL_TYPE_UNIQUE, false));
    setText(content, 97, UtilFunc::Get_FairySkillDesc(card, UtilFunc::SKILL_TYPE_UNIQUE));
    if (card.hasFreeSkill) {
        setText(content, 98, UtilFunc::Get_FairySkillName(card, UtilFunc::SKILL_TYPE_FREE, true));
        setText(content, 99, number("%d", card.freeSkillLevel));
        setText(content, 100, UtilFunc::Get_FairySkillDesc(card, UtilFunc::SKILL_TYPE_FREE));
    } else {
        setText(content, 98, UtilFunc::Get_FairySkillName(card, UtilFunc::SKILL_TYPE_FREE, false));
        // The skill labels are kept from card to card, so the former card's level and text have to
        // be blanked.
        setText(content, 99, "");
        setText(content, 100, "");
    }
    // 6. Place mark.
    content->removeChildByTag(kTagPlaceMark, true);
    // Only places 2 and 3 have a picture; any other value leaves the card without a mark.
    if (place == 2 || place == 3) {
        const int row = place == 2 ? kRowPlace2 : kRowPlace3;
        addAtRow(OrderTableDisplay::createSprite(rowFile(row)), row, kTagPlaceMark);
    }
    // 7. Rarity.
    content->removeChildByTag(kTagRarity, true);
    // The name is looked up only inside this range; outside it the card shows no rarity and a
    // message is printed.
    if (card.rarity >= 1 && card.rarity <= 10) {
        const char* name = UtilFunc::getCardRarityName(card.rarity);
        kite::Node* rarity = kite::LabelBMFont::create(name, "fontRarity.fnt");
        // Without the bitmap font the name still shows, in the plain font.
        if (!rarity) rarity = kite::LabelTTF::create(name, "Arial", 12);
        if (rarity) {
            rarity->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
            addAtRow(rarity, kRowRarity, kTagRarity, kite::Vec2(0, subName_ ? 0 : -8.5f));
        }
    } else {
        Print_Msg(3, kSource, __LINE__, "Card rarity is wrong. rarity = %d", card.rarity);
    }
    // 8. Element.
    content->removeChildByTag(kTagElement, true);
    if (card.element >= 0 && card.element <= 2) {
        // The layout's rows start with element 1, so element 0 maps to row 23, 1 to row 21 and 2
        // to row 22.
        const int rows[3] = {kRowElement0, kRowElement1, kRowElement2};
        const int row = rows[card.element];
        addAtRow(OrderTableDisplay::createSprite(rowFile(row)), row, kTagElement,
                 kite::Vec2(0, subName_ ? 0 : -5.5f));
    }
    // 9. Row 24.
    addAtRow(OrderTableDisplay::createSprite(rowFile(kRow24)), kRow24, kTagRow24, kite::Vec2(0, subName_ ? 0 : 4.5f));
    // 10. EXP bar and full mark.
    content->removeChildByTag(kTagExpBar, true);
    content->removeChildByTag(kTagExpFull, true);
    const kite::Vec2 expShift(0, subName_ ? 0 : 3.5f);
    if (kite::Sprite* barPicture = OrderTableDisplay::createSprite(rowFile(kRowExpBar))) {
        if (kite::ProgressTimer* bar = kite::ProgressTimer::create(barPicture)) {
            bar->setType(kite::kProgressTimerTypeBar);
            // The midpoint at the left and a change rate in x alone make the bar grow to the
            // right: 40 percent shows its left 40 percent.
            bar->setMidpoint(kite::Vec2(0, 0));
            bar->setBarChangeRate(kite::Vec2(1, 0));
            bar->setPercentage(static_cast<float>(card.percentExp));
            addAtRow(bar, kRowExpBar, kTagExpBar, expShift);
        }
    }
    if (isExpFull(card)) addAtRow(OrderTableDisplay::createSprite(rowFile(kRowExpFull)), kRowExpFull, kTagExpFull, expShift);

    // 11. The picture: the old one goes, the new one is queued.
    content->removeChildByTag(kTagPicture, true);
    pictureShown_ = false;
    // The limit break count is part of the choice, so the same card can need another picture after
    // a limit break.
    pictureFile_ = UtilFunc::getMasterFairyFilename(card.fairyId, kPictureSizeType, card.limitBreakCount);
    queue(RESOURCE_TYPE_CARD, pictureFile_);
    // Tells updateFunc to place the picture once the downloader has ended.
    loadState_ = 1;
    if (kite::Menu* zm = getZoomMenu()) zm->setVisible(false);

    // 12. The voice button.
    voiceReady_ = false;
    hasVoice_ = false;
    voiceFile_.clear();
    kite::Menu* menu = getButtonMenu();
    kite::MenuItem* voice = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(kTagVoice)) : nullptr;
    // Both the panel's kind and the card must allow a voice.
    if (voice && kindOf(kind_).voice && card.voiceable) {
        voice->setVisible(true);
        voice->setEnabled(true);
        if (auto* v = dynamic_cast<MenuItemImageEx*>(voice)) v->m_SE = 0;
        AppDatabase::DB_Open();
        const VoiceCardInfo voices = AppDatabase::Get_VoiceCardInfo(card.fairyId);
        AppDatabase::DB_Close();
        hasVoice_ = voices.hasVoice != 0;
        if (hasVoice_) {
            // The name is copied into voiceFile_ after the check below, because loading and
            // playing happen later.
            const char* file = UtilFunc::Get_FairyVoiceDesc(card, voices);
            // A name from the master database is a file name or nothing.
            if (zephraBase::IO::PlainFileName::isPlain(file)) {
                voiceFile_ = file;
            } else {
                hasVoice_ = false;
                Print_Msg(2, kSource, __LINE__, "voice name refused: %s", ResourceManager::printable(file).c_str());
            }
        }
        // A voiceable card without a usable file still shows the button, but it cannot be pressed.
        if (!hasVoice_) voice->setEnabled(false);
    } else if (voice) {
        // Removed and not just hidden; createUI is what makes the button again.
        menu->removeChild(voice, true);
    }
}

void CardDetail::queue(int type, const std::string& name) {
    if (!downloader_) {
        downloader_ = new ResourcesDownloadLayer();
        downloader_->create(kDownloaderMode);
        // A new downloader opened for a voice asks for the known card picture as well, ahead of
        // the voice.
        if (type != RESOURCE_TYPE_CARD && !pictureFile_.empty())
            downloader_->Add_QueueRequest(RESOURCE_TYPE_CARD, pictureFile_.c_str());
        downloader_->Add_QueueRequest(type, name.c_str());
        downloader_->start();
        downloader_->setPosition(kite::Vec2(0, 0));
        addChild(downloader_, kDownloaderZ, kTagDownloader);
        return;
    }
    // A downloader that exists takes the request into its queue and is not started again, so a
    // finished one must be cleared before queue is called.
    downloader_->Add_QueueRequest(type, name.c_str());
}

// More than a question: when the downloader is done or cancelled, this also removes and deletes
// it, so that the next queue starts a new one. A cancelled download counts as ended, and
// updateFunc then finds out whether the file is there.
bool CardDetail::isLoading() {
    if (!downloader_) return false;
    const int s = downloader_->checkEnd();
    if (s != DownloadQueueState_Done && s != DownloadQueueState_Cancelled) return true;
    downloader_->release();
    removeChild(downloader_, true);
    delete downloader_;
    downloader_ = nullptr;
    return false;
}

void CardDetail::menusTouch(bool on) {
    for (kite::Menu* m : {getButtonMenu(), getZoomMenu()}) {
        if (!m) continue;
        m->setTouchEnabled(on);
        m->setEnabled(on);
    }
}

void CardDetail::updateFunc(float) {
    // Nothing is placed or played while a download runs; this call also clears away one that has
    // ended.
    if (isLoading()) return;
    kite::Node* content = getContent();
    if (!content) return;
    if (loadState_ == 1 && !pictureShown_) {
        if (kite::Sprite* picture = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, pictureFile_.c_str())) {
            const kite::Size s = picture->getContentSize();
            if (s.width > 0 && s.height > 0) {
                // Both axes are scaled to the panel's fixed picture size, so the file's own size
                // does not matter; the check above avoids dividing by 0.
                picture->setScaleX(kPictureW / s.width);
                picture->setScaleY(kPictureH / s.height);
            }
            addAtRow(picture, kRowPicture, kTagPicture);
            pictureShown_ = true;
        } else {
            Print_Msg(3, kSource, __LINE__, "card picture %s not shown", pictureFile_.c_str());
        }
        // Turned on even when the picture failed, or the panel could not be closed. The zoom
        // button is shown only with a picture.
        menusTouch(true);
        if (kite::Menu* zm = getZoomMenu()) zm->setVisible(pictureShown_);
        // Ends the wait in either case, so a missing picture is not tried again on each frame.
        loadState_ = 2;
    } else if (loadState_ == 3 && !voiceReady_) {
        menusTouch(true);
        if (kite::Menu* zm = getZoomMenu()) zm->setVisible(pictureShown_);
        if (ResourceManager::check(RESOURCE_TYPE_VOICE, voiceFile_.c_str())) {
            voiceReady_ = true;
            loadState_ = 4;
            // The tap that started the download is answered now, without a second tap.
            playMivetVoice();
        } else {
            // The voice did not arrive. Going back to idle lets another tap ask for it again.
            loadState_ = 2;
        }
    }
}

// ---- voice -----------------------------------------------------------------------------------

void CardDetail::loadVoice(kite::Ref*) {
    if (!hasVoice_ || voiceFile_.empty()) return;
    // A voice fetched earlier for this card plays without another download.
    if (voiceReady_) {
        playMivetVoice();
        return;
    }
    if (downloader_ && downloader_->checkEnd() != DownloadQueueState_Done) {
        downloader_->Add_QueueRequest(RESOURCE_TYPE_VOICE, voiceFile_.c_str());
    } else {
        // Clears the finished downloader, so that queue makes and starts a new one.
        if (downloader_) isLoading();
        queue(RESOURCE_TYPE_VOICE, voiceFile_);
    }
    menusTouch(false);
    // updateFunc turns the menus on again when the voice has arrived or failed.
    loadState_ = 3;
}

void CardDetail::playMivetVoice() {
    // Without this a second call would save the halved volume as the music's own, and the music
    // would stay quiet.
    if (AppSoundPlayer::isVoicePlaying()) return;
    savedVolume_ = AppSoundPlayer::getBGMVolume();
    AppSoundPlayer::setBGMVolume(savedVolume_ / 2);
    AppSoundPlayer::playVOICE(voiceFile_.c_str(), true);
    if (!AppSoundPlayer::isVoicePlaying()) {
        // Nothing plays: nothing will end, so the music comes back now.
        AppSoundPlayer::setBGMVolume(savedVolume_);
        savedVolume_ = -1;
        return;
    }
    // Set only once the voice is known to play; the callback then restores the volume and the
    // button.
    AppSoundPlayer::setVoiceCallFinish(this, callfunc_selector(CardDetail::finishMivetVoiceCallback));
    kite::Menu* menu = getButtonMenu();
    if (auto* voice = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(kTagVoice)) : nullptr)
        voice->setEnabled(false);
}

void CardDetail::finishMivetVoiceCallback() {
    // No volume is saved when no voice lowered the music, so a repeated or late call changes
    // nothing.
    if (savedVolume_ < 0) return;
    AppSoundPlayer::setBGMVolume(savedVolume_);
    savedVolume_ = -1;
    kite::Menu* menu = getButtonMenu();
    if (auto* voice = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(kTagVoice)) : nullptr)
        voice->setEnabled(true);
}

// Tells about the card last given to updateInfo, and holds even before its voice has been
// downloaded.
bool CardDetail::isVisibleVoiceButton() const { return hasVoice_ && kindOf(kind_).voice; }

// ---- sliding, leaving ------------------------------------------------------------------------

void CardDetail::moveIn() {
    WidgetSound::playSE(kOpenSE);
    kite::Node* root = getChildByTag(kTagRoot);
    if (!root) return;
    // Stops a slide out still under way, whose end would hide the root again.
    root->stopAllActions();
    // Starts one screen width to the right and slides to 0.
    root->setPosition(kite::Vec2(320, 0));
    root->setVisible(true);
    root->runAction(kite::EaseExponentialOut::create(kite::MoveTo::create(kSlideSeconds, kite::Vec2(0, 0))));
}

void CardDetail::moveOut() { moveOut(nullptr); }

void CardDetail::closeTapped(kite::Ref*) { moveOut(); }

void CardDetail::moveOut(kite::FiniteTimeAction* then) {
    for (kite::Menu* m : {getButtonMenu(), getZoomMenu()})
        if (m) m->setTouchEnabled(false);
    kite::Node* root = getChildByTag(kTagRoot);
    if (!root) return;
    root->stopAllActions();
    auto* slide = kite::EaseExponentialOut::create(kite::MoveTo::create(kSlideSeconds, kite::Vec2(320, 0)));
    auto* done = kite::CallFunc::create(this, callfunc_selector(CardDetail::slideOutDone));
    // The caller's action runs last, when the voice has been stopped and the root is hidden.
    root->runAction(then ? kite::Sequence::create(slide, done, then, nullptr) : kite::Sequence::create(slide, done, nullptr));
}

void CardDetail::slideOutDone() {
    AppSoundPlayer::stopVOICE();
    // Hidden and not removed, so updateInfo and moveIn can use the same panel for another card.
    if (kite::Node* root = getChildByTag(kTagRoot)) root->setVisible(false);
}

void CardDetail::setReplaceCallBack(kite::Ref* target, kite::SEL_CallFunc selector) {
    replaceTarget_ = target;
    replaceSelector_ = selector;
}

void CardDetail::termScene() {
    AppSoundPlayer::stopVOICE();
    if (replaceTarget_ && replaceSelector_) (replaceTarget_->*replaceSelector_)();
}

void CardDetail::toReinforce(kite::Ref*) {
    // Runs first, so the voice stops and the owner's callback is called before the scene is
    // replaced.
    termScene();
    // Stored before the scene changes, so the id is there when the next scene starts.
    gameData::getInstance()->reinforceCardId = userCardId_;
    SceneRoutes::replaceDirect(SceneId::Reinforce);
}

void CardDetail::toEvolutionTree() {
    termScene();
    // The base URL ends in its slash: a second one would name another path.
    std::string url = gameData::Get_HostUrl();
    if (!url.empty() && url.back() == '/') url.pop_back();
    url += "/user_fairies/evolution_bases";
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
}

// ---- zoom ------------------------------------------------------------------------------------

void CardDetail::zoomInCardImage(kite::Ref*) {
    kite::Node* content = getContent();
    kite::Node* picture = content ? content->getChildByTag(kTagPicture) : nullptr;
    if (!picture) return;  // the zoom is offered only with a picture
    const float w = picture->getContentSize().width;
    // Fills the screen's width: a picture 640 wide gets a scale of 0.5. A width of 0 keeps the
    // scale at 1.
    const float scale = w > 0 ? 320 / w : 1;
    // Both end at the screen's centre, 240. The content layer of the other kinds lies 15 lower, so
    // their y is 255.
    const kite::Vec2 to = kind_ == kCloseVoiceReinforce ? kite::Vec2(160, 240) : kite::Vec2(160, 255);
    picture->stopAllActions();
    picture->runAction(kite::Sequence::create(
        kite::EaseBackOut::create(kite::Spawn::create(kite::ScaleTo::create(kZoomSeconds, scale),
                                                     kite::MoveTo::create(kZoomSeconds, to), nullptr)),
        kite::CallFunc::create(this, callfunc_selector(CardDetail::zoomedIn)), nullptr));
    if (kite::Node* place = content->getChildByTag(kTagPlaceMark)) place->setVisible(false);
    // The buttons are off while the picture is large; zoomedOut turns them on again.
    menusTouch(false);
    if (kite::Menu* zm = getZoomMenu()) zm->setVisible(false);
}

// The layer takes touches only after the zoom has finished, so a tap during the animation does not
// turn it back.
void CardDetail::zoomedIn() { setTouchEnabled(true); }

void CardDetail::touchesBegan(const kite::TouchSet&) {
    kite::Node* content = getContent();
    kite::Node* picture = content ? content->getChildByTag(kTagPicture) : nullptr;
    WidgetSound::playSE(WidgetSound::kTapSE);
    // Switched off first, so a second tap cannot start the way back again.
    setTouchEnabled(false);
    if (!picture) return;
    const kite::Size s = picture->getContentSize();
    const float sx = s.width > 0 ? kPictureW / s.width : 1, sy = s.height > 0 ? kPictureH / s.height : 1;
    picture->stopAllActions();
    // Brings the picture back to the size and place updateFunc gave it, and zoomedOut follows when
    // it has arrived.
    picture->runAction(kite::Sequence::create(
        kite::EaseExponentialOut::create(kite::Spawn::create(kite::ScaleTo::create(kZoomSeconds, sx, sy),
                                                            kite::MoveTo::create(kZoomSeconds, rowPos(kRowPicture)),
                                                            nullptr)),
        kite::CallFunc::create(this, callfunc_selector(CardDetail::zoomedOut)), nullptr));
}

// Undoes what zoomInCardImage hid and switched off, but only after the picture is back, so a new
// zoom cannot start halfway.
void CardDetail::zoomedOut() {
    kite::Node* content = getContent();
    if (kite::Node* place = content ? content->getChildByTag(kTagPlaceMark) : nullptr) place->setVisible(true);
    menusTouch(true);
    if (kite::Menu* zm = getZoomMenu()) zm->setVisible(true);
}

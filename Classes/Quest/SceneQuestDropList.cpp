// The quest map's drop list: what the stage gave so far, over the dark
// layer, touches held to it until it closes. The frame's bar (tag 76)
// follows the list in updateScene.
#include <algorithm>
#include <string>

#include "Common/DarkLayer.h"
#include "Common/ItemInfo.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/SceneQuest.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {
constexpr float kFrameW = 320, kFrameH = 480;
constexpr int kListHeight = 364;
constexpr float kListX = kFrameW / 2 - 141.5f;
constexpr float kListY = kFrameH / 2 - 182;
constexpr float kListOutX = kFrameW + kListX;
constexpr float kListCloseY = kFrameH / 2 - 195;
constexpr float kSlide = 0.15f;
constexpr float kViewH = 214;
constexpr int kZDropList = 6;
constexpr int kItemResourceType = 9;
const kite::Color3B kAtlasYellow(255, 228, 0);

kite::Sprite* picture(const char* name) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) Print_Msg(1, SceneQuest::kSourcePath, __LINE__, "Create sprite error: %s", name);
    return s;
}
}  // namespace

std::string SceneQuest::cutName(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Back over continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

ScrollView* SceneQuest::dropListView() const {
    kite::Node* frame = getChildByTag(kTagDropList);
    if (!frame) return nullptr;
    for (kite::Node* child : frame->getChildren())
        if (auto* view = dynamic_cast<ScrollView*>(child)) return view;
    return nullptr;
}

void SceneQuest::pushListButton(kite::Ref*) {
    if (getChildByTag(kTagDropList)) return;
    AppSoundPlayer::playSE(2);
    kite::Layer* frame = UtilFunc::makeWindow(kListHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!frame) {
        Print_Msg(1, kSourcePath, __LINE__, "Create sprite error: drop list");
        return;
    }
    frame->setPosition(kListOutX, kListY);
    addChild(frame, kZDropList, kTagDropList);
    touchLock->beginInteractionExclusiveControl(true, kTagDropList, this);
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDarkLayer))) dark->start();
    frame->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlide, kite::Vec2(kListX, kListY)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuest::listSlideEnd), nullptr), nullptr));
    const float width = frame->getContentSize().width;

    if (kite::Sprite* s = picture("droplist_title.png")) {
        s->setPosition(141.5f, 341);
        frame->addChild(s);
    }
    if (kite::Sprite* s = picture("cmm_decoline.png")) {
        s->setPosition(141.5f, 269);
        frame->addChild(s);
    }
    if (kite::Sprite* totals = picture("droplist_getbg.png")) {
        totals->setPosition(141.5f, 301);
        frame->addChild(totals);
        const float right = totals->getContentSize().width - 20;
        const std::pair<int, float> rows[2] = {{questInfo->totalExp, 33.0f}, {questInfo->totalPoint, 13.0f}};
        for (const auto& r : rows) {
            const std::string text = std::to_string(r.first);
            if (kite::LabelAtlas* n = kite::LabelAtlas::create(text.c_str(), "font30.png", 14, 14, '*')) {
                n->setColor(kAtlasYellow);
                n->setAnchorPoint(kite::Vec2(1, 0.5f));
                n->setPosition(right, r.second);
                totals->addChild(n);
            }
        }
    }
    float y = 13;
    for (const char* name : {"droplist_bgfloor.png", "droplist_bgmiddle.png", "droplist_bgroof.png"}) {
        kite::Sprite* s = picture(name);
        if (!s) continue;
        s->setAnchorPoint(kite::Vec2(0.5f, 0));
        s->setPosition(136.5f, y);
        frame->addChild(s);
        y += s->getContentSize().height;
    }
    if (MenuItemImageEx* close = MenuItemImageEx::create("cmm_framebtn.png", "cmm_framebtn.png", this,
                                                         menu_selector(SceneQuest::listSelClose))) {
        UtilFunc::setButtonSetting(close);
        close->m_SE = 0;  // listSelClose plays the cancel sound itself
        close->setPosition(width / 2, -close->getContentSize().height / 2);
        MenuEx* menu = MenuEx::create(close, nullptr);
        menu->setPosition(0, 0);
        frame->addChild(menu);
    }

    const int drops = std::clamp(questInfo->cardCount, 0, QuestInfo_::kMaxCards);
    if (ScrollView* list = ScrollView::create(kite::Size(218, kViewH), nullptr)) {
        list->setPosition(25, 45);
        list->setDirection(kite::kScrollViewDirectionVertical);
        list->setContentSize(kite::Size(263, drops * kDropRowPitch));
        frame->addChild(list, 1);
        // Rows count from the list's bottom: the first drop is the top row.
        for (int i = 0; i < drops; ++i) setListData(questInfo->cards[i], drops - 1 - i);
        list->setContentOffset(kite::Vec2(0, kViewH - drops * kDropRowPitch));
    }
    if (kite::Layer* bar = UtilFunc::makeScrollBar(static_cast<int>(kViewH))) {
        bar->setPosition(257, 42);
        frame->addChild(bar, 2, kTagDropListBar);
    }
}

void SceneQuest::setListData(const QuestInfo_::Card& drop, int row) {
    ScrollView* list = dropListView();
    if (!list) return;
    kite::Node* node = kite::Node::create();
    node->setContentSize(kite::Size(218, 40));
    node->setPosition(0, row * kDropRowPitch);
    list->getContainer()->addChild(node, 0, row);

    const bool card = drop.entryKind == "Fairy" || drop.entryKind == "Oval";
    kite::Sprite* icon = nullptr;
    if (card) {
        icon = picture(drop.rarity > 2 ? "cardicon_gold.png" : "cardicon_silver.png");
    } else {
        const ItemInfo item = UtilFunc::getItemInfo(drop.entryValue1);
        icon = ResourceManager::loadSprite(kItemResourceType, item.thumbImage.c_str());
        if (icon) icon->setScale(0.5f);
        else Print_Msg(1, kSourcePath, __LINE__, "Create sprite error: %s", item.thumbImage.c_str());
    }
    if (icon) {
        icon->setPosition(30, 20);
        node->addChild(icon);
    }
    const std::string name = drop.entryKind == "Fairy"  ? std::string("カード")
                             : drop.entryKind == "Oval" ? std::string("オーバルカード")
                                                        : cutName(drop.entryName, 255);
    if (kite::LabelTTF* text = kite::LabelTTF::create(name.c_str(), "Arial", 12, kite::Size(200, 15),
                                                      kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop)) {
        text->setColor(kite::Color3B::white());
        text->setPosition(160, 9);
        node->addChild(text);
    }
    if (kite::Sprite* line = picture("droplistline.png")) {
        line->setPosition(135, 0);
        node->addChild(line);
    }
}

void SceneQuest::listSelClose(kite::Ref*) {
    kite::Node* frame = getChildByTag(kTagDropList);
    // Closed once: a second tap while it slides out changes nothing.
    if (!frame || listClosing) return;
    listClosing = true;
    frame->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlide, kite::Vec2(kListOutX, kListCloseY)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneQuest::listSlideEnd), frame), nullptr));
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDarkLayer))) dark->end();
    AppSoundPlayer::playSE(3);
}

void SceneQuest::listSlideEnd(kite::Node* node, void* kind) {
    if (!node) return;
    node->stopAllActions();
    if (!kind) return;
    node->removeFromParentAndCleanup(true);
    listClosing = false;
    touchLock->endInteractionExclusiveControl();
}

}  // namespace mivet

/*
 * Builds the drop list as a tree of engine nodes and keeps no state of its own. create makes the
 * frame with its decorations, totals, close button, empty list and bar, and sizes the list from
 * rows; addRow is then called once a drop and finds the list again through listOf. A picture that
 * cannot be made is skipped, so the window still opens without it; only a missing frame makes
 * create fail.
 */
#include "Widgets/DropListWindow.h"

#include <algorithm>
#include <utility>

#include "Common/ItemInfo.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {

constexpr float kContentWidth = 263;
constexpr float kRowWidth = 218, kRowHeight = 40;
constexpr int kItemResourceType = 9;
const kite::Color3B kAtlasYellow(255, 228, 0);

void missing(const DropListWindow::Layout& l, int line, const char* name) {
    if (l.logPath) Print_Msg(1, l.logPath, line, "Create sprite error: %s", name);
}

// Null is an ordinary result that callers must test; the log entry has been written by then if the
// layout asks for one.
kite::Sprite* picture(const DropListWindow::Layout& l, const char* name) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) missing(l, __LINE__, name);
    return s;
}

}  // namespace

// The clamp keeps a caller's loop over quest.cards inside the array: a negative count gives 0 rows
// and one above kMaxCards gives kMaxCards.
int DropListWindow::rows(const QuestInfo_& quest) { return std::clamp(quest.cardCount, 0, QuestInfo_::kMaxCards); }

std::string DropListWindow::cutName(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The size test above guarantees that text[end] exists. In "カード", three bytes a character, a
    // limit of 4 lands inside the second character; stepping back to 3 leaves "カ". A limit of 3
    // already points at a lead byte and stays.
    std::size_t end = maxBytes;
    // Back over continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

ScrollView* DropListWindow::listOf(const kite::Node* frame) {
    if (!frame) return nullptr;
    for (kite::Node* child : frame->getChildren())
        if (auto* view = dynamic_cast<ScrollView*>(child)) return view;
    return nullptr;
}

kite::Layer* DropListWindow::create(const QuestInfo_& quest, const Layout& l, kite::Ref* target,
                                    kite::SEL_MenuHandler close, int barTag) {
    kite::Layer* frame = UtilFunc::makeWindow(kFrameHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!frame) {
        missing(l, __LINE__, "drop list");
        return nullptr;
    }
    const float width = frame->getContentSize().width;
    for (const auto& p : {std::make_pair("droplist_title.png", 341.0f), std::make_pair("cmm_decoline.png", 269.0f)}) {
        if (kite::Sprite* s = picture(l, p.first)) {
            s->setPosition(141.5f, p.second);
            frame->addChild(s);
        }
    }
    if (kite::Sprite* totals = picture(l, "droplist_getbg.png")) {
        totals->setPosition(141.5f, 301);
        frame->addChild(totals);
        // With the anchor at the right edge, this x is where the last digit ends, so longer totals
        // grow to the left.
        const float right = totals->getContentSize().width - 20;
        const std::pair<int, float> lines[2] = {{quest.totalExp, 33.0f}, {quest.totalPoint, 13.0f}};
        for (const auto& r : lines) {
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
        kite::Sprite* s = picture(l, name);
        if (!s) continue;
        s->setAnchorPoint(kite::Vec2(0.5f, 0));
        s->setPosition(136.5f, y);
        frame->addChild(s);
        // Each piece starts where the previous one ended: a floor 10 high puts the middle at y 23.
        // A picture that is missing adds no height, so the next one takes its place.
        y += s->getContentSize().height;
    }
    if (MenuItemImageEx* button = MenuItemImageEx::create("cmm_framebtn.png", "cmm_framebtn.png", target, close)) {
        UtilFunc::setButtonSetting(button);
        button->m_SE = 0;  // the handler plays the cancel sound itself
        // The menu sits at (0, 0), so the button's position is in frame coordinates, and the
        // negative y places its centre half its height below the frame's lower edge.
        button->setPosition(width / 2, -button->getContentSize().height / 2);
        MenuEx* menu = MenuEx::create(button, nullptr);
        menu->setPosition(0, 0);
        frame->addChild(menu);
    }

    const int drops = rows(quest);
    if (ScrollView* list = ScrollView::create(l.listView, nullptr)) {
        list->setPosition(l.listAt);
        list->setDirection(kite::kScrollViewDirectionVertical);
        // The content height is fixed here from the drop count, so rows passed to addRow have to
        // lie in 0 .. rows - 1 to fall inside it.
        list->setContentSize(kite::Size(kContentWidth, drops * kRowPitch));
        // Rows count from the list's bottom: the top row in view.
        list->setContentOffset(kite::Vec2(0, l.listView.height - drops * kRowPitch));
        frame->addChild(list, 1);
    }
    if (kite::Layer* bar = UtilFunc::makeScrollBar(l.barLength)) {
        bar->setPosition(l.barAt);
        frame->addChild(bar, 2, barTag);
    }
    return frame;
}

void DropListWindow::addRow(kite::Node* frame, const QuestInfo_::Card& drop, int row, const Layout& l) {
    ScrollView* list = listOf(frame);
    if (!list) return;
    kite::Node* node = kite::Node::create();
    node->setContentSize(kite::Size(kRowWidth, kRowHeight));
    // Row 0 is the lowest. Of 3 drops, the one given row 2 sits at y 84 and appears on top, which
    // is why callers number their rows downwards.
    node->setPosition(0, row * kRowPitch);
    // The row is attached before its contents are made, so a failed icon or label leaves the rest
    // of the row in place.
    list->getContainer()->addChild(node, 0, row);

    const bool fairy = drop.entryKind == "Fairy", oval = drop.entryKind == "Oval";
    kite::Sprite* icon = nullptr;
    if (fairy || oval) {
        // Rarity 3 gets the gold icon, rarity 2 still the silver one.
        icon = picture(l, drop.rarity > 2 ? "cardicon_gold.png" : "cardicon_silver.png");
    } else {
        // The drop's own id: entryId is its sequence on the stage.
        const ItemInfo item = UtilFunc::getItemInfo(drop.entryValue1);
        icon = ResourceManager::loadSprite(kItemResourceType, item.thumbImage.c_str());
        if (icon) icon->setScale(0.5f);
        else missing(l, __LINE__, item.thumbImage.c_str());
    }
    if (icon) {
        icon->setPosition(30, 20);
        node->addChild(icon);
    }
    // The byte limit applies to an item's own name only; the two layout texts are shown as given,
    // and a limit of 0 skips the cut instead of emptying the name.
    const std::string name = fairy ? l.cardText
                             : oval ? l.ovalText
                                    : (l.nameBytes ? cutName(drop.entryName, l.nameBytes) : drop.entryName);
    if (kite::LabelTTF* text = kite::LabelTTF::create(name.c_str(), "Arial", 12, l.textBox, kite::kTextAlignmentLeft,
                                                      kite::kVerticalTextAlignmentTop)) {
        text->setColor(kite::Color3B::white());
        text->setPosition(l.textAt);
        node->addChild(text);
    }
    if (kite::Sprite* line = picture(l, "droplistline.png")) {
        line->setPosition(135, 0);
        node->addChild(line);
    }
}

// The room settings screen: two tabs of paged grids (the owned room themes
// from "roomselect.ini", the owned mini characters from "charaselect.ini")
// with their new badges and the current one's frame, the confirmation
// ("room_popup.ini") that sets the chosen theme or mini character on the
// server, and the curtain that the rebuilt top screen plays after a theme
// change.
#include <cstdio>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/room/ScrollItemView.h"
#include "Scene/room/TakeData.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RadioMenu.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

constexpr int kSeOpen = 8;
constexpr int kSeTab = 4;
constexpr int kSePopup = 13;
constexpr int kSeCurtain = 106;
constexpr int kTitleRoom = 2;
constexpr int kZSettings = 1;
// Inside the settings layer the tab pictures (50) lie under the scroll view (100) and the tab
// buttons (200) above it, so the full-screen view does not cover the buttons.
constexpr int kZTab = 50;
constexpr int kZView = 100;
constexpr int kZTabMenu = 200;
constexpr int kZArrow = 10;
// The dark layer and the confirmation are children of the scene, above the settings layer at 1.
constexpr int kZConfirmDark = 200;
constexpr int kZConfirm = 201;
// Inside the confirmation, texts and pictures at 200 lie above the window at 0.
constexpr int kZPreview = 200;
constexpr int kPopupHeight = 302;
// Layout rows of the two tab layouts and of the confirmation.
const int kTabRows[] = {6, 7, 33, 32, 5};
constexpr int kRowFrame = 28;
constexpr int kRowBadge = 29;
constexpr int kRowHidden = 30;
constexpr int kRowPicture = 31;
constexpr int kPopupRoomTitle = 0;
constexpr int kPopupMiniTitle = 1;
constexpr int kPopupOk = 4;
constexpr int kPopupCancel = 5;
constexpr int kPopupClose = 6;
const kite::Color3B kPressedTint(166, 166, 166);

// Passes null through, so the caller can load and tint in one expression and test the result once.
kite::Sprite* tinted(kite::Sprite* s, const kite::Color3B& c) {
    if (s) s->setColor(c);
    return s;
}

}  // namespace

mivetRoom::ScrollItemView* SceneMivvetRoom::getSettingsView(int tab) const {
    // Gives null outside the settings state, even if a settings layer is still there, so callers
    // must test the result.
    kite::Node* settings = state_ == kStateSettings ? getChildByTag(kTagSettings) : nullptr;
    return settings ? dynamic_cast<mivetRoom::ScrollItemView*>(settings->getChildByTag(tab == 0 ? kTagThemeView : kTagMiniView))
                    : nullptr;
}

// ---------------------------------------------------------------- the screen

void SceneMivvetRoom::createRoomConfig() {
    setState(kStateSettings);
    takeFromField();
    removeChildByTag(kTagTop, true);
    endFade();
    kite::Layer* settings = kite::Layer::create();
    if (!settings) return;
    addChild(settings, kZSettings, kTagSettings);

    // Must be worked out before the tabs are built, which use them to mark the current cell. The
    // first match wins. If no owned entry matches, -1 stays, which equals no cell number: no frame
    // is shown and no entry is disabled.
    miniIndex_ = themeIndex_ = -1;
    for (size_t i = 0; i < minis_.size(); ++i)
        if (miniIndex_ < 0 && minis_[i].mini_mivet_id == roomState_[kRoomMini]) miniIndex_ = static_cast<int>(i);
    for (size_t i = 0; i < themes_.size(); ++i)
        if (themeIndex_ < 0 && themes_[i].room_theme_id == roomState_[kRoomTheme]) themeIndex_ = static_cast<int>(i);

    buildSettingsTab(0);
    buildSettingsTab(1);

    // The tabs: invisible buttons over rows 6 and 7.
    OrderTable table;
    table.Load_IniFile(kThemeLayout);
    std::vector<kite::MenuItem*> tabs;
    for (int t = 0; t < 2; ++t) {
        const int row = 6 + t;
        const kite::Size size(table.Data[row].w, table.Data[row].h);
        // Alpha 0 makes the button invisible. It serves only as a touch area of the row's size,
        // over the tab picture that buildSettingsTab draws.
        kite::LayerColor* normal = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), size.width, size.height);
        kite::LayerColor* pressed = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), size.width, size.height);
        MenuItemSpriteEx* item =
            normal && pressed ? MenuItemSpriteEx::create(normal, pressed, this, menu_selector(SceneMivvetRoom::pushTabRoomConfig))
                              : nullptr;
        if (!item) continue;
        item->m_SE = kSeTab;
        // pushTabRoomConfig takes this tag as the tab number.
        item->setTag(t);
        item->setPosition(table.Get_Position(row));
        tabs.push_back(item);
    }
    if (RadioMenu* menu = RadioMenu::createWithArray(tabs)) {
        menu->setPosition({0, 0});
        // Agrees with settingsTab_ = 0 below and with buildSettingsTab, which leaves the mini
        // character tab hidden.
        menu->setSelected(0);
        settings->addChild(menu, kZTabMenu, kTagTabMenu);
    }
    settingsTab_ = 0;

    // Has to follow both buildSettingsTab calls: they compare with the newest ids to show the
    // badges and raise them on the way. The raised ids are saved here, so a badge shows on one
    // visit only.
    saveRoomNewFlag();
    if (r4StatusBar* header = getHeader()) {
        header->setTouchEnabled(1);
        header->Set_ButtonVisible(true, true);
        header->Set_Title(kTitleRoom);
        header->Set_BackButton(this, menu_selector(SceneMivvetRoom::onBackButton));
    }
    AppSoundPlayer::playSE(kSeOpen);
}

void SceneMivvetRoom::buildSettingsTab(int tab) {
    kite::Node* settings = getChildByTag(kTagSettings);
    if (!settings) return;
    const bool themes = tab == 0;
    OrderTable table;
    table.Load_IniFile(themes ? kThemeLayout : kMiniLayout);
    kite::Layer* layer = kite::Layer::create();
    kite::Node* container = kite::Node::create();
    // Tested before anything is attached, so a failure leaves no half-built tab in the settings
    // layer.
    if (!layer || !container) return;
    for (int row : kTabRows) table.Display_ByIndex(layer, row);
    table.Display_ByIndex(layer, kTagArrowLeft);
    table.Display_ByIndex(layer, kTagArrowRight);
    for (int arrow : {kTagArrowLeft, kTagArrowRight})
        if (kite::Node* n = layer->getChildByTag(arrow)) layer->reorderChild(n, kZArrow);
    settings->addChild(layer, kZTab, themes ? kTagThemeTab : kTagMiniTab);

    // The two tabs share this code. Tab 0 reads themes_ and tab 1 minis_, with their own layout,
    // tags and resource type.
    const int count = static_cast<int>(themes ? themes_.size() : minis_.size());
    const int current = themes ? themeIndex_ : miniIndex_;
    const kite::Point pictureAt = table.Get_Position(kRowPicture);
    for (int k = 0; k < count; ++k) {
        // The cell number gives the offset from the first cell. Both the cell and the picture's
        // menu are moved by it, which keeps them on top of each other though they are separate
        // children of the container.
        const RoomRules::Cell offset = RoomRules::cellOffset(k);
        kite::Layer* cell = kite::Layer::create();
        if (!cell) continue;
        cell->setPosition({offset.x, offset.y});
        for (int row : {kRowFrame, kRowBadge, kRowHidden}) table.Display_ByIndex(cell, row);
        if (kite::Node* hidden = cell->getChildByTag(kRowHidden)) hidden->setVisible(false);

        bool unseen = false;
        std::string picture;
        if (themes) {
            const ROOM_DATA& t = themes_[static_cast<size_t>(k)];
            // Compared in list order, with the mark raised on the way. With the mark at 10, ids 9,
            // 11 and 12 put a badge on the last two and leave the mark at 12.
            unseen = t.user_room_theme_id > newestRoomId_;
            if (unseen) newestRoomId_ = t.user_room_theme_id;
            picture = getRoomFile(t.room_theme_id, ROOM_FILE_KIND_THUMBNAIL);
            // A theme cell has no figure over it, so the layout's own frame is shown or hidden as
            // it stands.
            if (kite::Node* frame = cell->getChildByTag(kRowFrame)) frame->setVisible(k == current);
        } else {
            const CHIBI_DATA& m = minis_[static_cast<size_t>(k)];
            unseen = m.user_mini_mivet_id > newestMiniId_;
            if (unseen) newestMiniId_ = m.user_mini_mivet_id;
            picture = getMivetBaseFile(m.mini_mivet_id, 0);
            if (kite::Node* frame = cell->getChildByTag(kRowFrame)) {
                if (k == current) {
                    // The animated figure is added at 1000 and would cover the layout's frame. A
                    // copy at 1001 takes its place on the current cell, and the original is
                    // removed from every cell.
                    if (kite::Sprite* copy = kite::Sprite::create(table.Data[kRowFrame].Filename)) {
                        copy->setPosition(frame->getPosition());
                        cell->addChild(copy, 1001);
                    }
                }
                cell->removeChild(frame, true);
            }
            // Each cell's figure gets a slot of its own, counted up from kSlotCellFigure, so the
            // figures do not share one.
            if (SSPlayer* figure = loadChibiAnimation(kSlotCellFigure + k, kAnimIdle, m.mini_mivet_id)) {
                // Puts the figure 10 above the lower edge of the picture: a centre at y 300 and a
                // height of 80 give 300 - 40 + 10 = 270.
                figure->setPosition({pictureAt.x, pictureAt.y - table.Data[kRowPicture].h / 2 + 10});
                figure->setLoop(1000);
                figure->setScale(0.85f);
                cell->addChild(figure, 1000, kTagCellFigure + k);
            }
        }
        if (kite::Node* badge = cell->getChildByTag(kRowBadge)) badge->setVisible(unseen);

        kite::Sprite* normal = ResourceManager::loadSprite(themes ? RESOURCE_TYPE_ROOM : RESOURCE_TYPE_CHIBI, picture.c_str());
        // The same picture is loaded a second time because the tint belongs to the sprite: the
        // pressed one is darkened to 166 of 255, about 65 percent, and the normal one keeps its
        // colours.
        kite::Sprite* pressed =
            tinted(ResourceManager::loadSprite(themes ? RESOURCE_TYPE_ROOM : RESOURCE_TYPE_CHIBI, picture.c_str()), kPressedTint);
        if (normal && pressed) {
            MenuItemSpriteEx* item =
                MenuItemSpriteEx::create(normal, pressed, this, menu_selector(SceneMivvetRoom::pushConfigSelect));
            kite::Menu* menu = item ? kite::Menu::create(item, nullptr) : nullptr;
            if (menu) {
                item->setTag(0);
                item->setPosition(pictureAt);
                // The entry already in use cannot be chosen again.
                item->setEnabled(k != current);
                menu->setPosition({offset.x, offset.y});
                // The menu takes no touches itself; the dialogs later ask the scroll view which
                // entry was selected. Its tag is the entry number.
                menu->setTouchEnabled(false);
                container->addChild(menu, 99, k);
            }
        }
        // At 100 the cell lies above the menu at 99, so the frame, the badge and the figure are
        // drawn over the picture.
        container->addChild(cell, 100, (themes ? kTagThemeCell : kTagMiniCell) + k);
    }

    const int pages = RoomRules::pageCount(count);
    // One screen width per page: 3 pages make the container 960 wide. The view snaps by the same
    // 320, so it comes to rest on whole pages.
    container->setContentSize({320.0f * static_cast<float>(pages), 480});
    mivetRoom::ScrollItemView* view = mivetRoom::ScrollItemView::create(container, kite::Size(320, 480));
    if (!view) return;
    view->setDirection(kite::kScrollViewDirectionHorizontal);
    view->setPosition({0, 0});
    view->setSnapPitch(kite::Size(320, 480));
    view->setSnapEnabled(true);
    view->setContentSize(container->getContentSize());
    // A single page has nowhere to scroll to, so it does not spring either.
    if (pages <= 1) view->setBounceable(false);
    settings->addChild(view, kZView, themes ? kTagThemeView : kTagMiniView);
    if (kite::Node* left = layer->getChildByTag(kTagArrowLeft)) left->setVisible(false);
    // The view opens on its first page, so there is nothing to the left, and something to the
    // right only from two pages on. procRoomConfig then keeps the arrows in step with the
    // scrolling.
    if (kite::Node* right = layer->getChildByTag(kTagArrowRight)) right->setVisible(pages > 1);
    // Both views fill the same area. The mini character one starts hidden and with its touch off,
    // or it would catch touches meant for the themes.
    if (!themes) {
        layer->setVisible(false);
        view->setVisible(false);
        view->setTouchEnabled(false);
    }
}

void SceneMivvetRoom::procRoomConfig() {
    kite::Node* settings = getChildByTag(kTagSettings);
    if (!settings) return;
    // Only the tab on show is looked at. The arrows of the other one are brought up to date once
    // it is chosen.
    mivetRoom::ScrollItemView* view = getSettingsView(settingsTab_);
    kite::Node* layer = settings->getChildByTag(settingsTab_ == 0 ? kTagThemeTab : kTagMiniTab);
    if (!view || !layer || !view->getContainer()) return;
    const RoomRules::Arrows a = RoomRules::arrows(view->getContainer()->getContentSize().width, view->getScrollPersent());
    if (kite::Node* left = layer->getChildByTag(kTagArrowLeft)) left->setVisible(a.left);
    if (kite::Node* right = layer->getChildByTag(kTagArrowRight)) right->setVisible(a.right);
}

void SceneMivvetRoom::pushTabRoomConfig(kite::Ref* sender) {
    // The tab must not change under an open confirmation: pushDialogBt uses settingsTab_ to decide
    // whether a theme or a mini character is set.
    if (getChildByTag(kTagConfirm)) return;
    auto* item = dynamic_cast<kite::Node*>(sender);
    kite::Node* settings = getChildByTag(kTagSettings);
    if (!item || !settings) return;
    settingsTab_ = item->getTag() == 1 ? 1 : 0;
    for (int t = 0; t < 2; ++t) {
        const bool shown = t == settingsTab_;
        if (kite::Node* layer = settings->getChildByTag(t == 0 ? kTagThemeTab : kTagMiniTab)) layer->setVisible(shown);
        if (mivetRoom::ScrollItemView* view = getSettingsView(t)) {
            view->setVisible(shown);
            // Visibility and touch change together, so the hidden view does not react.
            view->setTouchEnabled(shown);
        }
    }
}

void SceneMivvetRoom::saveRoomNewFlag() {
    // The order matters to whoever reads the record: room id first, mini character id second.
    AppDatabase::DB_SaveJson(RoomReplyCodec::newRecordValue({newestRoomId_, newestMiniId_}), save_data_mivet_room,
                             save_data_newFlag);
}

// ---------------------------------------------------------------- the confirmation

void SceneMivvetRoom::pushConfigSelect(kite::Ref* sender) {
    (void)sender;
    // The sender is not needed: the tab tells which list is meant, and the dialog gets the entry
    // from that tab's scroll view.
    if (settingsTab_ == 0) createRoomDiag();
    else createMivetDiag();
}

void SceneMivvetRoom::createRoomPopupWindow(kite::Node* layer) {
    if (!layer) return;
    OrderTable table;
    table.Load_IniFile(kPopupLayout);
    // The picture name in the loaded table is changed before the rows are displayed, so the OK row
    // is drawn with this button. The size limit keeps the name within its fixed array.
    std::snprintf(table.Data[kPopupOk].Filename, sizeof table.Data[kPopupOk].Filename, "%s", "cmm_btn_ok.png");
    if (kite::Layer* frame = UtilFunc::makeWindow(kPopupHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        frame->setPosition({18.5f, 115});
        layer->addChild(frame, 0);
    }
    // Both titles are put up here, and openConfirm takes away the one that does not fit.
    for (int row : {kPopupRoomTitle, kPopupMiniTitle, kPopupOk, kPopupCancel}) table.Display_ByIndex(layer, row);
    for (int row : {kPopupOk, kPopupCancel}) {
        // The row number is handed on as the tag: pushDialogBt compares item tags with these rows
        // and looks up the menus by them.
        MenuItemSpriteEx* item = UtilFunc::setButtonOnLayer(layer, 150, row, row);
        if (!item) continue;
        item->setTarget(this, menu_selector(SceneMivvetRoom::pushDialogBt));
        if (row == kPopupCancel) item->m_SE = 3;
    }
}

kite::Node* SceneMivvetRoom::openConfirm(int otherTitle, int firstLine, int type, const char* preview, float previewTop) {
    AppSoundPlayer::playSE(kSePopup);
    // An earlier confirmation may still be sliding out. It is removed first, so that a search by
    // tag finds the new one.
    removeChildByTag(kTagConfirm, true);
    removeChildByTag(kTagConfirmDark, true);
    setSceneTouch(false, kTagConfirm);
    kite::LayerColor* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480);
    kite::Layer* content = kite::Layer::create();
    if (!dark || !content) return nullptr;
    // The dark layer is not a child of the content, so it stays still while the content slides in
    // and can be removed on its own.
    addChild(dark, kZConfirmDark, kTagConfirmDark);
    addChild(content, kZConfirm, kTagConfirm);
    createRoomPopupWindow(content);
    // The caller names the title that must go: the theme dialog passes the mini character title,
    // and the other way round.
    content->removeChildByTag(otherTitle, true);
    const float lineY[2] = {201, 183};
    for (int i = 0; i < 2; ++i)
        if (kite::LabelTTF* l = kite::LabelTTF::create(message(firstLine + i).c_str(), "Arial", 13)) {
            l->setPosition({160, lineY[i]});
            content->addChild(l, kZPreview);
        }
    if (kite::Sprite* picture = ResourceManager::loadSprite(type, preview)) {
        // Anchored at the middle of its top edge, the picture hangs down from previewTop whatever
        // its height.
        picture->setAnchorPoint({0.5f, 1});
        picture->setPosition({160, previewTop});
        content->addChild(picture, kZPreview);
    }
    // Everything is in place before the content starts 320 to the right and slides in within 0.15
    // seconds.
    content->setPosition({320, 0});
    content->runAction(kite::MoveTo::create(0.15f, {0, 0}));
    return content;
}

void SceneMivvetRoom::createRoomDiag() {
    mivetRoom::ScrollItemView* view = getSettingsView(0);
    const int chosen = view ? view->getSelectedEntry() : -1;
    // Without a view chosen is -1, so this one test covers a missing view, no valid selection and
    // a list shorter than the number.
    if (chosen < 0 || chosen >= static_cast<int>(themes_.size())) return;
    const ROOM_DATA& theme = themes_[static_cast<size_t>(chosen)];
    if (RoomReplyCodec::isNone(theme)) return;
    const std::string preview = getRoomFile(theme.room_theme_id, ROOM_FILE_KIND_PREVIEW);
    openConfirm(kPopupMiniTitle, 1186, RESOURCE_TYPE_ROOM, preview.c_str(), 372);
}

void SceneMivvetRoom::createMivetDiag() {
    mivetRoom::ScrollItemView* view = getSettingsView(1);
    const int chosen = view ? view->getSelectedEntry() : -1;
    if (chosen < 0 || chosen >= static_cast<int>(minis_.size())) return;
    const CHIBI_DATA& mini = minis_[static_cast<size_t>(chosen)];
    if (RoomReplyCodec::isNone(mini)) return;
    // Kind 1 is the dialog's picture; the grid uses kind 0 of the same mini character.
    const std::string preview = getMivetBaseFile(mini.mini_mivet_id, 1);
    kite::Node* content = openConfirm(kPopupRoomTitle, 1188, RESOURCE_TYPE_CHIBI, preview.c_str(), 371);
    if (!content) return;
    if (SSPlayer* figure = loadChibiAnimation(kSlotPreview, kAnimIdle, mini.mini_mivet_id)) {
        figure->setPosition({160, 230});
        figure->setScale(1.35f);
        figure->setLoop(10000);
        // As a child of the content, the figure slides in with it and is removed with it.
        content->addChild(figure, kZPreview);
    }
}

void SceneMivvetRoom::pushDialogBt(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    kite::Node* content = getChildByTag(kTagConfirm);
    // Once the confirmation has been removed, a late press ends here without effect.
    if (!item || !content) return;
    setSceneTouch(true, kTagConfirm);
    const int tag = item->getTag();
    if (tag == kPopupCancel || tag == kPopupClose) {
        // The dark layer goes at once while the content slides out; removeConfirm takes the
        // content away when the slide is over.
        removeChildByTag(kTagConfirmDark, true);
        content->setContentSize({320, 480});
        UtilFunc::setCommonWindowOutEaseAction(
            content, kite::CallFuncN::create(this, callfuncN_selector(SceneMivvetRoom::removeConfirm)),
            UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    } else if (tag == kPopupOk) {
        if (settingsTab_ == 1) {
            mivetRoom::ScrollItemView* view = getSettingsView(1);
            const int chosen = view ? view->getSelectedEntry() : -1;
            if (chosen >= 0 && chosen < static_cast<int>(minis_.size())) {
                // The room state takes the mini character's own id, while chosenUserMini_ keeps
                // the id of the user's copy. All fields are set before httpStart, so the request
                // starts with the new choice in place.
                roomState_[kRoomMini] = minis_[static_cast<size_t>(chosen)].mini_mivet_id;
                chosenUserMini_ = minis_[static_cast<size_t>(chosen)].user_mini_mivet_id;
                returnMarker_ = 2;
                setSceneTouch(false, kTagFade);
                httpStart(kRequestMiniSet);
            }
        } else {
            mivetRoom::ScrollItemView* view = getSettingsView(0);
            const int chosen = view ? view->getSelectedEntry() : -1;
            if (chosen >= 0 && chosen < static_cast<int>(themes_.size())) {
                // Must come before the next line overwrites the theme: changeRoom needs the old id
                // to show the old room behind the curtain.
                prevThemeId_ = roomState_[kRoomTheme];
                roomState_[kRoomTheme] = themes_[static_cast<size_t>(chosen)].room_theme_id;
                chosenUserTheme_ = themes_[static_cast<size_t>(chosen)].user_room_theme_id;
                returnMarker_ = 1;
                setSceneTouch(false, kTagFade);
                httpStart(kRequestThemeSet);
            }
        }
    }
    // Done after either button, since the window is still on screen and a second press would act
    // again.
    for (int row : {kPopupOk, kPopupCancel})
        if (auto* menu = dynamic_cast<kite::Menu*>(content->getChildByTag(row))) menu->setEnabled(false);
}

void SceneMivvetRoom::removeConfirm(kite::Node* content) {
    // Works on the node the action hands over, not on the tag, so it removes the content that slid
    // out and not one opened since.
    if (content) content->removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- the curtain

void SceneMivvetRoom::changeRoom(kite::Ref* ignored) {
    (void)ignored;
    kite::Node* top = getMivettopLayer();
    if (!top) return;
    AppSoundPlayer::playSE(kSeCurtain);
    // Clears a curtain left from an earlier call, so there is one at a time.
    top->removeChildByTag(kTagCurtain, true);
    kite::Layer* layer = kite::Layer::create();
    if (!layer) return;
    top->addChild(layer, 4, kTagCurtain);
    if (SSPlayer* curtain = SSController::load(kSlotEffect, kAnimCurtain, nullptr)) {
        curtain->setPosition({0, 0});
        curtain->setLoop(1);
        curtain->setCallbackForUserdata(this, callfuncND_selector(SceneMivvetRoom::userDataCallback));
        curtain->Set_EndCallback(this, callfunc_selector(SceneMivvetRoom::changeRoomEnd));
        // The player has the same tag as the layer around it. They have different parents, so
        // removing the tag from the top layer takes away both.
        layer->addChild(curtain, 2, kTagCurtain);
    }
    top->removeChildByTag(kTagOldRoom, true);
    // The old theme's picture is laid where the room picture stands, at 0 and so below the curtain
    // at 4. The top screen thus still shows the old room when the curtain starts.
    if (kite::Sprite* old = ResourceManager::loadSprite(RESOURCE_TYPE_ROOM, getRoomFile(prevThemeId_, 0))) {
        old->setPosition(topTable_.Get_Position(kTagRoomPicture));
        top->addChild(old, 0, kTagOldRoom);
    }
}

void SceneMivvetRoom::changeRoomImg() {
    // Takes away the old picture alone and leaves the curtain running, which uncovers the new room
    // behind it.
    if (kite::Node* top = getMivettopLayer()) top->removeChildByTag(kTagOldRoom, true);
}

void SceneMivvetRoom::changeRoomEnd() {
    kite::Node* top = getMivettopLayer();
    if (!top) return;
    top->removeChildByTag(kTagCurtain, true);
    // Repeated here so that the old picture is gone at the end even if changeRoomImg was not
    // called; if it was, there is nothing left to remove.
    top->removeChildByTag(kTagOldRoom, true);
}

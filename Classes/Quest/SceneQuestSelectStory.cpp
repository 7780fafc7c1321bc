// What quest select plays or offers over a laid-out list: the area reward
// (animation 71 with the reward's picture and name), the story scripts
// (prologue, epilogue, the story-complete tutorial) and the event button
// with its links popup, whose pages open in the web page scene.
//
// The story layer and the links popup are modal: the touch lock leaves
// touches to them alone until they close. A link page opens only when its
// whole address fits 255 characters; a longer one is refused and logged
// (a cut address would be another page).
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Common/DarkLayer.h"
#include "Common/ItemInfo.h"
#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/AreaListReader.h"
#include "Quest/QuestSelectMapRules.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {

namespace map = QuestSelectMapRules;

// File name that stands in the animation's image list where the reward's picture belongs;
// setBadgeCompAnime swaps it for the real one.
constexpr const char* kRewardPlaceholder = "fairy_00000000_t1.jpg";
// 77 of 255, so the black layer covers the list at about 30 percent.
constexpr uint8_t kRewardDarkAlpha = 77;
constexpr float kOverlaySeconds = 0.5f;
// Seconds the links popup takes to slide in, and again to slide out.
constexpr float kPopSlide = 0.15f;
// Tag of the menu inside the popup, by which clickEventPopClose finds it again.
constexpr int kTagPopMenu = 1;
constexpr int kSeOpen = 13, kSeClose = 3;
// 166 of 255 darkens a picture to about 65 percent for the second and third faces of a banner
// item.
const kite::Color3B kTint(166, 166, 166);

const char* const kSource = PRINT_MSG_SOURCE("Quest/SceneQuestSelectStory");

// A banner of the resource server; null when it cannot be loaded.
kite::Sprite* banner(const std::string& name, bool tinted) {
    // Links and buttons come from JSON and may name no picture; an empty name ends here without
    // asking the resource server.
    if (name.empty()) return nullptr;
    kite::Sprite* s = ResourceManager::loadSprite(RESOURCE_TYPE_BANNER, name.c_str());
    if (s && tinted) s->setColor(kTint);
    return s;
}

// A menu item of the banner, its top middle at (x, y); null without the picture.
MenuItemSpriteEx* bannerItem(const std::string& name, float x, float y, int tag, kite::Ref* target,
                             kite::SEL_MenuHandler selector) {
    kite::Sprite* normal = banner(name, false);
    if (!normal) return nullptr;
    // Each face loads its own sprite, because a node can have only one parent and the tint must
    // not touch the normal picture.
    MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, banner(name, true), banner(name, true), target, selector);
    if (!item) return nullptr;
    item->setAnchorPoint({0.5f, 1});
    item->setPosition({x, y});
    item->setTag(tag);
    return item;
}

// Loads the picture just to measure it. A missing one counts as height 0, and bannerItem makes no
// item for it either, so layout and menu agree.
float heightOf(const std::string& name) {
    kite::Sprite* s = banner(name, false);
    return s ? s->getContentSize().height : 0;
}

// Anything that is not an object reads as one without keys, so a malformed link needs no special
// case. The result refers into v or to the static empty object, so v must outlive it.
const picojson::object& asObject(const picojson::value& v) {
    static const picojson::object empty;
    return v.is<picojson::object>() ? v.get<picojson::object>() : empty;
}

}  // namespace

// ---------------------------------------------------------------- the area reward

void SceneQuestSelect::setBadgeCompAnime() {
    gameData* gd = gameData::getInstance();
    // Stays off until setBadgeCompAnimeEnd, which both the end callback and the failed load reach.
    // The button menu is removed and has to be rebuilt there; the back menu and the overlay are
    // only hidden.
    touchEnabled_ = false;
    removeChildByTag(kTagButtonMenu, true);
    if (kite::Node* back = getChildByTag(kTagBackMenu)) back->setVisible(false);
    if (mapOverlay_) mapOverlay_->setVisible(false);
    removeChildByTag(kTagRewardDark, true);
    if (kite::LayerColor* dark = kite::LayerColor::create({0, 0, 0, kRewardDarkAlpha}, 320, 480)) {
        dark->setPosition({0, 50});
        // The animation is added later at the same z and so is drawn over this layer; the dark has
        // to go in first.
        addChild(dark, kZStory, kTagRewardDark);
    }
    const int type = UtilFunc::getContentTypeEnum(gd->pendingRewardKind);
    // These two types take their picture from the card master data, every other type from the item
    // table.
    const bool card = type == 1 || type == 3;  // "Fairy", "Oval"
    std::string picture;
    if (card) {
        picture = UtilFunc::getMasterFairyFilename(gd->pendingRewardId, UtilFunc::CARD_SIZE_T1, 0);
    } else {
        picture = UtilFunc::getItemInfo(gd->pendingRewardId).thumbImage;
    }
    // The swap happens in the temp list that load() is given below, so the order is copy, replace,
    // load. An empty picture name leaves the placeholder in place.
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimReward));
    if (!picture.empty()) SSimageListTemp::Replace_Name(kRewardPlaceholder, picture.c_str());
    // In this state the header and footer stop taking touches as well; setBadgeCompAnimeEnd does
    // not turn them back on.
    if (RESTORE_TUTORIAL_RESULT == gd->Get_RestoreState()) {
        if (header_) {
            header_->Back_ButtonEnabled(false);
            header_->setTouchEnabled(0);
        }
        if (footer_) footer_->setTouchEnabled(0);
    }
    SSPlayer* anim = SSController::load(kSlotReward, kAnimReward, SSimageListTemp::Get_ImageList());
    if (!anim) {
        // Nothing to watch: the list goes on as if it had played.
        setBadgeCompAnimeEnd();
        return;
    }
    SSUserDataManager::setWorkData(1, gd->pendingRewardName);
    // One pass, after which the end callback gives the list back to the player.
    anim->setLoop(1);
    anim->setPosition({160, 347});
    anim->setCallbackForUserdata(this, callfuncND_selector(SceneQuestSelect::userDataCallback));
    anim->Set_EndCallback(this, callfunc_selector(SceneQuestSelect::setBadgeCompAnimeEnd));
    addChild(anim, kZStory, kTagRewardAnim);
}

// Undoes setBadgeCompAnime. It also runs directly when the animation could not be loaded, and then
// there is no animation child to remove.
void SceneQuestSelect::setBadgeCompAnimeEnd() {
    touchEnabled_ = true;
    removeChildByTag(kTagRewardAnim, true);
    removeChildByTag(kTagRewardDark, true);
    SSUserDataManager::Clear_AllTag(this);  // the reward's name
    // The button menu was removed, not hidden, so it is built again from the current area list.
    _Display_Button(areaList_);
    if (kite::Node* back = getChildByTag(kTagBackMenu)) back->setVisible(true);
    if (mapOverlay_) mapOverlay_->setVisible(true);
    showOverlay(_Get_SelectIndex(areaList_, areaList_.selectedId), false);
    setListFrame(false);
    setListFrame(true);
    mapTouchEnable();
}

// ---------------------------------------------------------------- stories

void SceneQuestSelect::playStory(const char* file) {
    // While storyLayer_ is set, further calls do nothing, so it must be null again before another
    // story can play.
    if (storyLayer_) return;
    touchEnabled_ = false;
    removeChildByTag(kTagButtonMenu, true);
    if (kite::Node* back = getChildByTag(kTagBackMenu)) back->setVisible(false);
    // The lock names the layer by its tag before the layer exists; the child added below must
    // carry this same tag. Nothing in this method ends the lock, so closing the story has to.
    touchLock_->beginInteractionExclusiveControl(true, kTagStoryLayer, this);
    AppSoundPlayer::stopBGM();
    storyLayer_ = new ScriptLayer();
    storyLayer_->create();
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // Centres the layer vertically: a layer 480 high in a window 568 high would sit at y = 44.
    storyLayer_->setPosition({0, (win.height - storyLayer_->getContentSize().height) / 2});
    addChild(storyLayer_, kZStory, kTagStoryLayer);
    // A null, empty or unavailable file only skips the loading; the layer is still shown and
    // started.
    if (file && *file && ResourceManager::check(RESOURCE_TYPE_SCRIPT, file)) {
        int size = 0;
        if (unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, file, size)) storyLayer_->Load_Script(bytes, size);
    }
    storyLayer_->Start();
}

// The three story buttons differ only in the script they pass on. Prologue and epilogue are read
// from areaList_ at the click, not when the button was made.
void SceneQuestSelect::clickStorySt(kite::Ref* sender) { playStory(areaList_.prologueFile); }

void SceneQuestSelect::clickStoryEd(kite::Ref* sender) { playStory(areaList_.epilogueFile); }

void SceneQuestSelect::clickStoryComp(kite::Ref* sender) { playStory(AreaListReader::kStoryCompleteScript); }

// ---------------------------------------------------------------- event links

void SceneQuestSelect::setEventButton(AreaList& list) {
    // Removed before the check, so a list without links ends up with no button and repeated calls
    // never stack two.
    removeChildByTag(kTagEventMenu, true);
    if (!list.linksPresent) return;
    MenuItemImageEx* button = MenuItemImageEx::create("stageselect_ivent2.png", "stageselect_ivent2.png", this,
                                                      menu_selector(SceneQuestSelect::_Click_Event));
    MenuEx* menu = MenuEx::create();
    if (!button || !menu) return;
    button->setPosition({282, 18});
    // Each face of the button gets its own animation, in its own slot, as a child of that face's
    // image, so it shows and hides together with the image.
    const struct {
        kite::Node* image;
        int anim, slot;
    } faces[] = {{button->getNormalImage(), kAnimEvent, kSlotEvent}, {button->getSelectedImage(), kAnimEventPressed, kSlotEventPressed}};
    for (const auto& f : faces) {
        if (!f.image) continue;
        if (SSPlayer* p = SSController::load(f.slot, f.anim, nullptr)) {
            p->setLoop(0);
            p->setPosition({45, 10});
            f.image->addChild(p, 1);
        }
    }
    menu->addChild(button);
    // With the button at (282, 18) inside the menu, it lands at (282, 285) in the scene.
    menu->setPosition({0, 267});
    addChild(menu, kZFrame, kTagEventMenu);
}

void SceneQuestSelect::_Click_Event(kite::Ref* sender) {
    // The popup counts as open while a child has this tag. That includes the slide out, so a click
    // during it is ignored too.
    if (getChildByTag(kTagEventPop)) return;
    touchEnabled_ = false;
    removeChildByTag(kTagButtonMenu, true);
    if (kite::Node* back = getChildByTag(kTagBackMenu)) back->setVisible(false);
    // From here on, each way of closing the popup has to pass through clickEventPopCloseEnd, which
    // ends the lock and brings the buttons back.
    touchLock_->beginInteractionExclusiveControl(true, kTagEventPop, this);

    // Every link gets a box, even a malformed one, so that index j means the same link in links_,
    // boxes and at.places.
    std::vector<map::LinkBox> boxes;
    for (const picojson::value& v : links_) {
        const picojson::object& link = asObject(v);
        map::LinkBox box;
        box.pickup = JSON::getBool(link, "pickup");
        box.bannerHeight = heightOf(JSON::getString(link, "image"));
        for (const picojson::value& b : JSON::getArray(link, "buttons"))
            box.buttonHeights.push_back(heightOf(JSON::getString(asObject(b), "image")));
        boxes.push_back(box);
    }
    const map::LinksLayout at = map::layoutLinks(boxes);
    kite::Layer* pop = UtilFunc::makeWindow(static_cast<int>(at.frameHeight), UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!pop) {
        // Without a window the closing step runs at once; otherwise the lock would wait for a
        // popup that never appears.
        clickEventPopCloseEnd();
        return;
    }
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    const float y = win.height / 2 + at.frameY;
    // Starts beyond the right edge and slides to the middle; x is the popup's left side. With a
    // window 320 wide and a half width of, say, 150, it moves from 470 to 10.
    pop->setPosition({win.width + map::kPopupHalfWidth, y});
    pop->runAction(kite::MoveTo::create(kPopSlide, {win.width / 2 - map::kPopupHalfWidth, y}));
    if (dark_) dark_->start();

    MenuEx* menu = MenuEx::create();
    if (menu) {
        for (size_t j = 0; j < boxes.size() && j < at.places.size(); ++j) {
            const picojson::object& link = asObject(links_[j]);
            const map::LinkPlace& place = at.places[j];
            // Four tags per link: j * 4 for the banner, then +1 to +3 for its buttons. The second
            // button of link 2 gets 2 * 4 + 1 + 1 = 10. A fourth button would take the next link's
            // banner tag, so the layout must not place more than three.
            const int tag = static_cast<int>(j) * 4;
            if (MenuItemSpriteEx* item = bannerItem(JSON::getString(link, "image"), map::kPopupHalfWidth, place.bannerY, tag,
                                                    this, menu_selector(SceneQuestSelect::_Click_EventLink)))
                menu->addChild(item);
            const picojson::array& buttons = JSON::getArray(link, "buttons");
            for (size_t b = 0; b < place.buttonX.size() && b < buttons.size(); ++b)
                if (MenuItemSpriteEx* item =
                        bannerItem(JSON::getString(asObject(buttons[b]), "image"), place.buttonX[b], place.buttonY,
                                   tag + 1 + static_cast<int>(b), this, menu_selector(SceneQuestSelect::_Click_EventLink)))
                    menu->addChild(item);
        }
        if (MenuItemImageEx* close = MenuItemImageEx::create("cmm_framebtn.png", "cmm_framebtn.png", this,
                                                              menu_selector(SceneQuestSelect::clickEventPopClose))) {
            UtilFunc::setButtonSetting(close);
            close->m_SE = kSeClose;
            // A negative y puts the button below the popup's origin; one 40 high would sit at -20.
            close->setPosition({map::kPopupHalfWidth, -close->getContentSize().height / 2});
            menu->addChild(close);
        }
        // The items use the popup's own coordinates, so the menu must start at its origin.
        menu->setPosition({0, 0});
        pop->addChild(menu, 5, kTagPopMenu);
    }
    WidgetSound::playSE(kSeOpen);
    addChild(pop, kZQueue, kTagEventPop);
}

void SceneQuestSelect::_Click_EventLink(kite::Ref* item) {
    auto* node = dynamic_cast<kite::Node*>(item);
    // A negative tag has to be turned away before the division: -1 / 4 is 0 in C++ and would pass
    // for link 0.
    if (!node || node->getTag() < 0) return;
    // Reverses the tags set in _Click_Event: 10 gives link 10 / 4 = 2 and part 10 % 4 = 2, its
    // second button. Part 0 is the banner.
    const size_t j = static_cast<size_t>(node->getTag() / 4);
    const int part = node->getTag() % 4;
    if (j >= links_.size()) return;
    const picojson::object& link = asObject(links_[j]);
    std::string path;
    if (part == 0) {
        path = JSON::getString(link, "url");
    } else {
        const picojson::array& buttons = JSON::getArray(link, "buttons");
        const size_t b = static_cast<size_t>(part - 1);
        // Only buttons the layout shows may open a page, even if the JSON lists more.
        if (b >= static_cast<size_t>(map::shownButtons(static_cast<int>(buttons.size())))) return;
        path = JSON::getString(asObject(buttons[b]), "url");
    }
    std::string url;
    // After a refusal the popup stays open with its lock, so another link can still be chosen.
    if (!map::linkUrl(gameData::Get_HostUrl(), path, url)) {
        Print_Msg(2, kSource, __LINE__, "link %d.%d: no page opened (an address of %zu characters, at most %zu)",
                  static_cast<int>(j), part, gameData::Get_HostUrl().size() + path.size(), map::kMaxUrl);
        return;
    }
    // The address is already in a local string, so it does not depend on links_ once the scene is
    // being shut down.
    termScene();
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
}

void SceneQuestSelect::clickEventPopClose(kite::Ref* sender) {
    kite::Node* pop = getChildByTag(kTagEventPop);
    if (!pop) return;
    // Stops a second click on the close button, or one on a link, while the popup slides out.
    if (auto* menu = dynamic_cast<kite::Layer*>(pop->getChildByTag(kTagPopMenu))) menu->setTouchEnabled(false);
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // The popup may still be sliding in; two moves at once would pull it both ways.
    pop->stopAllActions();
    // At x = win.width the popup's left side is at the screen edge, so it is out of sight. The
    // closing step comes last in the sequence because it removes the node that is moving.
    pop->runAction(kite::Sequence::create(kite::MoveTo::create(kPopSlide, {win.width, pop->getPositionY()}),
                                          kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::clickEventPopCloseEnd)),
                                          nullptr));
}

// Final step of closing, run after the slide or straight from _Click_Event when no window could be
// made. It restores what _Click_Event took away: the lock, touchEnabled_, the button menu and the
// back menu.
void SceneQuestSelect::clickEventPopCloseEnd() {
    if (dark_) dark_->end();
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagEventPop, true);
    touchEnabled_ = true;
    _Display_Button(areaList_);
    if (kite::Node* back = getChildByTag(kTagBackMenu)) back->setVisible(true);
}

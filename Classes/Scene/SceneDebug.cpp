/*
 * Runs a settings screen whose four text buttons share one handler, told apart by tag. initScene
 * builds the buttons in tag order and derives the current server pair from the stored host URL.
 * Each press then changes a setting and, except for the delete button, rewrites that button's own
 * label. Apart from the frame-rate flag and the pair index, the settings live in gameData and the
 * engine's director, so they outlast the screen. termScene touches only the sound channel and
 * leaves those settings as they are.
 */
#include "Scene/SceneDebug.h"

#include <cstdlib>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneRoutes.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MenuItemLabel.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace {

// The built-in pairs: pairs 1 to 4 share one resource server, 5 to 10 another.
const char* const kDevResource = "https://res-dev.mivet-app.net/";
const char* const kLiveResource = "https://res-live.mivet-app.net/";
// The position in this table is the pair's index and must match URL_TEXT, since the label and the
// addresses are looked up with the same number. The entries hold std::string and are filled in
// during start-up, so a static initialiser in another source file must not rely on them.
const SceneDebug::ServerPair kDefaults[SceneDebug::kServers] = {
    {"https://game.mivet-app.net/", "https://res.mivet-app.net/"},
    {"https://develop1.mivet-app.net/", kDevResource},
    {"https://develop2.mivet-app.net/", kDevResource},
    {"https://opendev1.mivet-app.net/", kDevResource},
    {"https://opendev2.mivet-app.net/", kDevResource},
    {"https://production.mivet-app.net/", kLiveResource},
    {"https://server1.mivet-app.net/", kLiveResource},
    {"https://server2.mivet-app.net/", kLiveResource},
    {"https://server3.mivet-app.net/", kLiveResource},
    {"https://server4.mivet-app.net/", kLiveResource},
    {"https://server5.mivet-app.net/", kLiveResource},
};

std::string setting(int index, const char* which, const std::string& fallback) {
    // Index 3 with "GAME" gives MIVET_DEBUG_SERVER_3_GAME_URL.
    const std::string name = "MIVET_DEBUG_SERVER_" + std::to_string(index) + "_" + which + "_URL";
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty counts as not set, so an address cannot be blanked this
    // way.
    return value && *value ? std::string(value) : fallback;
}

}  // namespace

const char* const SceneDebug::URL_TEXT[kServers] = {
    "Host Original", "Host Develop1", "Host Develop2", "Host OpenDev1", "Host OpenDev2", "Host Production",
    "Host Server1",  "Host Server2",  "Host Server3",  "Host Server4",  "Host Server5",
};

SceneDebug::ServerPair SceneDebug::serverPair(int index) {
    if (index < 0 || index >= kServers) index = 0;
    const ServerPair& d = kDefaults[index];
    // The two halves are resolved separately: overriding only the game address of a pair keeps its
    // built-in resource address.
    return {setting(index, "GAME", d.host), setting(index, "RESOURCE", d.resource)};
}

// Overrides take part in the match because the addresses come from serverPair. When several pairs
// match, the lowest index wins.
int SceneDebug::serverIndexOf(const std::string& hostUrl) {
    for (int i = 0; i < kServers - 1; ++i) {
        const std::string host = serverPair(i).host;
        // An empty search string is found in any URL, so without the first test an empty host
        // would match everything.
        if (!host.empty() && hostUrl.find(host) != std::string::npos) return i;
    }
    if (hostUrl == serverPair(kServers - 1).host) return kServers - 1;
    return kFallbackIndex;
}

const char* SceneDebug::scriptLabel(bool cacheUse) { return cacheUse ? "script cache use" : "script update"; }

// The tag is not a parameter but the running count, so the order of the calls in initScene decides
// which kButton constant a button answers to. A label or item that cannot be created uses up no
// number.
kite::MenuItemLabel* SceneDebug::addTextButton(kite::Node* layer, const char* label, float x, float y) {
    if (!layer) return nullptr;
    kite::LabelTTF* text = kite::LabelTTF::create(label ? label : "", "Arial", 20);
    kite::MenuItemLabel* item = text ? kite::MenuItemLabel::create(text, this, menu_selector(SceneDebug::onButton)) : nullptr;
    if (!item) return nullptr;
    const int tag = buttons_++;
    item->setTag(tag);
    // The item is placed by its centre, so half its width is added: 100 wide at x 20 puts the
    // centre at 70.
    item->setPosition(kite::Vec2(x + item->getContentSize().width / 2, y));
    kite::Menu* menu = kite::Menu::create(item, nullptr);
    if (!menu) return item;
    menu->setPosition(kite::Vec2(0, 0));
    // The menu carries the same tag as its item; button() relies on this and looks the tag up
    // twice.
    layer->addChild(menu, 200, tag);
    return item;
}

void SceneDebug::initScene() {
    fps_ = true;
    setTouchEnabled(true);
    kite::Layer* empty = kite::Layer::create();
    kite::Layer* buttons = kite::Layer::create();
    if (empty) addChild(empty, 0, kTagEmptyLayer);
    if (buttons) addChild(buttons, 0, kTagButtonLayer);
    // Must come before the first addTextButton, so that the four calls below get tags 0 to 3 as
    // kButtonFps to kButtonUidDelete expect.
    buttons_ = 0;

    addTextButton(buttons, "FPS DISP ON", kButtonX, 400);
    // Only the label follows the fallback: with an unknown address it reads "Host OpenDev1" (index
    // 3) while the stored URLs stay untouched. The first press then moves on to index 4 and stores
    // that pair.
    serverIndex_ = serverIndexOf(gameData::Get_HostUrl());
    addTextButton(buttons, URL_TEXT[serverIndex_], kButtonX, 370);
    // The title button is made by hand and hung on the other layer, so it takes no number from the
    // text buttons' count.
    if (kite::MenuItemImage* title = kite::MenuItemImage::create("footer_btn_title.png", "footer_btn_title.png",
                                                                 "footer_btn_title.png", this,
                                                                 menu_selector(SceneDebug::clickTitle))) {
        UtilFunc::setButtonSetting(title);
        title->setPosition(kite::Vec2(250, 370));
        if (kite::Menu* menu = kite::Menu::create(title, nullptr)) {
            menu->setPosition(kite::Vec2(0, 0));
            if (empty) empty->addChild(menu);
        }
    }
    addTextButton(buttons, scriptLabel(gameData::getInstance()->scriptCacheUse), kButtonX, 340);
    addTextButton(buttons, "uid delete", kButtonX, 260);

    // Brings the engine in line with the first label, whatever the display was set to before.
    kite::Director::getInstance()->setDisplayStats(fps_);

    if (GlobalFotter* footer = GlobalFotter::create()) {
        footer->Create_UI();
        addChild(footer, 200, kTagFooter);
    }
    if (r4StatusBar* header = r4StatusBar::create(this)) {
        header->Create_UI(r4StatusBar::STATUS_BAR_MODE_BACK, true, false);
        header->Set_ButtonEnable(true, false);
        addChild(header, 200);
    }
    schedule(schedule_selector(SceneDebug::updateScene));
}

void SceneDebug::termScene() {
    zephraBase::Sound::Device* device = zephraBase::Sound::Device::getDevice();
    device->stop(kMusicChannel);
    device->unbind(kMusicChannel);
    // The sound player hears of it, or it would take its track for still
    // playing and never start it again.
    if (AppSoundPlayer::bgmSlot() == kMusicChannel && AppSoundPlayer::isBgmPlaying()) AppSoundPlayer::stopBGM();
}

// Two lookups with one tag: first the menu on the button layer, then the item inside it. Null when
// either is missing.
kite::MenuItemLabel* SceneDebug::button(int tag) const {
    kite::Node* layer = getChildByTag(kTagButtonLayer);
    kite::Node* menu = layer ? layer->getChildByTag(tag) : nullptr;
    return menu ? dynamic_cast<kite::MenuItemLabel*>(menu->getChildByTag(tag)) : nullptr;
}

std::string SceneDebug::buttonLabel(int tag) const {
    kite::MenuItemLabel* item = button(tag);
    auto* label = item ? dynamic_cast<kite::LabelTTF*>(item->getLabel()) : nullptr;
    return label ? label->getString() : std::string();
}

void SceneDebug::setLabel(int tag, const char* text) {
    kite::MenuItemLabel* item = button(tag);
    if (!item) return;
    // The text goes in first because the width read below has to be that of the new text.
    item->setString(text);
    // The left edge stays where the button was put.
    item->setPositionX(kButtonX + item->getContentSize().width / 2);
}

void SceneDebug::onButton(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!item) return;
    gameData* gd = gameData::getInstance();
    switch (item->getTag()) {
        case kButtonFps:
            fps_ = !fps_;
            setLabel(kButtonFps, fps_ ? "FPS DISP ON" : "FPS DISP OFF");
            kite::Director::getInstance()->setDisplayStats(fps_);
            break;
        case kButtonServer: {
            // Steps through the pairs in a ring: after 10 comes 0.
            serverIndex_ = (serverIndex_ + 1) % kServers;
            setLabel(kButtonServer, URL_TEXT[serverIndex_]);
            const ServerPair pair = serverPair(serverIndex_);
            // Both addresses are replaced together so that the game server and the resource server
            // stay a matching pair.
            gameData::Set_HostUrl(pair.host);
            gameData::Set_HostResUrl(pair.resource);
            break;
        }
        case kButtonScript:
            gd->scriptCacheUse = !gd->scriptCacheUse;
            setLabel(kButtonScript, scriptLabel(gd->scriptCacheUse));
            break;
        case kButtonUidDelete: {
            // The device key goes with the file: the next start registers a new device.
            const std::string path = AppDatabase::Get_SaveDBPath();
            // The file is removed before DB_Init runs, so the database is set up without the old
            // one. An empty path skips only the removal.
            if (!path.empty()) zephraBase::IO::Directory::getIMP()->remove(path.c_str());
            AppDatabase::DB_Init();
            break;
        }
        default: break;
    }
}

void SceneDebug::clickTitle(kite::Ref*) { SceneRoutes::replaceDirect(SceneId::Start); }

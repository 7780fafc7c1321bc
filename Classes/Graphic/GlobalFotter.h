// The footer bar along the bottom of the main screens: five buttons (quest
// select, the mivet menu window, the gacha page, the arena, the footer
// menu window), the gacha badge, the mivet alert and the bath balloon. The
// two windows pop up over the scene layer with further destinations:
// screens, reached through the navigation unit, and the game server's
// pages, shown in the web page scene (UtilFunc::callWebView).
//
//   GlobalFotter* footer = GlobalFotter::create(this);   // this: the scene layer
//   addChild(footer, 300, -9996);
//   footer->Create_UI();                                 // buttons live 0.5 s later
//   footer->setOpenCallback(this, callfunc_selector(SceneOption::onPopup));
//   header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
//   ...
//   GlobalFotter::setDownloadResource(downloadLayer);    // the start scene: the six pictures
//
// Leaving: every destination runs termScene first (the footer stops for
// good, then the scene layer's own termScene runs once), then the next
// screen replaces the running one directly (the scene left is not torn
// down a second time) or the web page scene opens. The debug rows' cache
// purge (tag 102) stays on the screen and tears nothing down. destinationOfButton,
// destinationOfMenu and destinationOfMivet are the table behind the
// buttons and the two windows' rows.
//
// Popups: each takes the scene layer's touches through a touch lock that
// records every layer's touch flag and hands them back when it closes. The
// footer menu window leaves touch only to layers tagged -9996; the mivet
// window to kMivetLockTag, a tag no layer of the game has (the header's
// back menu is tag 20000, the mivet window's own, and must not stay live
// behind the window). On the web page scene a popup also takes the touches
// from the native web view (view id 1) and gives them back when it closes.
//
// A footer picture that is neither in the cache nor downloadable becomes a
// grey placeholder of a button's size, so every button exists. Web page
// addresses carry the session: they are never logged.
//
// The scene layer and the callback targets are not retained and must
// outlive the footer (it is their child). Game thread only.
#pragma once
#include <memory>
#include <string>

#include "Scene/SceneRoutes.h"
#include "engine/Layer.h"
#include "zephra/base/scene/ZPInteractionControl.h"

class ResourcesDownloadLayer;
namespace kite {
class Menu;
class MenuItem;
}  // namespace kite

class GlobalFotter : public kite::Layer {
public:
    // ---- node tags
    static constexpr int kTagButtonMenu = 10000;   // on the footer
    static constexpr int kTagGachaBadge = 20001;
    static constexpr int kTagBathBalloon = 120000;
    static constexpr int kTagMivetAlert = 2;       // on the footer and in the mivet window
    static constexpr int kTagDimming = 999999889;  // on the scene layer
    static constexpr int kTagMenuWindow = 999999888;
    static constexpr int kTagMivetWindow = 20000;
    static constexpr int kTagMenuWindowMenu = 20003;
    static constexpr int kTagMivetWindowMenu = 20002;
    static constexpr int kTagCloseStrip = 999999890;
    // The touch locks' tags: what stays live while a window is open.
    static constexpr int kMenuLockTag = -9996;
    static constexpr int kMivetLockTag = 999999887;
    static constexpr int kPopupZ = 10000;
    static constexpr int kOpenSE = 13;
    static constexpr float kButtonsLiveAfter = 0.5f;
    static constexpr int kWebViewId = 1;
    static constexpr int kResourceType = 20;
    static constexpr const char* kMenuLayout = "fotter_menu.ini";
    static constexpr const char* kMivetLayout = "fotter_mivet.ini";
    // The five buttons' pictures in button order, then the mivet alert.
    static const char* const kImages[6];

    // ---- where a button or a window row leads
    struct Destination {
        enum Kind {
            None,       // nothing
            Scene,      // scene replaces the running one
            WebPage,    // page: a format of the game server's base URL ("%s") and the user id ("%d")
            Title,      // a new start scene
            Options,    // the options scene, optionsAccountOnly set first
            DeckOrganize,  // the deck organize scene, returning to my page
            MivetWindow,   // opens the mivet window
            MenuWindow,    // opens the footer menu window
            PurgeCaches,   // animation and script caches deleted, then a message box
        };
        Kind kind = None;
        SceneId scene = SceneId::Start;
        const char* page = nullptr;
        bool accountOnly = false;
    };
    static Destination destinationOfButton(int tag);
    static Destination destinationOfMenu(int tag);
    static Destination destinationOfMivet(int tag);
    // The page's address: "%s" the base URL, "%d" the user id.
    static std::string pageUrl(const char* page, const std::string& base, int userId);
    // x of button i's centre when the buttons before it are widths[0..i-1]
    // wide: each next button starts at the integer part of the previous end.
    static float buttonCentreX(const float* widths, int i);

    // Autoreleased; the scene layer may be null (the parent is used).
    static GlobalFotter* create(kite::Layer* sceneLayer);
    static GlobalFotter* create() { return create(nullptr); }
    ~GlobalFotter() override;
    void onEnter() override;

    void Create_UI();
    // Queues the six pictures (resource type 20) on a download layer.
    static void setDownloadResource(ResourcesDownloadLayer* queue);
    // Not the layer's own switch: the touch locks flip that on every layer
    // they walk, and must not disable the buttons for good; an int hides
    // the engine's virtual as the header bar's does.
    void setTouchEnabled(int enable);
    bool isPopup() const;
    void setWebViewTouch(bool enable);
    void setGachaCount();
    void setMivetAlertVisible(bool visible);
    void startBathAnim();
    void termScene();

    void setButtonCallback(kite::Ref* target, kite::SEL_MenuHandler selector);
    void setOpenCallback(kite::Ref* target, kite::SEL_CallFunc selector);
    void setCloseCallback(kite::Ref* target, kite::SEL_CallFunc selector);
    // A label item (next counter tag, target onMenuButton) in its own menu
    // at z 200 on the layer.
    kite::MenuItem* addTextButton(kite::Node* layer, const char* text, const kite::Vec2& at);

    // ---- callbacks (menu items)
    void _CallBack(kite::Ref* sender);
    void onMenuButton(kite::Ref* sender);
    void onMivetMenuButton(kite::Ref* sender);
    void _On_CloseWin(kite::Ref* sender);
    void onCloseMivetWin(kite::Ref* sender);

    // ---- observers
    bool isEnabled() const { return enabled_; }
    bool isMivetAlert() const { return mivetAlert_; }
    kite::Menu* getButtonMenu() const;
    kite::Node* popupParent() const;

private:
    void _Open_MenuWindow();
    void openMivetWindow();
    void startMivetAlert();
    void _Enable_Buttons();
    void _Close_WinAnim();
    void _Take_Touches(int lockTag);
    void _Popup_Opened();
    void _Close_Window(kite::Node* window, int menuTag, const kite::Vec2& to);
    void _Go(const Destination& d);
    kite::Node* _Button_Image(const char* name);

    bool enabled_ = false;
    bool mivetAlert_ = false;
    int textButtonTag_ = 100;
    kite::Layer* sceneLayer_ = nullptr;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    kite::Ref* buttonTarget_ = nullptr;
    kite::SEL_MenuHandler buttonSelector_ = nullptr;
    kite::Ref* openTarget_ = nullptr;
    kite::SEL_CallFunc openSelector_ = nullptr;
    kite::Ref* closeTarget_ = nullptr;
    kite::SEL_CallFunc closeSelector_ = nullptr;
};

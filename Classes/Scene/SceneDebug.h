// The developer screen: four text buttons and a title button. They switch
// the engine's frame-rate display, step the client through eleven server
// pairs (the game server's and the resource server's base URLs), toggle
// the script cache (gameData::scriptCacheUse), delete the save database
// (a new device key on the next start) and go back to the title.
//
//   SceneRoutes::replace(SceneId::Debug);   // the start scene's toDebug, footer row 101
//
// Only debug builds have it (MIVET_BATTLE_DEBUG, as the battle's developer
// menu): without it the navigation unit's Debug entry leaves the screen as
// it is and the footer's row 101 leads nowhere.
//
// The server pairs are settings: built-in defaults, each address replaced
// by MIVET_DEBUG_SERVER_<i>_GAME_URL and MIVET_DEBUG_SERVER_<i>_RESOURCE_URL
// (i from 0 to 10) when those are set, read at every use.
//
// Nodes: child tag 0 an empty layer (the title button's menu), tag 1 the
// button layer (each text button in its own menu tagged as the button, 0
// to 3), tag 2 the footer; the header. Game thread only.
#pragma once
#include <string>

#include "zephra/base/scene/ZPScene.h"

namespace kite {
class MenuItemLabel;
class Node;
}  // namespace kite

class SceneDebug : public zephraBase::ZPScene<SceneDebug> {
public:
    static constexpr const char* kSceneName = "SceneDebug";
    static constexpr int kServers = 11;
    // The index the current address falls back to when it is none of the pairs'.
    static constexpr int kFallbackIndex = 3;
    static const char* const URL_TEXT[kServers];

    static constexpr int kTagEmptyLayer = 0;
    static constexpr int kTagButtonLayer = 1;
    static constexpr int kTagFooter = 2;
    static constexpr int kButtonFps = 0, kButtonServer = 1, kButtonScript = 2, kButtonUidDelete = 3;
    static constexpr float kButtonX = 20;
    static constexpr int kMusicChannel = 8;

    struct ServerPair {
        std::string host;      // the game server's base URL
        std::string resource;  // the resource server's
    };
    // The pair of an index (0 to 10; any other index: pair 0).
    static ServerPair serverPair(int index);
    // The first of pairs 0 to 9 whose game server address occurs in the
    // URL, else 10 when it is pair 10's, else 3.
    static int serverIndexOf(const std::string& hostUrl);
    static const char* scriptLabel(bool cacheUse);  // "script cache use" / "script update"

    void initScene() override;
    void termScene() override;
    void touchesBegan(const kite::TouchSet&) override {}
    void touchesMoved(const kite::TouchSet&) override {}
    void touchesEnded(const kite::TouchSet&) override {}
    void updateScene(float) {}
    void voiceEnd() {}

    // A label button whose left edge is at x, centred on y, tagged with the
    // next count, in its own menu on the layer.
    kite::MenuItemLabel* addTextButton(kite::Node* layer, const char* label, float x, float y);
    void onButton(kite::Ref* sender);
    void clickTitle(kite::Ref* sender);

    // ---- observers
    bool isFpsDisplay() const { return fps_; }
    int serverIndex() const { return serverIndex_; }
    // The label of text button tag ("" when there is none).
    std::string buttonLabel(int tag) const;
    kite::MenuItemLabel* button(int tag) const;

private:
    void setLabel(int tag, const char* text);

    bool fps_ = true;
    int serverIndex_ = 0;
    int buttons_ = 0;
};

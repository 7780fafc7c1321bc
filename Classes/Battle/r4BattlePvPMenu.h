// The panel before an arena battle: the opponent the pre-battle reply
// offers (leader card, name, level, cost, defence record, the elements of
// its three line leaders), the player's arena rank with its emblem, attack
// count, combo timer and result icon, and below them the player's five
// decks as pages side by side that a finger flicks or drags between. A
// start button (enabled only for a complete deck) and a change button
// (enabled while changes are left). The panel decides nothing: the battle
// scene polls its two request flags in its pre-battle mode and does the
// server work.
//
//   r4BattlePvPMenu* menu = r4BattlePvPMenu::create();
//   menu->Create_UI();                         // once, before the first setInfo
//   menu->setInfo(pre);                        // again after every change of opponent
//   holder->addChild(menu, 0, 0);
//   ... every frame of the pre-battle mode:
//   if (menu->isStartRequested()) start(menu->getCurrentDeck());
//   else if (menu->isChange()) askForAnotherOpponent();
//
// Children (tags): 0 to 4 the deck pages (page i shows deck i; z 290), 5
// the opponent's labels, 17 the start button, 33 the change button, 19 and
// 20 the arrows, 21 to 25 the deck indicators (25 for deck 0 .. 21 for deck
// 4), 32 the opponent's leader, 35 the rank emblem, 36 the result icon, 42
// to 44 the opponent's line elements (lines 3, 2, 1), 45 the streak number;
// every other row of "battle_prepare.ini" is a plain picture. A page holds
// its decorations, its leaders' elements (5, 4, 3 for lines 0, 1, 2), its
// indicator (10 on page 0 .. 6 on page 4), the markers 13 (main), 12
// (offensive), 11 (defensive), the leader card (18) and its labels (400).
//
// Touches: one targeted delegate of priority 0 that swallows what it
// takes; the buttons' menus see a touch first. The buttons are disabled
// while the panel holds a touch and given back when it ends. A release
// moves to the neighbouring deck after a flick (a last move of 5 points or
// more in the drag's direction) or a drag of 160 points; deck 0 does not
// go right and deck 4 not left. A slide takes ten frames.
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include <string>

#include "Common/HTTP_PRE_BATTLE.h"
#include "Common/UserDeck.h"
#include "engine/Layer.h"

class SpriteButton;
class OrderTable;
namespace kite {
class LabelTTF;
}

class r4BattlePvPMenu : public kite::Layer {
public:
    static constexpr int kTagStart = 17;
    static constexpr int kTagChange = 33;
    static constexpr int kTagInfoLayer = 5;
    static constexpr int kTagArrowRight = 19;  // hidden on deck 4
    static constexpr int kTagArrowLeft = 20;   // hidden on deck 0
    static constexpr int kTagIndicatorLast = 21;
    static constexpr int kTagIndicatorFirst = 25;  // deck 0
    static constexpr int kTagLeader = 32;
    static constexpr int kTagEmblem = 35;
    static constexpr int kTagResultIcon = 36;
    static constexpr int kTagStreak = 45;
    static constexpr int kTagPageInfo = 400;
    static constexpr int kPageZ = 290;
    static constexpr float kPageWidth = 320.0f;
    static constexpr float kFlickMove = 5.0f;   // a last move this long is a flick
    static constexpr float kDragTurn = 160.0f;  // a slow drag this long turns the page
    static constexpr int kSlideFrames = 10;
    static constexpr const char* kLayout = "battle_prepare.ini";

    // The slide state.
    enum { SLIDE_IDLE = -1, SLIDE_START = 0, SLIDE_MOVING = 1, SLIDE_ARRIVED = 2 };

    // One page's slide record.
    struct Slide {
        float restX = 0;
        float targetX = 0;
        float step = 0;
        int frames = 0;
    };

    // Null when the layer cannot be made. Flags cleared, slide idle, target deck 0.
    static r4BattlePvPMenu* create();
    ~r4BattlePvPMenu() override;

    // Copies the game state's decks and builds the panel (the current deck
    // is the offensive one); schedules the per-frame update.
    void Create_UI();
    // Copies the record and fills the opponent's and the decks' information.
    void setInfo(HTTP_PRE_BATTLE info);
    const HTTP_PRE_BATTLE& getInfo() const { return info_; }

    // ---- the buttons (menu callbacks) and the scene's polling
    void startBattle(kite::Ref* sender = nullptr);
    // Requests a change while the copied reply's change count is above 0.
    void change(kite::Ref* sender = nullptr);
    // Takes the change request: true once per request pressed on the
    // change button's own item.
    bool isChange();
    bool isStartRequested() const { return startRequested_; }
    // True while either button is being pressed.
    bool isSpriteButtonSelected() const;

    // Nothing while a button is pressed; else the start button's touch
    // (recoloured) and its opacity 255 or 100.
    void startButtonEnable(bool enable);
    // Enabled exactly when the current deck is complete (slots 1, 4, 7).
    void startButtonEnable();
    void changeButtonEnable(bool enable);
    // Both buttons as a touch on the panel wants them (see the .cpp).
    void setEnableSpriteButton(bool enable);
    bool isStartEnabled() const;
    bool isChangeEnabled() const;

    // ---- pages and slides
    void updateDeckPos(bool animated);
    void updateDeckPosSub(bool animated, int centre);
    void slideDeck();
    void update(float dt) override;

    // ---- touches
    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;
    void registerWithTouchDispatcher() override;

    int getCurrentDeck() const { return currentDeck_; }
    int getTargetDeck() const { return targetDeck_; }
    int getSlideState() const { return slideState_; }
    const Slide& getSlide(int page) const { return slides_[page]; }
    bool isDragBlocked() const { return dragBlocked_; }
    kite::Node* getPage(int deck) const;

private:
    SpriteButton* button(int tag) const;
    void recheckStart();
    // Puts a picture in place of the node of that tag (its position, z and
    // tag kept); the old node goes. Null, the old node kept, when the
    // picture cannot be made.
    static kite::Node* replaceNode(kite::Node* parent, int tag, kite::Node* picture);
    void buildPage(const OrderTable& table, int deck);
    void buildLabels();
    void fillOpponent();
    void fillResultIcon();
    void fillDecks();
    void updateComboTimer();
    int secondsLeft() const;
    kite::LabelTTF* infoLabel(int row) const;

    UserDeck decks_;
    int currentDeck_ = 0;
    int targetDeck_ = 0;
    kite::Vec2 touchStart_;
    kite::Vec2 touchLast_;
    Slide slides_[UserDeck::kDecks];
    int slideState_ = SLIDE_IDLE;
    bool deckComplete_ = false;
    bool changeRequested_ = false;
    bool dragBlocked_ = false;
    float moveDistance_ = 0;
    HTTP_PRE_BATTLE info_;
    bool startRequested_ = false;
    bool built_ = false;
    bool startCheckPending_ = false;  // the deck check met a pressed button
    // Without the layout there are no buttons: what they would be.
    bool startEnabled_ = false;
    bool changeEnabled_ = false;
};

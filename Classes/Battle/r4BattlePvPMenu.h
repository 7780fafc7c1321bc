// The panel before an arena battle: the opponent the pre-battle reply
// offers, the player's decks to choose from, a start button and a change
// button. The panel decides nothing: the battle scene polls its two
// request flags in its pre-battle mode and does the server work.
//
//   r4BattlePvPMenu* menu = r4BattlePvPMenu::create();
//   menu->Create_UI();                         // once, before the first setInfo
//   menu->setInfo(pre);                        // again after every change of opponent
//   holder->addChild(menu, 0, 0);
//   ... every frame of the pre-battle mode:
//   if (menu->isStartRequested()) start(menu->getCurrentDeck());
//   else if (menu->isChange()) askForAnotherOpponent();
//
// This form holds the panel's contract with the scene: the deck choice
// starts at the offensive deck, the start button is enabled only for a
// complete deck, the change button only while changes are left. Its
// buttons are the layout rows 17 (start) and 33 (change) of
// "battle_prepare.ini" when that layout is cached. Autoreleased, owned by
// its parent. Game thread only.
#pragma once
#include "Common/HTTP_PRE_BATTLE.h"
#include "Common/UserDeck.h"
#include "engine/Layer.h"

class SpriteButton;

class r4BattlePvPMenu : public kite::Layer {
public:
    static constexpr int kTagStart = 17;
    static constexpr int kTagChange = 33;
    static constexpr const char* kLayout = "battle_prepare.ini";

    static r4BattlePvPMenu* create();

    // Copies the game state's decks; the current deck is the offensive one.
    void Create_UI();
    void setInfo(HTTP_PRE_BATTLE info);
    const HTTP_PRE_BATTLE& getInfo() const { return info_; }

    // ---- the buttons (menu callbacks)
    void startBattle(kite::Ref* sender = nullptr);
    // Requests a change while the reply's change count is above 0.
    void change(kite::Ref* sender = nullptr);
    // Takes the change request (true once per request).
    bool isChange();
    bool isStartRequested() const { return startRequested_; }
    bool isSpriteButtonSelected() const;

    void startButtonEnable(bool enable);
    // Enabled exactly when the current deck is complete.
    void startButtonEnable();
    void changeButtonEnable(bool enable);
    void setEnableSpriteButton(bool enable);
    bool isStartEnabled() const { return startEnabled_; }
    bool isChangeEnabled() const { return changeEnabled_; }

    int getCurrentDeck() const { return currentDeck_; }
    void setCurrentDeck(int deck);

private:
    SpriteButton* button(int tag) const;

    UserDeck decks_;
    int currentDeck_ = 0;
    bool deckComplete_ = false;
    bool changeRequested_ = false;
    bool startRequested_ = false;
    bool startEnabled_ = false;
    bool changeEnabled_ = false;
    HTTP_PRE_BATTLE info_;
};

// The presentation the skill rules drive: the status icons over each card,
// the startup-skill icons and the skills' sound effects. The battle scene
// fills it with its animation players; tests record the calls.
//
//   class SkillIcons : public r4BattleSkillView { ... };
//   skill->Set_View(&icons);                  // null: nothing is shown or played
//
// The rules decide what is visible and when an icon restarts; the view only
// shows it. Calls come on the game thread, during the rule that caused them.
#pragma once

struct PLAYER_INFO;
struct SB_CARD_INFO;

class r4BattleSkillView {
public:
    // Startup icons of a card.
    enum StartupIcon { STARTUP_ICON_ATTACK = 0, STARTUP_ICON_HP = 1, STARTUP_ICON_SHIELD = 2 };

    virtual ~r4BattleSkillView() = default;

    // ---- status icons; group is SB_CARD_INFO::StatusGroup (hpup, stun,
    // power, damageDown, shieldDown)
    virtual void Set_StatusIcon(PLAYER_INFO* side, SB_CARD_INFO* card, int group, bool visible) = 0;
    // Restart the group's icon animation: frame 0, step 1, looping, loop count cleared.
    virtual void Restart_StatusIcon(PLAYER_INFO* side, SB_CARD_INFO* card, int group) = 0;

    // ---- startup icons
    // The card already has its icon holder.
    virtual bool Has_StartupIcons(PLAYER_INFO* side, SB_CARD_INFO* card) = 0;
    // Create the holder under the card's startup idle node of the opening
    // timeline: three hidden looping animations, tags 0 attack, 1 HP,
    // 2 shield, with these animation numbers.
    virtual void Create_StartupIcons(PLAYER_INFO* side, SB_CARD_INFO* card, int attackAnim, int hpAnim,
                                     int shieldAnim) = 0;
    // Visible, frame 0, loop count cleared.
    virtual void Show_StartupIcon(PLAYER_INFO* side, SB_CARD_INFO* card, int icon) = 0;

    // ---- sound
    virtual void Play_Effect(int soundId) = 0;
};

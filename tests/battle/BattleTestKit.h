// Shared pieces of the battle rule tests: scripted random draws, a battle
// scene stand-in that records the damage and heals it is asked for, a view
// that records icons and sounds, diagnostics capture and card builders.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/BattleExchange.h"
#include "Battle/PLAYER_INFO.h"
#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleRandom.h"
#include "Battle/r4BattleSkillView.h"
#include "Common/PrintMsg.h"
#include "engine/MessageBox.h"

namespace battle_test {

// The draws the rules take, scripted: each Draw() pops the next value; a draw
// past the script answers 0 and counts as an overdraw.
struct Draws {
    static inline std::deque<long> script;
    static inline int taken = 0;
    static inline int overdrawn = 0;

    static long next() {
        ++taken;
        if (script.empty()) {
            ++overdrawn;
            return 0;
        }
        long v = script.front();
        script.pop_front();
        return v;
    }
    static void install(std::vector<long> values = {}) {
        script.assign(values.begin(), values.end());
        taken = 0;
        overdrawn = 0;
        r4BattleRandom::Set_Source(&next);
    }
    static void remove() { r4BattleRandom::Set_Source(nullptr); }
};

// The diagnostics written while alive: every line is posted (acc_type bit 0),
// so the sender sees them all.
class Diagnostics {
public:
    Diagnostics() {
        iAccType = 1;
        kite::MessageBoxRecorder::getInstance()->clear();
        PrintMsg::setSender([this](const char*, const std::string& body) {
            bodies_.push_back(JSON::getString(JSON::JSONParse(body.c_str()), "error"));
        });
    }
    ~Diagnostics() {
        PrintMsg::setSender(nullptr);
        iAccType = 0;
    }
    std::vector<std::string> lines() const { return bodies_; }
    bool any(const std::string& needle) const {
        for (const std::string& b : bodies_)
            if (b.find(needle) != std::string::npos) return true;
        return false;
    }
    size_t boxes() const { return kite::MessageBoxRecorder::getInstance()->records().size(); }
    void clear() {
        bodies_.clear();
        kite::MessageBoxRecorder::getInstance()->clear();
    }

private:
    std::vector<std::string> bodies_;
};

struct DamageCall {
    PLAYER_INFO* side;
    int damage;
    bool showCritical;
    int shown;
    int line;
};

struct HealCall {
    PLAYER_INFO* side;
    int amount;
    STATUS_INFO_SUB* filter;
    int slot;
    bool allLines;
    int line;
};

// The battle scene's part as the rules see it. With `applying` set, damage
// and heals also change the sides through that exchange's arithmetic, as
// the scene's own steps do.
class FakeHost : public r4BattleHost {
public:
    BattleExchange* applying = nullptr;
    bool tutorial = false;
    bool quest = false;
    bool questSupporter = false;
    std::vector<int> masu;
    BATTLE_SUPPORT_DATA support;
    r4BattleLog log;
    std::vector<DamageCall> damages;
    std::vector<HealCall> heals;
    std::vector<std::string> order;  // "damage" / "heal" in call order

    bool Is_Tutorial() const override { return tutorial; }
    bool isQuest() const override { return quest; }
    bool Check_MasuNo(int n) const override {
        for (int m : masu)
            if (m == n) return true;
        return false;
    }
    bool Has_QuestSupporter() const override { return questSupporter; }
    const BATTLE_SUPPORT_DATA& Get_SupportData() const override { return support; }
    r4BattleLog* Get_BattleLog() override { return &log; }
    void Damage_HP(PLAYER_INFO* side, int damage, bool showCritical, int shown, int line) override {
        damages.push_back({side, damage, showCritical, shown, line});
        order.push_back("damage");
        if (applying) applying->Apply_Damage(side, damage, line);
    }
    bool Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB* filter, int slot, bool allLines, int line) override {
        heals.push_back({side, amount, filter, slot, allLines, line});
        order.push_back("heal");
        if (applying) applying->Apply_Heal(side, amount, line);
        return true;
    }
};

// Records every view call as text: "icon p3 g1 on", "restart p3 g2",
// "create p3 185 189 187", "show p3 0", "sound 145" (p = the card's place).
class FakeView : public r4BattleSkillView {
public:
    std::vector<std::string> calls;
    std::vector<const SB_CARD_INFO*> holders;  // cards that already have startup icons

    void Set_StatusIcon(PLAYER_INFO*, SB_CARD_INFO* card, int group, bool visible) override {
        calls.push_back("icon p" + std::to_string(card->place) + " g" + std::to_string(group) + (visible ? " on" : " off"));
    }
    void Restart_StatusIcon(PLAYER_INFO*, SB_CARD_INFO* card, int group) override {
        calls.push_back("restart p" + std::to_string(card->place) + " g" + std::to_string(group));
    }
    bool Has_StartupIcons(PLAYER_INFO*, SB_CARD_INFO* card) override {
        for (const SB_CARD_INFO* h : holders)
            if (h == card) return true;
        return false;
    }
    void Create_StartupIcons(PLAYER_INFO*, SB_CARD_INFO* card, int a, int h, int s) override {
        holders.push_back(card);
        calls.push_back("create p" + std::to_string(card->place) + " " + std::to_string(a) + " " + std::to_string(h) +
                        " " + std::to_string(s));
    }
    void Show_StartupIcon(PLAYER_INFO*, SB_CARD_INFO* card, int icon) override {
        calls.push_back("show p" + std::to_string(card->place) + " " + std::to_string(icon));
    }
    void Play_Effect(int id) override { calls.push_back("sound " + std::to_string(id)); }

    // The calls about one place, in order.
    std::vector<std::string> about(int place) const {
        std::vector<std::string> out;
        const std::string tag = " p" + std::to_string(place);
        for (const std::string& c : calls) {
            const size_t at = c.find(tag);
            if (at != std::string::npos && (at + tag.size() == c.size() || c[at + tag.size()] == ' ')) out.push_back(c);
        }
        return out;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("sound ", 0) == 0) out.push_back(c);
        return out;
    }
};

// A card at a deck place with its battle values.
inline SB_CARD_INFO makeCard(int place, int element, int atk = 1000, int hp = 2000) {
    SB_CARD_INFO c;
    c.place = place;
    c.line = place / 3;
    c.lineloc = place % 3;
    c.leader = c.lineloc == 1;
    c.element = element;
    c.baseAtk = c.atk = atk;
    c.baseHp = c.hp = hp;
    return c;
}

// Nine cards on places 0..8 with the given elements, list order = place order.
inline void fillSide(PLAYER_INFO& side, const std::vector<int>& elements) {
    side.cards.clear();
    for (size_t i = 0; i < elements.size(); ++i) {
        side.cards.push_back(makeCard(static_cast<int>(i), elements[i]));
        side.cards.back().index = static_cast<int>(i);
    }
}

inline picojson::object params(const std::string& json) { return JSON::JSONParse(json.c_str()); }

}  // namespace battle_test

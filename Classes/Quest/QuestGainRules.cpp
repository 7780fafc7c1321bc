/*
 * Pure calculations over the arguments, with no state kept between calls; level data, random
 * numbers and drop attributes all come from the caller. checkLevelUp asks for one level's entry at
 * a time through its callback, which levelInfo can serve. dropShow builds on dropCounter, so the
 * animation shown and the counter it flies to follow one classification.
 */
#include "Quest/QuestGainRules.h"

namespace QuestGainRules {

LevelInfo levelInfo(const picojson::object& stage, int levelBase, int level) {
    LevelInfo info;
    const int index = level - levelBase;
    auto it = stage.find("levels");
    if (index < 0 || it == stage.end() || !it->second.is<picojson::array>()) return info;
    const picojson::array& levels = it->second.get<picojson::array>();
    if (static_cast<std::size_t>(index) >= levels.size() || !levels[static_cast<std::size_t>(index)].is<picojson::object>())
        return info;
    const picojson::object& o = levels[static_cast<std::size_t>(index)].get<picojson::object>();
    info.found = true;
    info.maxExp = JSON::getInteger(o, "max_exp");
    info.minExp = JSON::getInteger(o, "min_exp");
    info.maxLineCost = JSON::getInteger(o, "max_line_cost");
    info.maxStamina = JSON::getInteger(o, "max_stamina");
    info.maxFellow = JSON::getInteger(o, "max_fellow");
    info.maxAp = JSON::getInteger(o, "max_ap");
    return info;
}

// Levelling needs strictly more EXP than the level's need. With needs of 100 at level 5 and 120 at
// level 6, 250 EXP gives 150 at level 6, then 30 at level 7; exactly 100 EXP at level 5 stays
// there.
Levelled checkLevelUp(int level, int exp, const std::function<LevelInfo(int)>& info) {
    Levelled out{level, exp, false};
    LevelInfo here = info(out.level);
    while (here.need() < out.exp) {
        // A level the table does not describe, or one needing nothing,
        // would level for ever: stop there.
        if (!here.found || here.need() <= 0) {
            out.stoppedShort = true;
            break;
        }
        out.exp -= here.need();
        if (out.level >= kMaxLevel) break;
        out.level += 1;
        here = info(out.level);
    }
    return out;
}

int masuSlot(const int32_t slots[4]) {
    for (int i = 0; i < 4; ++i)
        if (slots[i] == 0) return i;
    return 3;
}

int randMasu(const int32_t slots[4], bool first, const std::function<long()>& rand) {
    // Four slots can block at most four of the seven or eight numbers, so a free one exists and
    // the redrawing ends once rand yields it.
    for (;;) {
        const int r = first ? static_cast<int>(rand() % 7) + 1 : static_cast<int>(rand() % 8) + 1;
        bool held = false;
        for (int i = 0; i < 4; ++i) held = held || slots[i] == r;
        if (!held) return r;
    }
}

DropCounter dropCounter(const std::string& type, int rarity) {
    if (type != "Fairy" && type != "Oval") return COUNTER_ITEM;
    return rarity > 2 ? COUNTER_RARE : COUNTER_NORMAL;
}

DropShow dropShow(int squareType, const std::string& type, int rarity, int dropId, int eventItemId, bool tutorial) {
    DropShow s;
    s.counter = dropCounter(type, rarity);
    s.item = s.counter == COUNTER_ITEM;
    const bool rare = rarity > 2;
    if (squareType == kSquareEvent || squareType == kSquarePurple) {
        s.eventItem = s.item && eventItemId >= 1 && dropId == eventItemId;
        s.animation = s.item ? (s.eventItem ? 30 : 28) : (rare ? 27 : 26);
    } else if (s.item) {
        s.animation = tutorial ? 44 : 15;
    } else {
        // The tutorial is tested before rarity, so a rare card there also gets 45.
        s.animation = tutorial ? 45 : rare ? 17 : 16;
    }
    if (type == "Fairy") {
        s.message = 1042;
        s.colour = "_yellow";
    } else if (type == "Oval") {
        s.message = 1043;
        s.colour = "_green";
    } else {
        s.message = 1044;
        s.colour = "_purple";
    }
    return s;
}

}  // namespace QuestGainRules

/*
 * Turns a finish reply into an ordered list of placed pieces and the height they need. layout
 * reads the reply's values first, then lets one running y fall from kTop through the sections, so
 * each section's place depends on those before it. Each piece is recorded and then offered to the
 * caller's place function, whose answer decides in most sections whether y moves. The event
 * rewards come in already parsed by readEventRewards, and the displayed texts pass through cut.
 */
#include "Quest/QuestResultInfoRules.h"

#include <algorithm>

#include "Common/FixedText.h"
#include "Common/MessageFormat.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"

namespace QuestResultInfoRules {

namespace {

using Arg = MessageFormat::Arg;

constexpr float kLineStep = 25;
// Icons and card thumbnails share this grid, 45 apart both ways and kPerRow to a row. gridX, gridY
// and the height sums in layout all depend on it.
constexpr float kGrid = 45;
constexpr int kPerRow = 5;

// Message texts; the fallbacks stand in when the table's text is no match.
constexpr int kMsgAp = 1045, kMsgRaidAp = 1046, kMsgNewArea = 1047, kMsgExtraStage = 1048, kMsgMiniCard = 1049,
              kMsgFriendship = 1050, kMsgLevelUp = 1051, kMsgNoLevelUp = 1052, kMsgAreaReward = 1053,
              kMsgStageReward = 1054, kMsgMiniName = 1055, kMsgSquares = 1056;

// A null text becomes an empty string, since building a std::string from null is undefined.
std::string message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

// The cut comes after filling, so the length limit covers the inserted names and numbers too.
std::string filled(int id, const char* fallback, std::initializer_list<Arg> args) {
    return cut(MessageFormat::fill(message(id).c_str(), fallback, args));
}

// The texts of an array, at most kMaxListed.
std::vector<std::string> texts(const picojson::object& reply, const char* key) {
    // An entry that is no text is kept as an empty string, so it still uses up one of the
    // kMaxListed places.
    std::vector<std::string> out;
    for (const picojson::value& v : JSON::getArray(reply, key)) {
        if (out.size() >= static_cast<std::size_t>(kMaxListed)) break;
        out.push_back(v.is<std::string>() ? v.get<std::string>() : std::string());
    }
    return out;
}

// A list holding only empty strings counts as having nothing to show, which decides the friendship
// header and which level-up header appears.
bool anyCharacter(const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(), [](const std::string& s) { return !s.empty(); });
}

// A number a reply holds as a text (or as a number).
int number(const picojson::object& o, const char* key) { return JSON::getInteger(o, key); }

// Index 7 is column 2 of the second row: x = 2 x 45 + 55 = 145, and gridY puts it 45 below y.
float gridX(int k) { return static_cast<float>(k % kPerRow) * kGrid + 55; }
float gridY(float y, int k) { return y - static_cast<float>(k / kPerRow) * kGrid; }

}  // namespace

std::string cut(const std::string& text, std::size_t maxBytes) {
    return text.substr(0, FixedText::cutLength(text.data(), text.size(), maxBytes));
}

// Messages are kept whole here; layout cuts them when it makes the piece.
std::vector<EventReward> readEventRewards(const picojson::object& reply) {
    std::vector<EventReward> out;
    for (const picojson::value& v : JSON::getArray(reply, "event_rewards")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& o = v.get<picojson::object>();
        EventReward r;
        r.type = static_cast<int32_t>(JSON::getInteger(o, "type"));
        r.message = JSON::getString(o, "message");
        for (const picojson::value& icon : JSON::getArray(o, "image_icons"))
            if (icon.is<std::string>()) r.icons.push_back(icon.get<std::string>());
        out.push_back(r);
    }
    return out;
}

Content layout(const picojson::object& reply, int32_t stageId, const std::vector<EventReward>& rewards,
               const Place& place) {
    Content c;
    auto put = [&](Piece p) {
        // Recorded before place is asked, so pieces also holds those that could not be made.
        // Without a place function every piece counts as made, which lets the layout be measured
        // without nodes.
        c.pieces.push_back(p);
        return place ? place(c.pieces.back()) : true;
    };

    // 1. Everything read first; the area reward and the story handed on.
    std::vector<std::string> areaRewardNames;
    for (const picojson::value& v : JSON::getArray(reply, "small_area_complete_rewards")) {
        if (areaRewardNames.size() >= static_cast<std::size_t>(kMaxListed)) break;
        // Set before the entry is examined, so a list holding just an empty object reports a
        // reward as present with areaRewardObjects at 0. Such skipped entries do not count towards
        // the limit, which looks at the names gathered.
        c.areaRewardPresent = true;
        if (!v.is<picojson::object>() || v.get<picojson::object>().empty()) continue;
        const picojson::object& o = v.get<picojson::object>();
        areaRewardNames.push_back(JSON::getString(o, "name"));
        ++c.areaRewardObjects;
        c.areaRewardId = JSON::getInteger(o, "id");
        c.areaRewardName = cut(JSON::getString(o, "name"));
        c.areaRewardType = cut(JSON::getString(o, "type"));
    }
    std::vector<std::string> stageRewardNames;
    for (const picojson::value& v : JSON::getArray(reply, "stage_complete_rewards")) {
        if (stageRewardNames.size() >= static_cast<std::size_t>(kMaxListed)) break;
        stageRewardNames.push_back(v.is<picojson::object>() ? JSON::getString(v.get<picojson::object>(), "name") : "");
    }
    const std::vector<std::string> friendship = texts(reply, "friendship_reward_mivet_names");
    const std::vector<std::string> levelUpNames = texts(reply, "level_up_fairy_names");
    std::vector<int32_t> levelUpIds;
    for (const picojson::value& v : JSON::getArray(reply, "level_up_user_fairy_ids")) {
        if (levelUpIds.size() >= static_cast<std::size_t>(kMaxListed)) break;
        // The bare value is wrapped in a small object so that JSON::getInteger can convert it by
        // the same rules as a named field.
        picojson::object one;
        one["id"] = v;
        levelUpIds.push_back(JSON::getInteger(one, "id"));
    }
    const picojson::object mini = JSON::getObject(reply, "mini_mivet");
    const std::string miniName = JSON::getString(mini, "name");
    const std::string miniCard = JSON::getString(JSON::getObject(mini, "fairy"), "name");
    const int before = number(reply, "before_square_complete"), after = number(reply, "after_square_complete");
    const bool squaresChanged = before != after;
    // Needs the step to 100, not just the value: 80 to 100 on the story stage sets it, 100 to 100
    // does not.
    c.storyComplete = after == 100 && squaresChanged && stageId == kStoryStage;

    float y = kTop;
    // 2-5. The lines with a decoration: y moves whether or not they could be made.
    auto line = [&](const char* picture, std::string text, uint8_t r, uint8_t g, uint8_t b) {
        // Both results of put are ignored on purpose. At y 460 the picture goes to 447 and the
        // label to 450, and the next line starts at 435.
        Piece deco;
        deco.kind = PieceKind::Decoration;
        deco.x = 135;
        deco.y = y - 13;
        deco.text = picture;
        put(deco);
        Piece label;
        label.kind = PieceKind::LineLabel;
        label.x = 175;
        label.y = y - 10;
        label.text = std::move(text);
        label.r = r, label.g = g, label.b = b;
        put(label);
        y -= kLineStep;
    };
    const int ap = number(reply, "ap_recover");
    if (ap != 0) line("newstageline_p.png", filled(kMsgAp, "AP回復了%d", {Arg(ap)}), 255, 148, 230);
    const int raidAp = number(reply, "raid_ap_recover");
    if (raidAp != 0) line("newstageline_p.png", filled(kMsgRaidAp, "突襲AP回復了%d", {Arg(raidAp)}), 255, 148, 230);
    // An extra stage takes precedence over a new area, so at most one of these two lines appears.
    if (JSON::getBool(JSON::getObject(reply, "next_stage"), "extra_stage"))
        line("newstageline.png", cut(message(kMsgExtraStage)), 255, 228, 0);
    else if (!JSON::getString(JSON::getObject(reply, "next_small_area"), "name").empty())
        line("newstageline.png", cut(message(kMsgNewArea)), 255, 228, 0);
    if (!miniCard.empty())
        line("rewardline.png", filled(kMsgMiniCard, "獲得了「%s」！", {Arg(miniCard)}), 26, 230, 248);

    // 6. Event rewards, in the reply's order.
    if (!rewards.empty()) y -= 10;
    // Types other than 1, 2 and 3 are passed over without moving y.
    for (const EventReward& reward : rewards) {
        if (reward.type == 1) {
            if (reward.message.empty()) continue;
            Piece p;
            p.kind = PieceKind::ColorText;
            p.x = 15;
            p.y = y;
            p.text = cut(reward.message);
            if (put(p)) {
                std::string counted = p.text;
                // A message with two counted breaks takes 2 x 16 + 20 = 52.
                y -= 16 * static_cast<float>(UtilFunc::CountString(counted, 0, "\n")) + 20;
            }
            continue;
        }
        if (reward.type != 2 && reward.type != 3) continue;
        // k counts only the icons that were made, so an empty path or a failed icon leaves no
        // hole: the next icon takes its cell.
        int k = 0;
        for (const std::string& icon : reward.icons) {
            if (icon.empty()) continue;
            Piece p;
            p.kind = PieceKind::EventIcon;
            p.x = gridX(k);
            p.y = gridY(y, k);
            p.text = icon;
            if (put(p)) ++k;
        }
        if (reward.type == 3 && !reward.message.empty()) {
            Piece p;
            p.kind = PieceKind::ColorText;
            // The text stands to the right of the first icon row, so k is held to one row's width:
            // 2 icons put it at 125, 7 icons at 260.
            p.x = static_cast<float>(std::min(k, kPerRow)) * kGrid + 35;
            p.y = y - 12;
            p.text = cut(reward.message);
            put(p);
        }
        // Three icons move y by 50, seven by 45 + 50 = 95.
        if (k > 0) y -= static_cast<float>(k / kPerRow) * kGrid + 50;
    }

    // Hands back the answer of put so that callers lower y only for a header that was made. The
    // drop is the caller's own and need not equal boxHeight.
    auto header = [&](std::string text, float boxHeight) {
        Piece p;
        p.kind = PieceKind::Header;
        p.x = 155;
        p.y = y;
        p.text = std::move(text);
        p.boxHeight = boxHeight;
        return put(p);
    };
    // 7. Friendship.
    if (anyCharacter(friendship) && header(cut(message(kMsgFriendship)), 40)) y -= 20;
    // 8. Level-ups: the header, then the cards' thumbnails.
    const bool named = anyCharacter(levelUpNames);
    // One of the two headers is tried in every case, so a reply without level-ups still gets a
    // line saying so. shown remembers whether it was made, for the spacing below.
    bool shown = false;
    if (named) {
        if ((shown = header(filled(kMsgLevelUp, "卡片等級提升了！", {}), 40))) y -= 40;
    } else {
        if ((shown = header(filled(kMsgNoLevelUp, "沒有卡片等級提升", {}), 20))) y -= 20;
    }
    // Cells go by list index here, unlike the event icons: a thumbnail that could not be made
    // leaves its cell empty, and the rows reserved below depend on the number of ids.
    for (std::size_t m = 0; m < levelUpIds.size(); ++m) {
        Piece p;
        p.kind = PieceKind::CardThumb;
        p.x = gridX(static_cast<int>(m));
        p.y = gridY(y, static_cast<int>(m));
        p.userCardId = levelUpIds[m];
        put(p);
    }
    if (shown || !levelUpIds.empty()) {
        const int n = static_cast<int>(levelUpIds.size());
        // Rounds up to whole rows: 5 cards take 45, 6 take 90.
        if (named) y -= static_cast<float>((n - 1) / kPerRow + 1) * kGrid;
        y -= 5;
    }
    // 9-12. Rewards, the mini character and the squares' completion.
    for (const std::string& name : areaRewardNames)
        if (!name.empty() && header(filled(kMsgAreaReward, "區域完成獎勵：%s", {Arg(name)}), 35)) y -= 35;
    for (const std::string& name : stageRewardNames)
        if (!name.empty() && header(filled(kMsgStageReward, "關卡完成獎勵：%s", {Arg(name)}), 35)) y -= 35;
    if (!miniName.empty() && header(filled(kMsgMiniName, "迷你角色「%s」加入了房間", {Arg(miniName)}), 20)) y -= 20;
    if (squaresChanged &&
        header(filled(kMsgSquares, "格子完成度 %d%% → %d%%", {Arg(before), Arg(after)}), 20))
        y -= 20;

    // 13.
    c.height = kLayerHeight - (y - 45);
    return c;
}

}  // namespace QuestResultInfoRules

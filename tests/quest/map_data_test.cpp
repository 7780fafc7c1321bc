// The quest map's model: cell words and records read into objects, the
// gimmicks' and symbols' counters, the look-ups, the walk, and the check
// that refuses arrays a map cannot be played from.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuestMapText.h"
#include "Quest/QuestMapCheck.h"
#include "Quest/r4QuestChip.h"
#include "support/TestSupport.h"

using mivet::MapObj;
using mivet::r4QuestChip;

namespace {

// Words kept as the scene keeps them: bytes of their own.
struct Arrays {
    // The strings own the bytes, and the tables of a chip made here read them in place. An Arrays
    // object therefore has to outlive its chip, which is why the tests keep it in a named local
    // and do not call chip() on a temporary.
    std::string map, gimmicks, symbols;
    RawWords mapWords() const { return words(map); }
    RawWords gimmickWords() const { return words(gimmicks); }
    RawWords symbolWords() const { return words(symbols); }
    static RawWords words(const std::string& b) {
        return RawWords(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    }
    std::string check() const { return QuestMapCheck::check(mapWords(), gimmickWords(), symbolWords()); }
    std::unique_ptr<r4QuestChip> chip() const {
        return std::make_unique<r4QuestChip>(mapWords(), gimmickWords(), symbolWords());
    }
};

Arrays arraysOf(const std::string& text) {
    const quest_text::Stage s = quest_text::parse(text);
    return {quest_text::mapBytes(s), quest_text::gimmickBytes(s), quest_text::symbolBytes(s)};
}

Arrays fromWords(const std::vector<int>& map, const std::vector<int>& gimmicks = {}, const std::vector<int>& symbols = {}) {
    return {quest_text::bytesOf(map), quest_text::bytesOf(gimmicks), quest_text::bytesOf(symbols)};
}

// A straight way up, a corner, and a square two pieces to the right.
const char* const kWalks = R"(
grid
.        .  goal   .  .
.        .  v      .  .
plain:r  h  lt:u   .  .
v        .  .      .  .
start:ur h  h      plain:l .
end
gimmick turn 0 4 : u r r
gimmick warp 3 4 : 0 2
symbol 7 kagami : 0 4 0 2
symbol 300 greeting : 3 4 0 2 2 0
)";

// The bits under 0x3F00 are the joints: bit 8 + n puts n + 1 into dir[n], and a clear bit leaves 0
// there. With 0x0100 | 0x0400 bits 8 and 10 are set, so dir begins 1, 0, 3 and jointCount is 2.
// Either of the bits 0x4000 and 0x8000 is enough to hide the cell.
TEST(QuestMapData, CellWordsUnpackTypeJointsAndHidden) {
    struct Case {
        int word;
        int type, visible, hasJoint, jointCount;
        std::vector<int> dir;
    };
    const Case cases[] = {
        {18 | 0x0100 | 0x0400 | 0x4000, 18, 0, 1, 2, {1, 0, 3, 0, 0, 0, 0, 0}},   // a straight piece, hidden
        {3 | 0x0600, 3, 1, 1, 2, {0, 2, 3, 0, 0, 0, 0, 0}},                       // up and right
        {17, 17, 1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},                              // the goal: no joints
        {9 | 0x3F00 | 0x8000, 9, 0, 1, 6, {1, 2, 3, 4, 5, 6, 0, 0}},              // every joint, hidden by bit 15
    };
    for (const Case& c : cases) {
        const Arrays a = fromWords({1, 1, c.word});
        mivet::ChMap cells;
        cells.createObject(a.mapWords());
        ASSERT_EQ(cells.count(), 1u);
        const MapObj& o = *cells.at(0);
        SCOPED_TRACE(c.word);
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.visible, c.visible);
        EXPECT_EQ(o.joint.hasJoint, c.hasJoint);
        EXPECT_EQ(o.joint.jointCount, c.jointCount);
        // The joints stay at their place in the word, unshifted, because the walk takes its
        // direction in the same bits: 0x0200 is up and 0x0400 right.
        EXPECT_EQ(o.joint.jointBits, c.word & 0x3F00);
        EXPECT_EQ(std::vector<int>(o.joint.dir, o.joint.dir + 8), c.dir);
    }
}

TEST(QuestMapData, RecordsBecomeGimmicksAndSymbols) {
    const Arrays a = arraysOf(kWalks);
    std::unique_ptr<r4QuestChip> chip = a.chip();
    ASSERT_EQ(chip->gimmick->count(), 2u);
    const MapObj& turn = *chip->gimmick->at(0);
    EXPECT_EQ(turn.type, 2);
    EXPECT_EQ(turn.visible, 1);
    EXPECT_EQ(turn.x, 0);
    EXPECT_EQ(turn.y, 4);
    EXPECT_EQ(turn.path, (std::vector<int32_t>{0x0200, 0x0400, 0x0400}));
    // A turn's max is the number of its values: u, r and r make 3, and the counter starts on the
    // first.
    EXPECT_EQ(turn.counter("max"), 3);
    EXPECT_EQ(turn.counter("count"), 0);
    EXPECT_EQ(turn.counter("reverse"), 0);
    // A warp's values are not directions but the column and row it leads to, kept as written.
    EXPECT_EQ(chip->gimmick->at(1)->path, (std::vector<int32_t>{0, 2}));

    ASSERT_EQ(chip->symbol->count(), 2u);
    const MapObj& kagami = *chip->symbol->at(0);
    EXPECT_EQ(kagami.id, 7);
    EXPECT_EQ(kagami.type, 1);
    EXPECT_EQ(kagami.visible, 0);  // present once its sprite is made
    EXPECT_EQ(kagami.x, 0);
    EXPECT_EQ(kagami.y, 4);
    EXPECT_EQ(kagami.path, (std::vector<int32_t>{0, 4, 0, 2}));
    EXPECT_EQ(chip->symbol->at(1)->id, 300 & 0xFF);  // the id keeps its low byte
    // A symbol's max counts squares, not values: 3 4, 0 2 and 2 0 are six values and three
    // squares.
    EXPECT_EQ(chip->symbol->at(1)->counter("max"), 3);

    // Squares and pieces know where they are; empty cells do not.
    EXPECT_EQ(chip->map->cellAt(2, 2)->x, 2);
    EXPECT_EQ(chip->map->cellAt(2, 2)->y, 2);
    EXPECT_EQ(chip->map->getObjectDataFromXY(3, 2), nullptr);
    EXPECT_EQ(chip->map->getObjectDataFromXY(3, 4), chip->map->cellAt(3, 4));
}

TEST(QuestMapData, CountersSwingAndLoop) {
    // Gimmicks swing over 0 .. max - 1; fewer than two values keep 0.
    const struct {
        // With max 3 the count goes 0, 1, 2 and turns back to 1 without staying on 2. The 1 is
        // followed by 2 on the way up and by 0 on the way down, so the count alone does not tell
        // the next value.
        int max;
        std::vector<int> counts;
    } swings[] = {
        {1, {0, 0, 0, 0}},
        {2, {1, 0, 1, 0, 1}},
        {3, {1, 2, 1, 0, 1, 2, 1}},
        {4, {1, 2, 3, 2, 1, 0, 1, 2}},
    };
    mivet::Gimmick gimmicks;
    for (const auto& s : swings) {
        MapObj g;
        g.counters = {{"max", s.max}, {"count", 0}, {"reverse", 0}};
        std::vector<int> seen;
        for (std::size_t i = 0; i < s.counts.size(); ++i) {
            gimmicks.inclementCount(&g);
            seen.push_back(g.counter("count"));
        }
        EXPECT_EQ(seen, s.counts) << "max " << s.max;
    }
    // Symbols loop over their path.
    mivet::Symbol symbols;
    // No reverse here: after 2 the count starts over at 0, where a gimmick with max 3 would go
    // back to 1.
    MapObj s;
    s.counters = {{"max", 3}, {"count", 0}};
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        symbols.inclementCount(&s);
        seen.push_back(s.counter("count"));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST(QuestMapData, SymbolsAreFoundWhereTheyStartOrWhereTheyStand) {
    const Arrays a = arraysOf(kWalks);  // the tables read the words where they lie
    std::unique_ptr<r4QuestChip> chip = a.chip();
    MapObj* kagami = chip->symbol->at(0);
    EXPECT_EQ(chip->symbol->getObjectDataFromXY(0, 4), kagami);
    EXPECT_EQ(chip->symbol->getCurrentObjectDataFromXY(0, 4), kagami);
    // One step makes count 1, so the kagami stands on the second pair of its path, 0 2.
    // getObjectDataFromXY goes on using the first pair, 0 4.
    chip->symbol->inclementCount(kagami);
    EXPECT_EQ(chip->symbol->getObjectDataFromXY(0, 4), kagami);       // still its start
    EXPECT_EQ(chip->symbol->getObjectDataFromXY(0, 2), nullptr);
    EXPECT_EQ(chip->symbol->getCurrentObjectDataFromXY(0, 4), nullptr);
    EXPECT_EQ(chip->symbol->getCurrentObjectDataFromXY(0, 2), kagami);  // where it stands now
}

TEST(QuestMapData, TheWalkFollowsPiecesAndTurns) {
    const Arrays a = arraysOf(kWalks);  // the tables read the words where they lie
    std::unique_ptr<r4QuestChip> chip = a.chip();
    MapObj* start = chip->map->cellAt(0, 4);
    chip->Copy_ToCurrentPointData(start);
    EXPECT_EQ(chip->current->type, 1);
    EXPECT_EQ(chip->current->joint.jointBits, 0x0600);
    EXPECT_EQ(chip->current->sprite, nullptr);  // the current point keeps its own sprite

    // Straight right through two pieces: the square, both pieces, one stop.
    MapObj* end = chip->Get_ObjectFromAngle(chip->current.get(), 0x0400, true);
    EXPECT_EQ(end, chip->map->cellAt(3, 4));
    EXPECT_EQ(chip->pieces, (std::vector<MapObj*>{chip->map->cellAt(1, 4), chip->map->cellAt(2, 4)}));
    EXPECT_EQ(chip->stops, (std::vector<MapObj*>{end}));

    // Joint bits 0x0600 walk up first (the table's order); without
    // collecting the destination is not listed.
    chip->pieces.clear();
    chip->stops.clear();
    EXPECT_EQ(chip->Get_ObjectFromAngle(chip->current.get(), 0x0600, false), chip->map->cellAt(0, 2));
    EXPECT_TRUE(chip->stops.empty());
    // The v at (0, 3) is listed although the last argument is false: that argument keeps the
    // destination out of stops, not the pieces out of their list.
    EXPECT_EQ(chip->pieces.size(), 1u);

    // A turning piece: null, the stops end with the square its own way leads to.
    chip->pieces.clear();
    chip->stops.clear();
    // To the right the walk passes (1, 2) and reaches the corner at (2, 2), whose own way is up,
    // over (2, 1) to the goal at (2, 0).
    EXPECT_EQ(chip->Get_ObjectFromAngle(chip->map->cellAt(0, 2), 0x0400, true), nullptr);
    MapObj* corner = chip->map->cellAt(2, 2);
    EXPECT_EQ(chip->stops, (std::vector<MapObj*>{corner, chip->map->cellAt(2, 0)}));
    EXPECT_EQ(chip->pieces, (std::vector<MapObj*>{chip->map->cellAt(1, 2), corner, chip->map->cellAt(2, 1)}));
    // Null does not mean failure here. The status tells a walk that ended on a square from one
    // that found no end, so a caller has to look at both.
    EXPECT_EQ(chip->walkStatus(), r4QuestChip::WALK_SQUARE);
}

TEST(QuestMapData, WalksThatCannotEndAreRefused) {
    struct Case {
        const char* name;
        const char* grid;
        r4QuestChip::WalkStatus status;
    };
    // The first start points left at column 0 and leaves the grid at once. The second crosses one
    // piece and comes to a cell with nothing in it. In the third, (1, 0) sends the walk down, (1,
    // 1) right, (2, 1) up and (2, 0) left to (1, 0) again, so that without a limit on its length
    // it would not end.
    const Case cases[] = {
        {"off the grid", "grid\nstart:l h\nend\n", r4QuestChip::WALK_OFF_GRID},
        {"onto an empty cell", "grid\nstart:r h .\nend\n", r4QuestChip::WALK_EMPTY},
        {"around a ring", "grid\nstart:r rt:d bl:l\n. lt:r br:u\nend\n", r4QuestChip::WALK_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Arrays a = arraysOf(c.grid);
        ASSERT_EQ(a.check(), "");  // sound arrays, ...
        std::unique_ptr<r4QuestChip> chip = a.chip();
        EXPECT_EQ(chip->probe(0, 0, chip->map->cellAt(0, 0)->joint.jointBits).status, c.status);
        EXPECT_NE(QuestMapCheck::checkWalks(*chip), "");  // ... but no map
        chip->stops.clear();
        chip->pieces.clear();
        if (c.status != r4QuestChip::WALK_EMPTY) {
            EXPECT_EQ(chip->Get_ObjectFromAngle(chip->map->cellAt(0, 0), chip->map->cellAt(0, 0)->joint.jointBits, true),
                      nullptr);
            EXPECT_EQ(chip->walkStatus(), c.status);
        }
    }
    // A pointer's or turn arrow's value is walked as well.
    const Arrays pointer = arraysOf("grid\nstart:r h goal\nend\ngimmick pointer 0 0 : r l\n");
    // The start's own joint reaches the goal. It is the pointer's second value, l, that leads off
    // the grid from column 0, so the refusal comes from the gimmick.
    EXPECT_NE(QuestMapCheck::checkWalks(*pointer.chip()), "");
}

TEST(QuestMapData, DamagedArraysAreRefused) {
    // A sound base: 3 x 1, start -> piece -> goal; a warp at the start onto
    // the goal; a symbol on the goal.
    const std::vector<int> map = {3, 1, 1 | 0x0400, 18, 17};
    // After the count each record begins with its length in words, itself included: 7 covers the
    // length, type 3, x 0, y 0, the number of values 2 and the values 2 and 0.
    const std::vector<int> gimmicks = {1, 7, 3, 0, 0, 2, 2, 0};
    // A symbol's record is length, id, type, number of squares and then an x and y for each
    // square: 6 words for one square.
    const std::vector<int> symbols = {1, 6, 1, 2, 1, 2, 0};
    // The base has to pass first, or a refusal further down could come from something other than
    // the damage of its case.
    ASSERT_EQ(fromWords(map, gimmicks, symbols).check(), "");
    const Arrays sound = fromWords(map, gimmicks, symbols);
    ASSERT_EQ(QuestMapCheck::checkWalks(*sound.chip()), "");

    // Each of these records is sound in itself, 6 words with one value to the right, so that only
    // their number is left to refuse.
    std::vector<int> manyGimmicks = {33};
    for (int i = 0; i < 33; ++i) manyGimmicks.insert(manyGimmicks.end(), {6, 1, 0, 0, 1, 0x0400});
    // The length fits as well: 5 words of head and 126 values make 131. All 63 pairs name the
    // goal, which leaves the number of pairs as the reason to refuse.
    std::vector<int> manyPairs = {1, 5 + 126, 4, 0, 0, 126};
    for (int i = 0; i < 63; ++i) manyPairs.insert(manyPairs.end(), {2, 0});
    struct Case {
        const char* name;
        std::vector<int> map, gimmicks, symbols;
    };
    // Length 9 runs past the end because only 7 words follow the count, and length 6 has room for
    // one value where 2 are announced. 32767 x 32767 is 1,073,676,289 cells with a single word
    // behind the size. The warp at a piece leads to (1, 0), which is on the grid but holds the
    // straight piece 18.
    const Case cases[] = {
        {"no width", {0, 1}, {}, {}},
        {"no height", {3, -1, 1, 18, 17}, {}, {}},
        {"cells past the array", {3, 2, 1 | 0x0400, 18, 17}, {}, {}},
        {"W x H overflowing", {32767, 32767, 1}, {}, {}},
        {"no start square", {3, 1, 3 | 0x0400, 18, 17}, {}, {}},
        {"a record of length 0", map, {1, 0, 3, 0, 0, 2, 2, 0}, {}},
        {"a record past the end", map, {1, 9, 3, 0, 0, 2, 2, 0}, {}},
        {"more records than there are", map, {2, 7, 3, 0, 0, 2, 2, 0}, {}},
        {"a negative count", map, {-1}, {}},
        {"33 gimmicks", map, manyGimmicks, {}},
        {"a gimmick without values", map, {1, 5, 1, 0, 0, 0}, {}},
        {"a gimmick shorter than its values", map, {1, 6, 1, 0, 0, 2, 0x0400}, {}},
        {"a gimmick off the grid", map, {1, 6, 1, 3, 0, 1, 0x0400}, {}},
        {"a warp at a piece", map, {1, 7, 3, 0, 0, 2, 1, 0}, {}},
        {"a warp off the grid", map, {1, 7, 3, 0, 0, 2, 0, 5}, {}},
        {"a warp without its row", map, {1, 6, 3, 0, 0, 1, 2}, {}},
        {"a switch target off the grid", map, {1, 7, 4, 0, 0, 2, 0, -1}, {}},
        {"a switch of 63 pairs", map, manyPairs, {}},
        {"a symbol without position", map, {}, {1, 4, 1, 2, 0}},
        {"a symbol shorter than its path", map, {}, {1, 6, 1, 2, 2, 2, 0}},
        {"a symbol off the grid", map, {}, {1, 6, 1, 2, 1, 0, 4}},
        {"33 symbols", map, {}, [] {
             std::vector<int> s = {33};
             for (int i = 0; i < 33; ++i) s.insert(s.end(), {6, i, 2, 1, 0, 0});
             return s;
         }()},
    };
    for (const Case& c : cases) {
        const Arrays a = fromWords(c.map, c.gimmicks, c.symbols);
        EXPECT_NE(a.check(), "") << c.name;
    }
}

TEST(QuestMapData, TheFixtureStagesArePlayable) {
    int stages = 0;
    const std::string dir = MIVET_QUEST_STAGES;
    for (const std::string& name : testing_support::listDir(dir)) {
        // The size is tested first: for a name under 6 characters size() - 6 would wrap round to a
        // huge position, and compare throws on a position past the end.
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".stage") != 0) continue;
        const Arrays a = arraysOf(testing_support::readFile(dir + "/" + name));
        EXPECT_EQ(a.check(), "") << name;
        EXPECT_EQ(QuestMapCheck::checkWalks(*a.chip()), "") << name;
        ++stages;
    }
    // Without this a wrong or empty directory would pass, as the loop would check nothing.
    EXPECT_GE(stages, 5);
}

}  // namespace

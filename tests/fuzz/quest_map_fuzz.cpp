// The quest map's three word arrays ("stage_dat", "gimmick_dat",
// "symbol_dat"): the first two 16-bit little-endian words of the input are
// the byte lengths of the first two arrays (cut to what the input holds),
// the rest is the third. Arrays the check passes build a map whose every
// walk ends on a square, and whose counters and look-ups stay inside the
// objects' values.
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "Quest/QuestMapCheck.h"
#include "Quest/r4QuestChip.h"

MIVET_FUZZ_TARGET(quest_map) {
    if (size < 4) return 0;
    std::size_t lengths[2] = {static_cast<std::size_t>(data[0] | data[1] << 8), static_cast<std::size_t>(data[2] | data[3] << 8)};
    // Each array in a buffer of its own, so that a read past one is a read
    // past its buffer.
    std::vector<std::vector<uint8_t>> arrays;
    std::size_t at = 4;
    for (std::size_t n : lengths) {
        n = std::min(n, size - at);
        arrays.emplace_back(data + at, data + at + n);
        at += n;
    }
    arrays.emplace_back(data + at, data + size);
    auto words = [&](int i) {
        return arrays[i].empty() ? RawWords() : RawWords(arrays[i].data(), arrays[i].size());
    };
    if (!QuestMapCheck::check(words(0), words(1), words(2)).empty()) return 0;
    mivet::r4QuestChip chip(words(0), words(1), words(2));
    if (!QuestMapCheck::checkWalks(chip).empty()) return 0;
    for (const std::unique_ptr<mivet::MapObj>& c : chip.map->objects()) {
        if (!mivet::ChMap::isSquare(c->type)) continue;
        for (int i = 0; i < kJointCount; ++i) {
            if (!(c->joint.jointBits & kJointBits[i])) continue;
            chip.pieces.clear();
            chip.stops.clear();
            mivet::MapObj* end = chip.Get_ObjectFromAngle(c.get(), kJointBits[i], true);
            if (chip.walkStatus() != mivet::r4QuestChip::WALK_SQUARE || chip.stops.empty()) std::abort();
            if (end && end != chip.stops.back()) std::abort();
            if (!mivet::ChMap::isSquare(chip.stops.back()->type)) std::abort();
        }
    }
    for (const std::unique_ptr<mivet::MapObj>& g : chip.gimmick->objects())
        for (int step = 0; step < 8; ++step) {
            chip.gimmick->inclementCount(g.get());
            const int count = g->counter("count");
            if (count < 0 || (count > 0 && count >= static_cast<int>(g->path.size()))) std::abort();
        }
    for (const std::unique_ptr<mivet::MapObj>& s : chip.symbol->objects())
        for (int step = 0; step < 8; ++step) {
            chip.symbol->inclementCount(s.get());
            int x = 0, y = 0;
            if (!mivet::Symbol::currentPosition(*s, x, y) || !chip.map->onGrid(x, y)) std::abort();
            chip.symbol->getCurrentObjectDataFromXY(x, y);
        }
    return 0;
}

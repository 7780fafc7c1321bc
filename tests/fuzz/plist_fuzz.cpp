// Property lists and the particle files made of them.
#include "FuzzTarget.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/PropertyList.h"

namespace {
void walk(const kite::PropertyList& p, int depth) {
    p.asString();
    p.asFloat();
    p.asInt();
    p.asBool();
    // Tested after the reads, so a node at depth 9 still has its values read but its children are
    // skipped, which bounds the recursion however deeply the input nests.
    if (depth > 8) return;
    for (const kite::PropertyList& e : p.array()) walk(e, depth + 1);
    for (const auto& m : p.dict()) walk(m.second, depth + 1);
}
}  // namespace

MIVET_FUZZ_TARGET(plist) {
    kite::PropertyList p = kite::PropertyList::parse(fuzzing::text(data, size));
    walk(p, 0);
    // Only a dictionary root goes on to the particle system.
    if (p.isDict()) {
        kite::ParticleSystemQuad* fx = kite::ParticleSystemQuad::createWithTotalParticles(1);
        if (fx) fx->initWithDictionary(p, fuzzing::scratchDir() + "/");
    }
    return 0;
}

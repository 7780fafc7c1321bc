// Bitmap font descriptions (.fnt).
#include "FuzzTarget.h"
#include "engine/BMFontConfiguration.h"

MIVET_FUZZ_TARGET(fnt) {
    auto font = kite::BMFontConfiguration::parse(fuzzing::text(data, size), fuzzing::scratchDir() + "/");
    if (!font) return 0;
    // Ids the font does not define are asked for too, so the lookup's miss path runs as well.
    for (uint32_t id = 0; id < 256; ++id) font->glyph(id);
    font->kerning('A', 'V');
    return 0;
}

// Ini files: any file loads and reads; what it holds saves and loads again.
#include <cstdlib>

#include "FuzzTarget.h"
#include "General/r4IniFile.h"

MIVET_FUZZ_TARGET(ini) {
    const std::string in = fuzzing::scratchDir() + "/in.ini";
    const std::string out = fuzzing::scratchDir() + "/out.ini";
    if (!fuzzing::writeFile(in, data, size)) return 0;
    r4IniFile ini;
    // Whatever the bytes are, even none, loading must give 1; anything else aborts and so counts
    // as a crash.
    if (ini.Load_FromFile(in.c_str()) != 1) std::abort();
    for (const auto& section : ini.sections())
        for (const auto& key : section.second.keys) {
            ini.Read_Float(section.first.c_str(), key.first.c_str(), 0);
            ini.Read_Integer(section.first.c_str(), key.first.c_str(), 0);
        }
    // A failed save just ends this input; only a file that was written has to load again.
    if (ini.Save_File(out.c_str()) != 1) return 0;
    r4IniFile back;
    if (back.Load_FromFile(out.c_str()) != 1) std::abort();
    return 0;
}

// libFuzzer targets for the readers of outside data: replies, downloaded and
// saved files, pages. Each target is written once:
//
//   MIVET_FUZZ_TARGET(json) {                  // data, size: the input
//       JSON::serialize(JSON::JSONParse(reinterpret_cast<const char*>(data), size));
//       return 0;
//   }
//
// In the fuzz build (clang, ASan + UBSan + libFuzzer, MIVET_FUZZER defined)
// each target file is a program of its own and the body is its
// LLVMFuzzerTestOneInput. In the normal builds every target file is linked
// into one test that replays the inputs kept for it (its corpus and every
// input that ever crashed it, tests/fuzz/regressions/<target>/).
//
// A body must not keep state from one input to the next beyond set-up done
// once (the files it writes, caches it empties); inputs run in any order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

typedef int (*Target)(const uint8_t* data, size_t size);

struct Registered {
    const char* name;
    Target run;
};
// Every target linked into this program, in link order.
std::vector<Registered>& registry();

struct Registrar {
    Registrar(const char* name, Target run) { registry().push_back(Registered{name, run}); }
};

// A folder of this process's own for targets that read their input from a
// file: the framework's data folders (Documents, cache) are set up below it
// on first use. Removed when the process ends.
const std::string& scratchDir();
// Replaces the file with the bytes; false when it cannot be written.
bool writeFile(const std::string& path, const uint8_t* data, size_t size);
// The input as text, NUL-terminated (readers of C strings get no more than
// the input holds).
std::string text(const uint8_t* data, size_t size);
// Run after every input (the entry points do it): releases what the
// engine's autorelease pool holds, forgets the message boxes the readers'
// diagnostics opened and empties the diagnostic log file, so that nothing
// grows from one input to the next.
void afterInput();

}  // namespace fuzzing

#ifdef MIVET_FUZZER
#define MIVET_FUZZ_ENTRY(name)                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        int result = fuzz_##name(data, size);                                 \
        fuzzing::afterInput();                                                \
        return result;                                                        \
    }
#else
#define MIVET_FUZZ_ENTRY(name) static fuzzing::Registrar registrar_##name(#name, &fuzz_##name);
#endif

#define MIVET_FUZZ_TARGET(name)                        \
    int fuzz_##name(const uint8_t* data, size_t size); \
    MIVET_FUZZ_ENTRY(name)                             \
    int fuzz_##name(const uint8_t* data, size_t size)

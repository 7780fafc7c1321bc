/*
 * Holds the list of targets and does the file and clean-up work around an input. Registrar objects
 * fill registry() during static initialisation. A target that works on files calls scratchDir(),
 * whose first call makes the folder and points the framework's directories at it, then writeFile()
 * into it. afterInput() asks the framework for the documents folder again to find the log it
 * removes.
 */
#include "FuzzTarget.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Common/PrintMsg.h"
#include "engine/MessageBox.h"
#include "engine/Ref.h"
#include "zephra/base/io/ZPDirectory.h"

namespace fuzzing {

std::vector<Registered>& registry() {
    // Built on the first call, so a registrar in another source file can push before this file's
    // own statics exist.
    static std::vector<Registered> all;
    return all;
}

namespace {
struct Scratch {
    std::string path;
    Scratch() {
        // Memory-backed where there is one: targets write a file per input.
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/mivet-fuzz-XXXXXX";
        char* made = mkdtemp(&pattern[0]);
        if (!made) std::abort();
        path = made;
        if (!zephraBase::IO::Directory::IMP::initialize(path.c_str())) std::abort();
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

const std::string& scratchDir() {
    static Scratch s;
    return s.path;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The close comes first, so a short write still closes the file, and a failed flush also gives
    // false.
    return std::fclose(f) == 0 && ok;
}

std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

void afterInput() {
    kite::AutoreleasePool::instance()->drain();
    kite::MessageBoxRecorder::getInstance()->clear();
    PrintMsg::closeLogFile();
    const std::string documents = zephraBase::IO::Directory::getDocumentsDirectory();
    if (!documents.empty()) std::remove((documents + "/DebugLog.txt").c_str());
}

}  // namespace fuzzing

// Reads an animation file (".ssd") into an SSData and its packed texture
// name list.
//
//   SSBinaryLoader* l = SSBinaryLoader::Load_FromBinary(bytes, length);   // null: not an animation
//   if (l) { const char* const* names = l->getImageNames(); int n = l->getImageCount(); ... delete l; }
//
// The 4 header bytes are skipped; the rest is read with every count, length
// and index checked against the bytes left and the tables it names, so a
// short or damaged file is refused as a whole (null and one log line) and
// nothing is read past the buffer. The loader copies what it keeps; the
// caller frees its bytes. Image names are packed: only those some part
// uses remain, in file order, and the parts' image indices are renumbered.
// Owned by the player that shows it. Any thread (it touches no engine state).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Animation/SSData.h"

class SSBinaryLoader {
public:
    static SSBinaryLoader* Load_FromBinary(const void* bytes, size_t length);
    ~SSBinaryLoader() = default;

    const SSData* getData() const { return &data_; }
    SSData* getData() { return &data_; }
    int getImageCount() const { return static_cast<int>(imageNames_.size()); }
    // Null-terminated list of the packed texture names.
    const char* const* getImageNames() const { return imagePointers_.data(); }
    const std::string& getImageName(int i) const { return imageNames_[static_cast<size_t>(i)]; }

private:
    SSBinaryLoader() = default;
    bool _Load_Bin(const uint8_t* p, size_t length);
    void _Pack_Image();
    void rebuildPointers();

    SSData data_;
    std::vector<std::string> imageNames_;
    std::vector<const char*> imagePointers_;
};

/*
 * Parses the file in its stored order (image names, frames with their states, parts, trailer) and
 * then drops the image names no part uses. Load_FromBinary calls _Pack_Image only after _Load_Bin
 * has accepted the whole file, because packing indexes the name list without checks. Read errors
 * collect in the reader and are tested with ok() before a count is used as a size.
 */
#include "Animation/SSBinaryLoader.h"

#include <algorithm>

#include "Common/PrintMsg.h"
#include "zephra/base/io/ZPByteReader.h"

namespace {

using zephraBase::IO::ByteReader;

// A uint16 length then that many bytes; lengths of 32768 or more are damage.
std::string text(ByteReader& r) { return r.textU16(32767); }

// A count field: 0..32767.
int count16(ByteReader& r, bool isUnsigned) {
    // The sign of the read makes no difference to what is accepted: the bytes of 0x8000 come out
    // as 32768 or -32768, and both are refused. After a failure the result is 0, so nothing is
    // sized by a bad count.
    int v = isUnsigned ? static_cast<int>(r.u16()) : static_cast<int>(r.i16());
    if (v < 0 || v > 32767) r.fail();
    return r.ok() ? v : 0;
}

// The smallest encoded size of a state (no user data) and of a part record,
// used to refuse counts the remaining bytes cannot hold before allocating.
constexpr size_t kMinState = 2 * 12 + 4 * 3 + 2;
// These come to 38 bytes for a state (twelve 16-bit fields, three floats, the user data marker)
// and 8 for a part (three 16-bit fields and the length of an empty name).
constexpr size_t kMinPart = 2 * 3 + 2;

}  // namespace

SSBinaryLoader* SSBinaryLoader::Load_FromBinary(const void* bytes, size_t length) {
    // A shorter length would make the subtraction of the header size below wrap around to a huge
    // value.
    if (!bytes || length <= 4) return nullptr;
    auto* loader = new SSBinaryLoader();
    if (!loader->_Load_Bin(static_cast<const uint8_t*>(bytes) + 4, length - 4)) {
        Print_Msg(3, __FILE__, __LINE__, "ssd damaged (%zu bytes)", length);
        delete loader;
        return nullptr;
    }
    loader->_Pack_Image();
    return loader;
}

bool SSBinaryLoader::_Load_Bin(const uint8_t* p, size_t length) {
    ByteReader r(p, length);

    int imageCount = count16(r, false);
    // A name takes at least its two length bytes, so a count of 1000 with 500 bytes left is
    // refused before anything is reserved.
    if (!r.ok() || static_cast<size_t>(imageCount) * 2 > r.remaining()) return false;
    imageNames_.reserve(static_cast<size_t>(imageCount));
    for (int i = 0; i < imageCount && r.ok(); ++i) imageNames_.push_back(text(r));
    if (!r.ok()) return false;

    int frameCount = count16(r, false);
    if (!r.ok() || static_cast<size_t>(frameCount) * 2 > r.remaining()) return false;
    data_.frames.resize(static_cast<size_t>(frameCount));
    for (SSFrame& frame : data_.frames) {
        int stateCount = count16(r, false);
        if (!r.ok() || static_cast<size_t>(stateCount) * kMinState > r.remaining()) return false;
        frame.states.resize(static_cast<size_t>(stateCount));
        for (SSState& s : frame.states) {
            s.part = r.i16();
            s.flags = r.u16();
            s.srcX = r.i16();
            s.srcY = r.i16();
            s.srcW = r.i16();
            s.srcH = r.i16();
            s.posX = r.i16();
            s.posY = r.i16();
            s.anchorX = r.i16();
            s.anchorY = r.i16();
            s.opacity = r.i16();
            s.reserved = r.i16();
            s.rotation = r.f32();
            s.scaleX = r.f32();
            s.scaleY = r.f32();
            // Zero or a negative marker means that no user data follows, and the next state starts
            // right here.
            int16_t hasUser = r.i16();
            if (hasUser > 0) {
                auto ud = std::make_unique<SSUserData>();
                for (int16_t& v : ud->values) v = r.i16();
                ud->text = text(r);
                s.userData = std::move(ud);
            }
            if (!r.ok()) return false;
        }
    }

    // Parts come after the frames in the file, so the part indices of the states can be checked
    // only once this count is known, at the end.
    int partCount = count16(r, true);
    if (!r.ok() || static_cast<size_t>(partCount) * kMinPart > r.remaining()) return false;
    data_.parts.resize(static_cast<size_t>(partCount));
    for (SSPart& part : data_.parts) {
        part.id = r.i16();
        part.value2 = r.i16();
        part.imageIndex = r.i16();
        part.name = text(r);
        if (!r.ok()) return false;
        if (part.imageIndex < 0 || part.imageIndex >= imageCount) return false;
    }

    data_.trailer1 = r.i16();
    data_.trailer2 = r.i16();
    data_.fps = r.i16();
    data_.hasRatio = r.u8() != 0;
    if (data_.hasRatio) data_.ratio = r.i16();
    if (!r.ok()) return false;

    // States name parts by index; one naming no part would draw with
    // another part's sprite or past the player's part tables.
    for (const SSFrame& frame : data_.frames)
        for (const SSState& s : frame.states)
            if (s.part < 0 || s.part >= partCount) return false;
    return true;
}

// If the parts use images 5, 2 and 5, used becomes {2, 5}, the list keeps names 2 and 5, and the
// parts are renumbered 1, 0 and 1.
void SSBinaryLoader::_Pack_Image() {
    std::vector<int> used;
    for (const SSPart& part : data_.parts) used.push_back(part.imageIndex);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    std::vector<std::string> packed;
    packed.reserve(used.size());
    for (int i : used) packed.push_back(imageNames_[static_cast<size_t>(i)]);
    for (SSPart& part : data_.parts) {
        // The search finds an exact match, since used is sorted and holds the index of every part.
        auto it = std::lower_bound(used.begin(), used.end(), part.imageIndex);
        part.imageIndex = static_cast<int16_t>(it - used.begin());
    }
    imageNames_.swap(packed);
    rebuildPointers();
}

// The pointers refer to the strings in imageNames_, so this has to run after any change to that
// vector. The closing null is what ends the loops over getImageNames, also for an empty list.
void SSBinaryLoader::rebuildPointers() {
    imagePointers_.clear();
    for (const std::string& s : imageNames_) imagePointers_.push_back(s.c_str());
    imagePointers_.push_back(nullptr);
}

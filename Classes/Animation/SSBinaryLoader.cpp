#include "Animation/SSBinaryLoader.h"

#include <algorithm>
#include <cstring>

#include "Common/PrintMsg.h"

namespace {

// Bounds-checked little-endian reads over the bytes after the header. Once a
// read fails the reader stays failed, so the caller checks once per table.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), left_(n) {}
    bool ok() const { return ok_; }
    size_t left() const { return left_; }

    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
        skip(2);
        return v;
    }
    float f32() {
        if (!need(4)) return 0;
        uint32_t v = static_cast<uint32_t>(p_[0]) | (static_cast<uint32_t>(p_[1]) << 8) |
                     (static_cast<uint32_t>(p_[2]) << 16) | (static_cast<uint32_t>(p_[3]) << 24);
        skip(4);
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
    bool byte() {
        if (!need(1)) return false;
        bool v = p_[0] != 0;
        skip(1);
        return v;
    }
    // A uint16 length then that many bytes; lengths of 32768 or more are damage.
    std::string text() {
        uint16_t n = u16();
        if (!ok_) return {};
        if (n > 32767 || !need(n)) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_), n);
        skip(n);
        return s;
    }
    // A count field: 0..32767.
    int count16(bool isUnsigned) {
        int v = isUnsigned ? static_cast<int>(u16()) : static_cast<int>(i16());
        if (v < 0 || v > 32767) ok_ = false;
        return ok_ ? v : 0;
    }
    void fail() { ok_ = false; }

private:
    bool need(size_t n) {
        if (!ok_ || left_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    void skip(size_t n) {
        p_ += n;
        left_ -= n;
    }
    const uint8_t* p_;
    size_t left_;
    bool ok_ = true;
};

// The smallest encoded size of a state (no user data) and of a part record,
// used to refuse counts the remaining bytes cannot hold before allocating.
constexpr size_t kMinState = 2 * 12 + 4 * 3 + 2;
constexpr size_t kMinPart = 2 * 3 + 2;

}  // namespace

SSBinaryLoader* SSBinaryLoader::Load_FromBinary(const void* bytes, size_t length) {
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
    Reader r(p, length);

    int imageCount = r.count16(false);
    if (!r.ok() || static_cast<size_t>(imageCount) * 2 > r.left()) return false;
    imageNames_.reserve(static_cast<size_t>(imageCount));
    for (int i = 0; i < imageCount && r.ok(); ++i) imageNames_.push_back(r.text());
    if (!r.ok()) return false;

    int frameCount = r.count16(false);
    if (!r.ok() || static_cast<size_t>(frameCount) * 2 > r.left()) return false;
    data_.frames.resize(static_cast<size_t>(frameCount));
    for (SSFrame& frame : data_.frames) {
        int stateCount = r.count16(false);
        if (!r.ok() || static_cast<size_t>(stateCount) * kMinState > r.left()) return false;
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
            int16_t hasUser = r.i16();
            if (hasUser > 0) {
                auto ud = std::make_unique<SSUserData>();
                for (int16_t& v : ud->values) v = r.i16();
                ud->text = r.text();
                s.userData = std::move(ud);
            }
            if (!r.ok()) return false;
        }
    }

    int partCount = r.count16(true);
    if (!r.ok() || static_cast<size_t>(partCount) * kMinPart > r.left()) return false;
    data_.parts.resize(static_cast<size_t>(partCount));
    for (SSPart& part : data_.parts) {
        part.id = r.i16();
        part.value2 = r.i16();
        part.imageIndex = r.i16();
        part.name = r.text();
        if (!r.ok()) return false;
        if (part.imageIndex < 0 || part.imageIndex >= imageCount) return false;
    }

    data_.trailer1 = r.i16();
    data_.trailer2 = r.i16();
    data_.fps = r.i16();
    data_.hasRatio = r.byte();
    if (data_.hasRatio) data_.ratio = r.i16();
    if (!r.ok()) return false;

    // States name parts by index; one naming no part would draw with
    // another part's sprite or past the player's part tables.
    for (const SSFrame& frame : data_.frames)
        for (const SSState& s : frame.states)
            if (s.part < 0 || s.part >= partCount) return false;
    return true;
}

void SSBinaryLoader::_Pack_Image() {
    std::vector<int> used;
    for (const SSPart& part : data_.parts) used.push_back(part.imageIndex);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    std::vector<std::string> packed;
    packed.reserve(used.size());
    for (int i : used) packed.push_back(imageNames_[static_cast<size_t>(i)]);
    for (SSPart& part : data_.parts) {
        auto it = std::lower_bound(used.begin(), used.end(), part.imageIndex);
        part.imageIndex = static_cast<int16_t>(it - used.begin());
    }
    imageNames_.swap(packed);
    rebuildPointers();
}

void SSBinaryLoader::rebuildPointers() {
    imagePointers_.clear();
    for (const std::string& s : imageNames_) imagePointers_.push_back(s.c_str());
    imagePointers_.push_back(nullptr);
}

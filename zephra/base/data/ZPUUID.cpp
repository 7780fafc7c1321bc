/*
 * Produces numbers from a small seeded generator and 128-bit identifiers from the system's entropy
 * source. The generator keeps two 64-bit words: ZP_uuid_seed advances them, ZP_uuid_next derives
 * an output from them, and the gen functions do both in that order. ZP_UUID owns one such state
 * and seeds it from the clock on construction. generateSecure neither reads nor changes that
 * state.
 */
#include "zephra/base/data/ZPUUID.h"

#include <sys/random.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Drops the top bit of the first word, which takes no part when the state advances.
constexpr uint64_t kMask = 0x7fffffffffffffffull;
constexpr int kSh0 = 12;
constexpr int kSh1 = 11;
constexpr int kSh8 = 8;
constexpr int kMinLoop = 8;

// Reads all of `n` bytes from the entropy source; getrandom first, then
// /dev/urandom for kernels without it.
bool readEntropy(unsigned char* out, size_t n) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what it has. On any other failure the bytes already read stay and the file
    // supplies only the rest.
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    if (got == n) return true;
    FILE* f = std::fopen("/dev/urandom", "rb");
    if (!f) return false;
    size_t rest = std::fread(out + got, 1, n - got, f);
    std::fclose(f);
    return got + rest == n;
}

}  // namespace

void ZP_uuid_int_finalaize(ZP_uuid_state* state) {
    // A state with all these bits zero would only ever step to zero again, so it is replaced by a
    // fixed non-zero one.
    if ((state->status[0] & kMask) == 0 && state->status[1] == 0) {
        state->status[0] = 'Z';
        state->status[1] = 'P';
    }
}

// mat1, mat2 and tmat must be set before this call, because they are mixed into the starting
// words.
void ZP_uuid_init(ZP_uuid_state* state, uint64_t seed) {
    state->status[0] = seed ^ (static_cast<uint64_t>(state->mat1) << 32);
    state->status[1] = state->mat2 ^ state->tmat;
    for (int i = 1; i < kMinLoop; ++i) {
        uint64_t prev = state->status[(i - 1) & 1];
        // The two words take turns: round 1 changes word 1 from word 0, round 2 changes word 0
        // from word 1, and so on through round 7.
        state->status[i & 1] ^= static_cast<uint64_t>(i) + 6364136223846793005ull * (prev ^ (prev >> 62));
    }
    ZP_uuid_int_finalaize(state);
}

void ZP_uuid_seed(ZP_uuid_state* state) {
    uint64_t x = (state->status[0] & kMask) ^ state->status[1];
    x ^= x << kSh0;
    x ^= x >> 32;
    x ^= x << 32;
    x ^= x << kSh1;
    state->status[0] = state->status[1];
    state->status[1] = x;
    if (x & 1) {
        state->status[0] ^= state->mat1;
        state->status[1] ^= static_cast<uint64_t>(state->mat2) << 32;
    }
}

// Leaves the state alone, so calling it twice without ZP_uuid_seed in between gives the same
// number.
uint64_t ZP_uuid_next(const ZP_uuid_state* state) {
    uint64_t x = state->status[0] + state->status[1];
    x ^= state->status[0] >> kSh8;
    if (x & 1) x ^= state->tmat;
    return x;
}

uint64_t ZP_uuid_gen_int64(ZP_uuid_state* state) {
    ZP_uuid_seed(state);
    return ZP_uuid_next(state);
}

uint64_t ZP_uuid_gen_int32(ZP_uuid_state* state) {
    return ZP_uuid_gen_int64(state);
}

double ZP_uuid_gen_double(ZP_uuid_state* state) {
    // Multiplies by 2 to the power -64, so 2^63 gives 0.5. The largest inputs round up to 2^64
    // when converted to double, so 1.0 itself can occur.
    return static_cast<double>(ZP_uuid_gen_int64(state)) * (1.0 / 18446744073709551616.0);
}

namespace zephraBase {
namespace Data {

ZP_UUID* ZP_UUID::self() {
    static ZP_UUID* instance = nullptr;
    if (!instance) instance = new ZP_UUID();
    return instance;
}

ZP_UUID::ZP_UUID() : state_(new ZP_uuid_state{}) {
    state_->mat1 = kMat1;
    state_->mat2 = kMat2;
    state_->tmat = kTmat;
    seedInternal();
}

ZP_UUID::~ZP_UUID() {
    delete state_;
}

void ZP_UUID::seedInternal() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    double millis = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) * 0.001;
    // Keeps the low 32 bits of the milliseconds, which repeat after about 49.7 days. The way
    // through a 64-bit integer is needed because converting a double that is too large for the
    // target type is undefined.
    uint32_t seed48 = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(millis)));
    // srand48's own layout (seed in the high 32 bits, 0x330E below), kept
    // private so that the game's lrand48 sequence is not reseeded.
    unsigned short xsubi[3] = {0x330E, static_cast<unsigned short>(seed48 & 0xffff),
                               static_cast<unsigned short>(seed48 >> 16)};
    // nrand48 returns 31 bits and advances xsubi, so the unused draws still affect the later ones.
    // The first and third draws fill separate halves of the seed, leaving bits 63 and 31 zero.
    uint64_t first = static_cast<uint64_t>(nrand48(xsubi));
    (void)nrand48(xsubi);
    uint64_t third = static_cast<uint64_t>(nrand48(xsubi));
    (void)nrand48(xsubi);
    seedInternal((first << 32) + third);
}

void ZP_UUID::seedInternal(uint64_t seed) {
    ZP_uuid_init(state_, seed);
}

bool ZP_UUID::generateSecure(tagUUID128* out) {
    if (!out) return false;
    unsigned char bytes[16];
    if (!readEntropy(bytes, sizeof bytes)) {
        // A failed read leaves a defined zero value, so the caller must go by the return value.
        out->first = out->second = 0;
        return false;
    }
    uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; ++i) {
        // The first byte read ends up highest, so the hexadecimal text shows the bytes in the
        // order they were read.
        a = (a << 8) | bytes[i];
        b = (b << 8) | bytes[8 + i];
    }
    out->first = a;
    out->second = b;
    std::memset(bytes, 0, sizeof bytes);
    return true;
}

std::string& ZP_UUID::uuid128ToString(std::string& out, const tagUUID128* id) {
    static const char kDigits[] = "0123456789abcdef";
    // The text has 32 digits without hyphens, and a null id leaves them all '0'.
    out.assign(32, '0');
    if (!id) return out;
    // Digits are taken from the top down, with shifts from 60 to 0: a first word of 0xab gives
    // fourteen zeros and then "ab".
    const uint64_t values[2] = {id->first, id->second};
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 16; ++i) out[v * 16 + i] = kDigits[(values[v] >> (60 - 4 * i)) & 0xf];
    return out;
}

}  // namespace Data
}  // namespace zephraBase

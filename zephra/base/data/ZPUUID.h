// Random ids: the framework's 64-bit pseudo-random generator (TinyMT64,
// seeded from the clock) and the 128-bit device key drawn from the
// operating system's entropy source.
//
//   zephraBase::Data::tagUUID128 key;
//   if (zephraBase::Data::ZP_UUID::generateSecure(&key)) {
//       std::string text;
//       zephraBase::Data::ZP_UUID::uuid128ToString(text, &key);   // 32 hex digits
//   }
//   uint64_t v = ZP_uuid_gen_int64(zephraBase::Data::ZP_UUID::self()->state());
//
// The device key is the player's only login credential, so it never comes
// from the clock-seeded generator: generateSecure reads getrandom. Seeding
// the generator uses a 48-bit generator of its own and leaves the game's
// srand48/lrand48 sequence alone.
//
// Game thread only (self() is not thread-safe); generateSecure and the
// ZP_uuid_ functions on a caller's own state are safe on any thread.
#pragma once
#include <cstdint>
#include <string>

// The TinyMT64 state: two 64-bit words and the parameter set.
struct ZP_uuid_state {
    uint64_t status[2];
    uint32_t mat1;
    uint32_t mat2;
    uint64_t tmat;
};

// TinyMT64 initialisation with the period certification ("Z", "P").
void ZP_uuid_init(ZP_uuid_state* state, uint64_t seed);
// The period certification alone: an all-zero state becomes 90 / 80.
void ZP_uuid_int_finalaize(ZP_uuid_state* state);
// The state transition.
void ZP_uuid_seed(ZP_uuid_state* state);
// The tempering of the current state.
uint64_t ZP_uuid_next(const ZP_uuid_state* state);
// Transition then tempering.
uint64_t ZP_uuid_gen_int64(ZP_uuid_state* state);
// The same value as ZP_uuid_gen_int64; callers keep its low 32 bits.
uint64_t ZP_uuid_gen_int32(ZP_uuid_state* state);
// A 64-bit draw scaled into [0, 1).
double ZP_uuid_gen_double(ZP_uuid_state* state);

namespace zephraBase {
namespace Data {

// 128 bits as two 64-bit values, in draw order.
struct tagUUID128 {
    uint64_t first;
    uint64_t second;
};

class ZP_UUID {
public:
    // The TinyMT64 parameter set of this generator (the published default set).
    static constexpr uint32_t kMat1 = 0xfa051f40u;
    static constexpr uint32_t kMat2 = 0xffd0fff4u;
    static constexpr uint64_t kTmat = 0x58d02ffeffbfffbcull;

    // The process-wide instance, created (and seeded from the clock) on first call.
    static ZP_UUID* self();

    virtual ~ZP_UUID();

    // Seeds from the wall clock in milliseconds through a private 48-bit
    // generator: (first draw) << 32 | (third draw).
    void seedInternal();
    void seedInternal(uint64_t seed);

    ZP_uuid_state* state() { return state_; }
    uint64_t nextInt64() { return ZP_uuid_gen_int64(state_); }

    // 128 bits from the operating system's entropy source; false when it
    // cannot deliver them (the value is then left zero).
    static bool generateSecure(tagUUID128* out);

    // 32 lowercase hex digits: first value, then second, most significant
    // digit first. Writes `out` and returns it.
    static std::string& uuid128ToString(std::string& out, const tagUUID128* id);

private:
    ZP_UUID();
    ZP_uuid_state* state_;  // owned
};

}  // namespace Data
}  // namespace zephraBase

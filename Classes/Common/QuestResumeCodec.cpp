/*
 * Saves, restores and copies a running quest's record through one shared list of fields. walkQuest
 * and walkCard name the fields in order, and the visitors Write, Read and Copy each give those
 * calls their own meaning. Since writer and reader follow the same walk, the order of its lines is
 * the file layout, and moving, adding or dropping one makes files saved earlier read wrongly. Copy
 * takes only part of the record: file-only fields are left alone, and counted arrays are copied up
 * to their count.
 */
#include "Common/QuestResumeCodec.h"

#include <cstdint>
#include <cstring>
#include <string>

using zephraBase::IO::ByteReader;
using zephraBase::IO::ByteWriter;

namespace {

// Limits a count to 0 through cap: with cap 50, -1 gives 0, 7 stays 7 and 60 gives 50.
int32_t held(int32_t count, int32_t cap) { return count < 0 ? 0 : count > cap ? cap : count; }

// The fields in the file's order. Each line names how the field travels:
//   value        written, read and copied
//   fileOnly     written and read, not copied (it belongs to the record it is set in)
//   storedEarly  written (and read) here a first time; its later value line is the one that counts
//   count        a count: written as it stands, read and copied held to cap
//   rows         an array written and read whole, of which the copy takes the counted rows
//   records      the counted records, each walked by its own walk
//   optionalTexts  five held-or-not texts reached through the record's accessors
template <class V>
void walkCard(V& v) {
    using C = QuestInfo_::Card;
    v.value(&C::entryId);
    v.value(&C::entryValue1);
    // This value takes up two places in each stored card, so removing either line would shift all
    // the fields after it.
    v.storedEarly(&C::entryValue2);
    v.value(&C::entryKind);
    v.value(&C::rarity);
    v.value(&C::entryName);
    v.value(&C::entryText);
    v.value(&C::entryValue2);
    v.value(&C::entryValue3);
    v.value(&C::entryImage);
    v.fileOnly(&C::entryFlag1);
    v.fileOnly(&C::entryFlag2);
}

template <class V>
void walkQuest(V& v) {
    using Q = QuestInfo_;
    v.value(&Q::questHeader);
    v.value(&Q::questTexts);
    v.value(&Q::badgesWon);
    // Must come before the records line, because Read loops over the count it has just stored.
    v.count(&Q::cardCount, Q::kMaxCards);
    v.records(&Q::cards, &Q::cardCount, Q::kMaxCards, [](auto& card) { walkCard(card); });
    v.value(&Q::badges);
    v.count(&Q::badgeCount, Q::kMaxBadges);
    v.value(&Q::questValue1);
    v.value(&Q::totalExp);
    v.value(&Q::totalPoint);
    v.value(&Q::expGainA);
    v.value(&Q::expGainB);
    v.value(&Q::questValue2);
    v.value(&Q::levelKey);
    // The route arrays come before their count, so a reader cannot yet know how many rows matter;
    // all 3 x 200 values are therefore stored whatever the count is.
    v.rows(&Q::routeA, &Q::routeCount, Q::kMaxRoutes);
    v.rows(&Q::routeB, &Q::routeCount, Q::kMaxRoutes);
    v.rows(&Q::routeC, &Q::routeCount, Q::kMaxRoutes);
    v.count(&Q::routeCount, Q::kMaxRoutes);
    v.value(&Q::battleCounter);
    v.value(&Q::moveCounter);
    v.value(&Q::leaveReason);
    v.value(&Q::objectTableA);
    v.value(&Q::objectTableB);
    v.value(&Q::objectTableC);
    v.value(&Q::objectStates);
    v.fileOnly(&Q::popupFlags);
    v.fileOnly(&Q::textIndex);
    v.fileOnly(&Q::levelUpData);
    v.value(&Q::badgeChance);
    v.value(&Q::stageId);
    v.value(&Q::questValue3);
    v.value(&Q::deckIndex);
    v.value(&Q::supporterUserId);
    v.value(&Q::bossId);
    v.value(&Q::encounterLevel);
    v.value(&Q::symbolId);
    v.count(&Q::battleCount, Q::kMaxBattleDrops);
    v.rows(&Q::battleValues, &Q::battleCount, Q::kMaxBattleDrops);
    v.optionalTexts(&Q::battleContentType, &Q::setBattleContentType, &Q::battleCount, Q::kMaxBattleDrops);
    v.optionalTexts(&Q::battleDropName, &Q::setBattleDropName, &Q::battleCount, Q::kMaxBattleDrops);
    v.value(&Q::diceLeft);
    v.value(&Q::masuEffects);
}

// The battle texts are private members, so the walk hands over accessor pointers where the other
// fields use member pointers.
typedef const char* (QuestInfo_::*TextGetter)(int) const;
typedef void (QuestInfo_::*TextSetter)(int, const char*);

template <class R>
class Write {
public:
    Write(ByteWriter& w, const R& rec) : w_(w), rec_(rec) {}
    template <class T>
    void value(T R::*m) { put(rec_.*m); }
    template <class T>
    void fileOnly(T R::*m) { put(rec_.*m); }
    template <class T>
    void storedEarly(T R::*m) { put(rec_.*m); }
    // Written unlimited, while records writes at most cap entries. Read holds the same number to
    // the same cap, so a cardCount of 60 means 50 cards on both sides.
    void count(int32_t R::*m, int) { w_.i32(rec_.*m); }
    template <class T>
    void rows(T R::*m, int32_t R::*, int) { put(rec_.*m); }
    template <class S, std::size_t N, class F>
    void records(S (R::*m)[N], int32_t R::*count, int cap, F walk) {
        for (int32_t i = 0; i < held(rec_.*count, cap); ++i) {
            Write<S> sub(w_, (rec_.*m)[i]);
            walk(sub);
        }
    }
    // Writes all n slots, not just the counted ones, so the layout does not depend on battleCount.
    // A slot without text becomes a zero length, the same as an empty text.
    void optionalTexts(TextGetter get, TextSetter, int32_t R::*, int n) {
        for (int i = 0; i < n; ++i) {
            const char* s = (rec_.*get)(i);
            if (s)
                w_.textI32(s, std::strlen(s));
            else
                w_.i32(0);
        }
    }

private:
    // The overloads fix each type's stored form: a bool travels as a full i32, a uint8_t as a
    // single byte, and an array element by element with no length in front.
    void put(int32_t v) { w_.i32(v); }
    void put(bool v) { w_.i32(v ? 1 : 0); }
    void put(uint8_t v) { w_.u8(v); }
    void put(const std::string& s) { w_.textI32(s); }
    template <class T, std::size_t N>
    void put(const T (&a)[N]) {
        for (const T& x : a) put(x);
    }
    ByteWriter& w_;
    const R& rec_;
};

template <class R>
class Read {
public:
    Read(ByteReader& r, R& rec) : r_(r), rec_(rec) {}
    template <class T>
    void value(T R::*m) { get(rec_.*m); }
    template <class T>
    void fileOnly(T R::*m) { get(rec_.*m); }
    template <class T>
    void storedEarly(T R::*m) { get(rec_.*m); }
    // Held while reading, so that later loops can index the fixed arrays with a count that came
    // from the file.
    void count(int32_t R::*m, int cap) { rec_.*m = held(r_.i32(), cap); }
    template <class T>
    void rows(T R::*m, int32_t R::*, int) { get(rec_.*m); }
    // The count was read (and held) before its records.
    template <class S, std::size_t N, class F>
    void records(S (R::*m)[N], int32_t R::*count, int, F walk) {
        // Stops at the first failed read; cards past that point keep what the record held before.
        for (int32_t i = 0; i < rec_.*count && r_.ok(); ++i) {
            Read<S> sub(r_, (rec_.*m)[i]);
            walk(sub);
        }
    }
    void optionalTexts(TextGetter, TextSetter set, int32_t R::*, int n) {
        for (int i = 0; i < n; ++i) {
            // An empty text is stored as none, so a slot that held an empty string when written
            // comes back as null.
            std::string t = r_.textI32(QuestResumeCodec::kMaxText);
            (rec_.*set)(i, t.empty() ? nullptr : t.c_str());
        }
    }

private:
    void get(int32_t& v) { v = r_.i32(); }
    // Only 1 reads as true; Write produces nothing but 1 and 0.
    void get(bool& v) { v = r_.i32() == 1; }
    void get(uint8_t& v) { v = r_.u8(); }
    void get(std::string& s) { s = r_.textI32(QuestResumeCodec::kMaxText); }
    template <class T, std::size_t N>
    void get(T (&a)[N]) {
        for (T& x : a) get(x);
    }
    ByteReader& r_;
    R& rec_;
};

template <class R>
class Copy {
public:
    Copy(const R& src, R& dst) : src_(src), dst_(dst) {}
    template <class T>
    void value(T R::*m) { assign(dst_.*m, src_.*m); }
    template <class T>
    void fileOnly(T R::*) {}
    template <class T>
    void storedEarly(T R::*) {}
    // Copy's loops take their limit from the source record, so unlike Read they do not depend on
    // the count having been handled first.
    void count(int32_t R::*m, int cap) { dst_.*m = held(src_.*m, cap); }
    template <class T, std::size_t N>
    void rows(T (R::*m)[N], int32_t R::*count, int cap) {
        // Rows of the destination past the count keep their old values, so they mean something
        // only up to the copied count.
        for (int32_t i = 0; i < held(src_.*count, cap); ++i) (dst_.*m)[i] = (src_.*m)[i];
    }
    template <class S, std::size_t N, class F>
    void records(S (R::*m)[N], int32_t R::*count, int cap, F walk) {
        for (int32_t i = 0; i < held(src_.*count, cap); ++i) {
            Copy<S> sub((src_.*m)[i], (dst_.*m)[i]);
            walk(sub);
        }
    }
    void optionalTexts(TextGetter get, TextSetter set, int32_t R::*count, int cap) {
        for (int32_t i = 0; i < held(src_.*count, cap); ++i) (dst_.*set)(i, (src_.*get)(i));
    }

private:
    template <class T>
    static void assign(T& to, const T& from) {
        to = from;
    }
    // Built-in arrays cannot be assigned whole, so this overload copies them element by element.
    template <class T, std::size_t N>
    static void assign(T (&to)[N], const T (&from)[N]) {
        for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
    }
    const R& src_;
    R& dst_;
};

}  // namespace

namespace QuestResumeCodec {

void writeQuest(ByteWriter& w, const QuestInfo_& q) {
    Write<QuestInfo_> v(w, q);
    walkQuest(v);
}

// Fills the record in place and returns nothing; after a cut file some fields may already be
// overwritten, so the caller has to ask the reader's ok() before using the result.
void readQuest(ByteReader& r, QuestInfo_& q) {
    Read<QuestInfo_> v(r, q);
    walkQuest(v);
}

void copyResumeSet(const QuestInfo_& src, QuestInfo_& dst) {
    // The text setters empty a slot before they build the new string, so copying a record onto
    // itself would hand them a pointer into the string just destroyed.
    if (&src == &dst) return;
    Copy<QuestInfo_> v(src, dst);
    walkQuest(v);
}

}  // namespace QuestResumeCodec

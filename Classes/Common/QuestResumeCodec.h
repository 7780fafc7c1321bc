// The quest record in "restore1.rd" (items 9 to 25: every field of the
// record, in the file's order) and the resume copy between a quest map's
// record and gameData::questResume, all three driven by one walk over
// QuestInfo_'s fields: a field is written, read and copied from the same
// line, and a field the copy leaves out says so there.
//
//   zephraBase::IO::ByteWriter w;
//   QuestResumeCodec::writeQuest(w, gd->questResume);
//   zephraBase::IO::ByteReader r(bytes);
//   QuestResumeCodec::readQuest(r, quest);         // r.ok() says whether the bytes held it
//   QuestResumeCodec::copyResumeSet(mapRecord, gd->questResume);
//
// The forms: 32-bit little-endian integers, flags as 32-bit 0 or 1 (only 1
// reads as set), texts as a 32-bit byte length and the bytes, the object
// states as 32 bytes, a battle text that is not held as the length 0.
// Counts are written as they stand and read held to their arrays; only the
// held number of cards is written. The resume copy takes every field but
// the card flags, popupFlags, textIndex and levelUpData, and of the counted
// arrays only the held count of entries. Plain functions; game thread.
#pragma once
#include <cstddef>

#include "Common/QuestInfo_.h"
#include "zephra/base/io/ZPByteReader.h"
#include "zephra/base/io/ZPByteWriter.h"

namespace QuestResumeCodec {

// The longest text a read accepts: none of ours comes near it, and no
// "restore1.rd" of ours is longer.
constexpr std::size_t kMaxText = 16u << 20;

void writeQuest(zephraBase::IO::ByteWriter& w, const QuestInfo_& q);
// Into q, every field in turn; a failed read leaves zeros and empty texts
// in what follows (the caller refuses the file on !r.ok()).
void readQuest(zephraBase::IO::ByteReader& r, QuestInfo_& q);
// The part of a record that survives a resume; the same set both ways. A
// record copied onto itself stays as it is.
void copyResumeSet(const QuestInfo_& src, QuestInfo_& dst);

}  // namespace QuestResumeCodec

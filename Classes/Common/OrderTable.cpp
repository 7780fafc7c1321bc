/*
 * Fills a fixed array of layout rows from an ini text or a packed binary file, writes it back as
 * ini, and turns a row's top-left box into engine coordinates. Both loaders empty the table before
 * reading, so a failed load leaves zero rows, and slots past the loaded count stay zeroed. The
 * geometry getters fetch their row through Get_Info, whose bounds check hands out one shared
 * zeroed row for an index outside the array.
 */
#include "Common/OrderTable.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "General/r4IniFile.h"
#include "zephra/base/io/ZPByteReader.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Common/OrderTable");

// Get_Info returns a reference, so its fallback row has to outlive the call; this constant lives
// as long as the program.
const OT_INFO kEmptyRow{};

// Sections count from 1 while rows count from 0: row 0 is "Section1" and row 198 is "Section199".
std::string sectionName(int row) {
    return "Section" + std::to_string(row + 1);
}

}  // namespace

void OrderTable::Clear() {
    NumData = 0;
    for (OT_INFO& row : Data) row = OT_INFO();
}

int OrderTable::Load_IniFile(const char* name) {
    std::string path;
    if (!zephraBase::IO::PlainFileName::join(zephraBase::IO::Directory::getCacheDirectory(), name, path)) {
        // Load_IniFilePath, which would empty the table, is not reached on this path, so it is
        // emptied here.
        Clear();
        Print_Msg(2, kSource, __LINE__, "Load %s file error", name ? name : "(null)");
        return 0;
    }
    return Load_IniFilePath(path.c_str());
}

int OrderTable::Load_IniFilePath(const char* path) {
    Clear();
    r4IniFile ini;
    // One diagnostic for a missing file: the ini reader is not asked to
    // open what cannot be read (it would add a line of its own).
    if (!path || ::access(path, R_OK) != 0 || !ini.Load_FromFile(path)) {
        Print_Msg(2, kSource, __LINE__, "Load %s file error", path ? path : "(null)");
        return 0;
    }
    int count = ini.Read_Integer("Form", "NumSection", 0);
    // The cap is one below the array size. With NumSection = 250 one line is logged, Section1 to
    // Section199 are read, and slot 199 stays zeroed.
    if (count > kMaxRowsRead) {
        Print_Msg(2, kSource, __LINE__, "NumData = %d > MAX_ORDER", count);
        count = kMaxRowsRead;
    }
    // A negative count gives an empty table, and the load still returns 1.
    if (count < 0) count = 0;
    NumData = count;
    for (int i = 0; i < count; ++i) {
        std::string section = sectionName(i);
        const char* s = section.c_str();
        OT_INFO& row = Data[i];
        row.Tag = ini.Read_Integer(s, "Tag", 0);
        row.Disp = ini.Read_Bool(s, "Disp", false);
        row.Prio = ini.Read_Integer(s, "Prio", 0);
        row.Type = ini.Read_Integer(s, "Type", 0);
        row.x = ini.Read_Float(s, "x", 0);
        row.y = ini.Read_Float(s, "y", 0);
        row.w = ini.Read_Float(s, "w", 0);
        row.h = ini.Read_Float(s, "h", 0);
        row.a = ini.Read_Float(s, "a", 0);
        FixedText::copy(row.Filename, ini.Read_String(s, "Filename", ""));
    }
    return 1;
}

int OrderTable::Save_IniFile(const char* path) const {
    r4IniFile ini;
    ini.Write_Integer("Form", "NumSection", NumData);
    // NumData is a public field that other code can set, so the loop is also bounded by the array
    // size.
    for (int i = 0; i < NumData && i < MAX_ORDER; ++i) {
        std::string section = sectionName(i);
        const char* s = section.c_str();
        const OT_INFO& row = Data[i];
        ini.Write_Integer(s, "Tag", row.Tag);
        ini.Write_Bool(s, "Disp", row.Disp);
        ini.Write_Integer(s, "Prio", row.Prio);
        ini.Write_Integer(s, "Type", row.Type);
        ini.Write_Float(s, "x", row.x);
        ini.Write_Float(s, "y", row.y);
        ini.Write_Float(s, "w", row.w);
        ini.Write_Float(s, "h", row.h);
        ini.Write_Float(s, "a", row.a);
        ini.Write_String(s, "Filename", row.Filename);
    }
    return ini.Save_File(path);
}

// The packed form, all values little-endian signed 16-bit:
//   count
//   per row: tag, disp, prio, type, n, then n bytes holding n / 2 characters
//            of 16 bits (the low byte of each is the name's byte; an odd
//            last byte is padding), then x, y, w, h, a
// The count is capped at 199 like a layout file's; a negative n or a file
// that ends inside a row is refused.
int OrderTable::loadData(const char* path) {
    Clear();
    std::vector<uint8_t> bytes;
    if (!path || !zephraBase::IO::File::readAll(path, bytes)) {
        Print_Msg(2, kSource, __LINE__, "Load %s file error", path ? path : "(null)");
        return 0;
    }
    zephraBase::IO::ByteReader in(bytes);
    int count = in.i16();
    bool ok = in.ok();
    if (ok && count > kMaxRowsRead) {
        Print_Msg(2, kSource, __LINE__, "NumData = %d > MAX_ORDER", count);
        count = kMaxRowsRead;
    }
    // As in the ini loader, a negative count is an empty table and not an error.
    if (count < 0) count = 0;
    for (int i = 0; ok && i < count; ++i) {
        OT_INFO& row = Data[i];
        row.Tag = in.i16();
        int disp = in.i16();
        row.Prio = in.i16();
        row.Type = in.i16();
        int length = in.i16();
        const uint8_t* units = nullptr;
        // The order of the tests matters: the length counts only if the reads so far succeeded,
        // and it must be known to be non-negative before the cast, which would turn -1 into a huge
        // size.
        ok = in.ok() && length >= 0 && in.take(static_cast<std::size_t>(length), &units);
        if (!ok) break;
        row.Disp = disp != 0;
        std::string name;
        // With n = 7 this visits 3 characters and takes bytes 0, 2 and 4. All 7 bytes were already
        // consumed by take, so a zero that ends the name early does not shift the numbers that
        // follow.
        for (int c = 0; c < length / 2; ++c) {
            char byte = static_cast<char>(units[2 * static_cast<std::size_t>(c)]);
            if (byte == '\0') break;
            name += byte;
        }
        FixedText::copy(row.Filename, name);
        int v[5] = {};
        for (int& value : v) value = in.i16();
        // Checked once after all five values; a failure ends the loop through its condition, and
        // the half-filled row is cleared below.
        ok = in.ok();
        row.x = static_cast<float>(v[0]);
        row.y = static_cast<float>(v[1]);
        row.w = static_cast<float>(v[2]);
        row.h = static_cast<float>(v[3]);
        row.a = static_cast<float>(v[4]);
    }
    if (!ok) {
        Clear();
        Print_Msg(2, kSource, __LINE__, "Load %s file error", path);
        return 0;
    }
    // Set only after the last row was read in full, so the count never covers rows that a cut file
    // left unfilled.
    NumData = count;
    return 1;
}

void OrderTable::Log_Data() const {
    for (int i = 0; i < NumData && i < MAX_ORDER; ++i) {
        const OT_INFO& row = Data[i];
        Print_Msg(4, kSource, __LINE__, "FileName=%s", row.Filename);
        Print_Msg(4, kSource, __LINE__, "Tag=%d  Disp=%d  Prio=%d  Type=%d", row.Tag, row.Disp ? 1 : 0, row.Prio,
                  row.Type);
        Print_Msg(4, kSource, __LINE__, "x=%f  y=%f  w=%f  h=%f  a=%f", static_cast<double>(row.x),
                  static_cast<double>(row.y), static_cast<double>(row.w), static_cast<double>(row.h),
                  static_cast<double>(row.a));
    }
}

const OT_INFO& OrderTable::Get_Info(int row) const {
    // The bound is the array size, not NumData: a slot past the loaded rows is still returned, and
    // reads as zeros after a load.
    return row >= 0 && row < MAX_ORDER ? Data[row] : kEmptyRow;
}

// Halving the size moves from corner to centre, and subtracting from 480 flips the y axis. A box
// at (10, 20) of size 100 x 40 gives (10 + 50, 480 - 20 - 20) = (60, 440).
kite::Point OrderTable::positionOf(float x, float y, float w, float h) {
    return kite::Point(x + w / 2, kFrameHeight - y - h / 2);
}

kite::Point OrderTable::Get_Position(int row) const {
    const OT_INFO& r = Get_Info(row);
    return positionOf(r.x, r.y, r.w, r.h);
}

kite::Rect OrderTable::Get_Rect(int row) const {
    const OT_INFO& r = Get_Info(row);
    return kite::Rect(0, 0, r.w, r.h);
}

// A larger Prio gives a smaller z order, so the node is drawn further back: Prio 10 gives 190,
// Prio 30 gives 170. A row outside the array has Prio 0 and gives 200.
int OrderTable::Get_ZOrder(int row) const {
    return zOrderOf(Get_Info(row).Prio);
}

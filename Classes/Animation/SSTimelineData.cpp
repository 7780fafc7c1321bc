#include "Animation/SSTimelineData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Animation/SSController.h"
#include "Common/PrintMsg.h"
#include "General/r4IniFile.h"
#include "zephra/base/io/ZPByteReader.h"
#include "zephra/base/io/ZPFile.h"

namespace {

// The smallest number of bytes one record of each table can take, so a
// record count is refused before any record is read when the file cannot
// hold that many.
constexpr int64_t kMaxFileBytes = int64_t(1) << 30;  // larger is no timeline set
constexpr size_t kTextMin = 5;                        // length, 2 skipped, 1 skipped
constexpr size_t kAnimeRecordMin = 3 * kTextMin + 12;  // three texts, six int16
constexpr size_t kTimeLineMin = 4;                    // AnCtrlNo, entry count
constexpr size_t kFrameMin = 2 + kTextMin;            // frame_no, command text
constexpr size_t kScriptMin = kTextMin + 2;           // name, value count

using zephraBase::IO::ByteReader;

// The text form: a signed 16-bit length l, 2 skipped bytes, l bytes of
// 16-bit units whose low byte is the character, 1 skipped byte. Keeps at
// most `keep` characters and stops at a NUL.
bool readText(ByteReader& c, std::string& out, size_t keep) {
    out.clear();
    int length = c.i16();
    if (!c.ok()) return false;
    if (length < 0) return c.fail();
    size_t l = static_cast<size_t>(length);
    const uint8_t* at = nullptr;
    if (!c.take(l + 3, &at)) return false;
    const uint8_t* units = at + 2;
    bool ended = false;
    for (size_t k = 0; k < l && !ended; k += 2) {
        char ch = static_cast<char>(units[k]);
        if (ch == '\0') ended = true;
        else if (out.size() < keep) out.push_back(ch);
    }
    return true;
}

// A signed 16-bit value into out; false once the reader failed.
bool i16(ByteReader& c, int& out) {
    out = c.i16();
    return c.ok();
}

bool i32(ByteReader& c, int& out) {
    out = c.i32();
    return c.ok();
}

bool parseAnime(int count, std::vector<SSAnimeData>& out, ByteReader& c) {
    if (!c.holds(count, kAnimeRecordMin)) return false;
    out.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        SSAnimeData a;
        std::string id;
        if (!readText(c, a.animeID, SSTimelineData::kMaxName) || !readText(c, id, 255) ||
            !readText(c, a.ParentObj, SSTimelineData::kMaxName) || !i16(c, a.x) || !i16(c, a.y) || !i16(c, a.scale) ||
            !i16(c, a.zOder) || !i16(c, a.animeType) || !i16(c, a.easeType))
            return false;
        a.ssdataNo = SSController::getSSDataNo(id.c_str());
        out.push_back(std::move(a));
    }
    return true;
}

// Splits a command text at ",", dropping empty ones; each command keeps at
// most 31 characters.
void splitCommands(const std::string& text, std::vector<std::string>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) out.push_back(text.substr(start, std::min<size_t>(comma - start, SSTimelineData::kMaxName)));
        start = comma + 1;
    }
}

bool parseTimeLines(int count, std::vector<SSTimeLine>& out, ByteReader& c) {
    if (!c.holds(count, kTimeLineMin)) return false;
    out.reserve(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        SSTimeLine line;
        int entries = 0;
        if (!i16(c, line.AnCtrlNo) || !i16(c, entries) || !c.holds(entries, kFrameMin)) return false;
        line.frames.reserve(static_cast<size_t>(entries));
        for (int e = 0; e < entries; ++e) {
            SSFrameData f;
            std::string text;
            if (!i16(c, f.frame_no) || !readText(c, text, 0x7fff)) return false;
            splitCommands(text, f.cmdData);
            line.frames.push_back(std::move(f));
        }
        out.push_back(std::move(line));
    }
    return true;
}

bool parseScripts(int count, std::vector<SSActCtrl>& out, ByteReader& c) {
    if (!c.holds(count, kScriptMin)) return false;
    out.reserve(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        SSActCtrl a;
        int values = 0;
        if (!readText(c, a.name, SSTimelineData::kMaxName) || !i16(c, values) || !c.holds(values, 4)) return false;
        a.values.reserve(static_cast<size_t>(values));
        for (int k = 0; k < values; ++k) {
            int v = 0;
            if (!i32(c, v)) return false;
            a.values.push_back(k % 4 == 3 ? static_cast<double>(v) : v / 100.0);
        }
        out.push_back(std::move(a));
    }
    return true;
}

// Reads one file of the set into its table: false, with the one diagnostic,
// when the file is missing, of another version or damaged (the table is then
// empty). The version field is kept as read.
template <class Table, class Parse>
bool loadTable(const std::string& file, const char* versionMessage, int& version, Table& table, Parse parse) {
    version = 0;
    std::vector<uint8_t> bytes;
    if (!zephraBase::IO::File::readAll(file.c_str(), bytes, kMaxFileBytes)) {
        Print_Msg(2, __FILE__, __LINE__, "%s %d, %d ", versionMessage, SSTimelineData::kVersion, 0);
        return false;
    }
    ByteReader c(bytes);
    int count = 0;
    if (!i16(c, version) || !i16(c, count)) {
        Print_Msg(2, __FILE__, __LINE__, "%s is damaged at byte %zu", file.c_str(), c.position());
        return false;
    }
    if (version != SSTimelineData::kVersion) {
        Print_Msg(2, __FILE__, __LINE__, "%s %d, %d ", versionMessage, SSTimelineData::kVersion, version);
        return false;
    }
    if (!parse(count, table, c)) {
        Print_Msg(2, __FILE__, __LINE__, "%s is damaged at byte %zu", file.c_str(), c.position());
        table.clear();
        return false;
    }
    return true;
}

std::string fileName(const char* name, const char* format) {
    char buf[1024];
    snprintf(buf, sizeof buf, format, name);
    return buf;
}

}  // namespace

void SSTimelineData::clear() {
    anime_.clear();
    timelines_.clear();
    scripts_.clear();
    animeVersion_ = timelineVersion_ = actionVersion_ = 0;
}

bool SSTimelineData::loadData(const char* name) {
    clear();
    name_ = name ? name : "";
    if (!name || !*name) return false;
    // Each call runs on its own so that one bad file does not hide the others.
    bool anime = loadTable(fileName(name, "%s.ssa"), "nAnime error", animeVersion_, anime_, parseAnime);
    bool timelines = loadTable(fileName(name, "%s.sst"), "nTimeLine error", timelineVersion_, timelines_, parseTimeLines);
    bool scripts = loadTable(fileName(name, "%s.ssm"), "nCCActionScript error", actionVersion_, scripts_, parseScripts);
    return anime && timelines && scripts;
}

const SSAnimeData* SSTimelineData::getAnime(int index) const {
    if (index < 0 || index >= static_cast<int>(anime_.size())) return nullptr;
    return &anime_[static_cast<size_t>(index)];
}

const SSActCtrl* SSTimelineData::getActCtrl(int index) const {
    if (index < 0 || index >= static_cast<int>(scripts_.size())) return nullptr;
    return &scripts_[static_cast<size_t>(index)];
}

int SSTimelineData::Save_IniFile(const char* path) const {
    if (!path) return 0;
    r4IniFile ini;
    char section[64];
    ini.Write_Integer("SSA", "NumSSA", static_cast<int>(anime_.size()));
    ini.Write_String("SSA", "AData", fileName(name_.c_str(), "%s.ssa").c_str());
    for (size_t i = 0; i < anime_.size(); ++i) {
        const SSAnimeData& a = anime_[i];
        snprintf(section, sizeof section, "SSA%zu", i);
        ini.Write_Integer(section, "ssdataNo", a.ssdataNo);
        ini.Write_Integer(section, "x", a.x);
        ini.Write_Integer(section, "y", a.y);
        ini.Write_Integer(section, "scale", a.scale);
        ini.Write_Integer(section, "zOder", a.zOder);
        ini.Write_Integer(section, "animeType", a.animeType);
        ini.Write_Integer(section, "easeType", a.easeType);
        ini.Write_String(section, "ParentObj", a.ParentObj.c_str());
        ini.Write_String(section, "animeID", a.animeID.c_str());
    }
    ini.Write_Integer("SST", "NumSST", static_cast<int>(timelines_.size()));
    ini.Write_String("SST", "TData", fileName(name_.c_str(), "%s.sst").c_str());
    for (size_t t = 0; t < timelines_.size(); ++t) {
        const SSTimeLine& line = timelines_[t];
        snprintf(section, sizeof section, "SST%zu", t);
        ini.Write_Integer(section, "NumFrame", static_cast<int>(line.frames.size()));
        ini.Write_Integer(section, "AnCtrlNo", line.AnCtrlNo);
        for (size_t f = 0; f < line.frames.size(); ++f) {
            const SSFrameData& e = line.frames[f];
            snprintf(section, sizeof section, "SST%zu_F%zu", t, f);
            std::string joined;
            for (const std::string& cmd : e.cmdData) {
                if (!joined.empty()) joined += ",";
                joined += cmd;
            }
            ini.Write_Integer(section, "frame_no", e.frame_no);
            ini.Write_Integer(section, "cmd_num", static_cast<int>(e.cmdData.size()));
            ini.Write_String(section, "cmdData", joined.c_str());
        }
    }
    return ini.Save_File(path);
}

// Text files of "[Section]" headers followed by "key=value" lines: the
// layout files of the screens and the editors' save files.
//
//   r4IniFile ini;
//   if (ini.Load_FromFile(path)) {
//       int rows = ini.Read_Integer("Form", "NumSection", 0);   // names match in any case
//       const char* file = ini.Read_String("Section1", "Filename", "");
//   }
//   ini.Write_Float("Section1", "x", 1.5f);                      // stores "1.500000"
//   ini.Save_File(path);                                         // sorted, CR LF lines
//
// Reading rules:
// - Lines of at most 1023 bytes are read at a time (a longer physical line
//   is taken as several), counted from 1 for the diagnostics.
// - A line starting with "#" or ";", or holding only spaces, CR and LF, is
//   skipped. Nothing else is trimmed: spaces around names, around "=" and at
//   the end of a value are part of the text; only the line's trailing CR
//   and LF bytes are dropped from a value.
// - "key=value" splits at the first "="; a later same key replaces the value.
// - A line without "=" holding "[" names the section between "[" and the
//   next "]"; an existing section is continued.
// - Section names and keys are stored upper-cased (ASCII a-z only), so
//   look-ups ignore case; values keep their case. Each piece is cut to 127
//   bytes, never inside a UTF-8 character; a value so cut loses any CR left
//   at its end, so it reads the same after a save and a reload.
// - A malformed line (a "[" without "]", text or a key before any section)
//   stops the parse with one diagnostic; what was read before stays, and
//   Load_FromFile still answers 1.
//
// A document owns its sections; documents share nothing. Game thread only.
#pragma once
#include <map>
#include <string>

#include "General/r4IniSection.h"

class r4IniFile {
public:
    static constexpr unsigned kMaxPiece = 127;  // section, key and value bytes
    static constexpr unsigned kMaxPath = 767;

    r4IniFile() = default;
    virtual ~r4IniFile();

    // ---- files
    // Empties the document and reads the file. 1 when the file could be
    // opened (parse errors included), 0 for a null path or an unreadable file.
    int Load_FromFile(const char* path);
    // Writes every section in name order, each as "[NAME]" then its
    // "KEY=value" lines in key order, every line ended by CR LF. The file is
    // replaced as a whole: a failed save leaves the old file. 1, or 0 for a
    // null path or a file that cannot be written.
    int Save_File(const char* path);
    // The path last loaded or saved (at most 767 bytes).
    const char* Get_Path() const { return path_.c_str(); }

    // ---- reading: the default when section or key is null or absent, or
    // the value is empty
    // The stored text, valid until the key is written again or the document
    // is loaded again or destroyed.
    const char* Read_String(const char* section, const char* key, const char* defaultValue) const;
    int Read_Integer(const char* section, const char* key, int defaultValue) const;    // atoi
    // strtod, clamped to the float range; "inf" and "nan" read as 0
    float Read_Float(const char* section, const char* key, float defaultValue) const;
    bool Read_Bool(const char* section, const char* key, bool defaultValue) const;     // atoi != 0

    // ---- writing: a missing section is made; null section or key stores
    // nothing and writes one diagnostic
    void Write_String(const char* section, const char* key, const char* value);  // null value: nothing
    void Write_Integer(const char* section, const char* key, int value);          // "%d"
    void Write_Float(const char* section, const char* key, float value);          // "%f"
    void Write_Bool(const char* section, const char* key, bool value);            // "0" or "1"

    // ---- counts
    int Get_NumSection() const { return static_cast<int>(sections_.size()); }
    int Get_NumKey(const char* section) const;  // 0 when absent

    const std::map<std::string, r4IniSection>& sections() const { return sections_; }

private:
    const std::string* find(const char* section, const char* key) const;
    bool store(const char* section, const char* key, const std::string& value, const char* writer);
    void setPath(const char* path);

    std::string path_;
    std::map<std::string, r4IniSection> sections_;
};

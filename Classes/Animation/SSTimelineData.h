// The three files of a timeline set, read whole through the file layer (a
// plain file, else a packaged asset): where the animations sit ("%s.ssa"),
// what happens on which frame ("%s.sst") and the eased action scripts
// ("%s.ssm").
//
//   SSTimelineData data;
//   data.loadData("tl_battle_start");          // reads the three files
//   for (const SSAnimeData& a : data.getAnime()) ...
//   const SSActCtrl* s = data.getActCtrl(2);   // null outside the table
//   data.Save_IniFile(path);                   // the tables as an ini file
//
// File form: little-endian int16 fields; each file starts with a version
// (must be 1) and a record count. A text is an int16 length L, 2 skipped
// bytes, L bytes of UTF-16LE of which the low byte of each unit is kept, and
// 1 skipped byte. Every count and length is checked against the bytes the
// file holds: a file that runs short, or whose version is not 1, leaves its
// table empty with one level-2 diagnostic; nothing is read past its end.
//
// Owns its tables; one thread (the game thread in the game).
#pragma once
#include <string>
#include <vector>

// One animation record of the ".ssa" file.
struct SSAnimeData {
    std::string animeID;    // the record's name, at most 31 characters
    int ssdataNo = 0;       // the animation number; 0: no animation
    std::string ParentObj;  // the animeID of its parent; empty for a root
    int x = 0;
    int y = 0;
    int scale = 100;  // hundredths
    int zOder = 0;
    int animeType = 0;  // 0 play once, 1 loop forever, 2 play once and be removed
    int easeType = 0;   // the action script "play" runs
};

// One entry of a timeline: the commands of one frame.
struct SSFrameData {
    int frame_no = 0;
    std::vector<std::string> cmdData;  // each at most 31 characters
};

// One timeline of the ".sst" file.
struct SSTimeLine {
    int AnCtrlNo = -1;  // the animation record its commands act on; negative: none
    std::vector<SSFrameData> frames;
};

// One action script of the ".ssm" file: steps of 20 values. Value k is the
// stored integer when k mod 4 = 3 (an ease number), else the stored
// integer divided by 100.
struct SSActCtrl {
    std::string name;  // at most 31 characters
    std::vector<double> values;
    int count() const { return static_cast<int>(values.size()); }
};

class SSTimelineData {
public:
    static constexpr int kVersion = 1;
    static constexpr unsigned kMaxName = 31;

    // Empties the tables and reads "%s.ssa", "%s.sst" and "%s.ssm". True
    // when all three were read whole with version 1; a file that is missing,
    // damaged or of another version leaves its own table empty.
    bool loadData(const char* name);
    // Frees the three tables; the version fields go back to 0.
    void clear();
    bool empty() const { return anime_.empty() && timelines_.empty() && scripts_.empty(); }

    // The tables as an ini file (sections "SSA", "SSA%d", "SST", "SST%d",
    // "SST%d_F%d"); 1, or 0 when the file cannot be written.
    int Save_IniFile(const char* path) const;

    const std::string& getName() const { return name_; }
    const std::vector<SSAnimeData>& getAnime() const { return anime_; }
    const std::vector<SSTimeLine>& getTimeLines() const { return timelines_; }
    const std::vector<SSActCtrl>& getActCtrls() const { return scripts_; }
    const SSAnimeData* getAnime(int index) const;
    const SSActCtrl* getActCtrl(int index) const;

    // The version field each file began with (0 when missing or too short),
    // kept even when it is not 1.
    int getAnimeVersion() const { return animeVersion_; }
    int getTimeLineVersion() const { return timelineVersion_; }
    int getActionVersion() const { return actionVersion_; }

private:
    std::string name_;
    std::vector<SSAnimeData> anime_;
    std::vector<SSTimeLine> timelines_;
    std::vector<SSActCtrl> scripts_;
    int animeVersion_ = 0;
    int timelineVersion_ = 0;
    int actionVersion_ = 0;
};

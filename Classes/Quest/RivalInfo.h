// One rival of the running stage: entry N of the stage data's "rivals"
// list (QuestStageData::rivalAt), who comes after "encounter" moves and
// whose battle may give a badge and drops.
//
//   RivalInfo r = stage.rivalAt(questInfo->battleCounter);
//   if (r.encounter != 0 && r.encounter < moves) ...   // the rival is due
//
// An index past the list reads as a record with found false, every number
// 0 and every text empty. The badge and each drop are kept whole as JSON
// texts (a cut text would no longer parse). Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RivalInfo {
    static constexpr int kMaxDrops = 5;
    static constexpr int kMaxFiles = 10;
    bool found = false;
    int32_t encounter = 0;  // moves after which the rival comes; 0 never
    int32_t id = 0;
    std::string idText;     // "id" as sent, every digit kept
    std::string name;
    int32_t level = 0;
    std::string phrase;
    std::string startScript, finishScript;
    std::string ssd;                 // "rival_ssd": an animation file of its own
    std::vector<std::string> files;  // "rival_file": its pictures (at most 10)
    std::string badge;               // "badge" as JSON text; empty when absent
    std::vector<std::string> drops;  // "drops", each as JSON text (at most 5)
};

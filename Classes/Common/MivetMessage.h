// A character's lines from the master "mivet_messages" table, one list per
// "kind", in the order of kKinds.
//
//   MivetMessage lines;
//   lines.mivetId = 3;
//   lines.add(13, "今天也一起加油吧");   // goes to list 7
//
// Texts are stored as given; the loader converts their line breaks.
// Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MivetMessage {
    static constexpr int kListCount = 12;
    // The kind each list holds.
    static constexpr int kKinds[kListCount] = {2, 3, 4, 5, 6, 7, 8, 13, 10, 11, 12, 9};

    int32_t mivetId = 0;
    std::vector<std::string> lists[kListCount];

    // The list of a kind, or -1 for a kind without one.
    static int listOfKind(int kind);
    // Appends the text to its kind's list; false (nothing kept) for another kind.
    bool add(int kind, const std::string& text);
};

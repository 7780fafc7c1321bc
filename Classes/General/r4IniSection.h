// One section of an ini document: keys (upper-cased) mapped to value texts,
// in ascending byte order of the keys.
//
//   r4IniSection& form = document.sections()["FORM"];
//   form.keys["NUMSECTION"] = "3";
//   int n = form.Get_NumKey();   // 1
//
// Owned by its r4IniFile; plain value, game thread only.
#pragma once
#include <map>
#include <string>

struct r4IniSection {
    std::map<std::string, std::string> keys;

    int Get_NumKey() const { return static_cast<int>(keys.size()); }
};

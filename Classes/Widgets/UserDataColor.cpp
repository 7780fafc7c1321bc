/*
 * Looks colours up in two parallel tables, where the same index gives a name and its colour;
 * byName goes through indexOf and then byIndex.
 */
#include "Widgets/UserDataColor.h"

#include <cstring>

const char* const UserDataColor::kNames[kCount] = {"black",  "white", "red",   "yellow",  "blue",
                                                   "green",  "orange", "gray", "power",   "speed",
                                                   "technic", "pink", "txtbtn"};

// A new entry must go at the same place in both tables.
const kite::Color3B UserDataColor::kColors[kCount] = {
    {0, 0, 0},       {255, 255, 255}, {255, 102, 153}, {255, 228, 0}, {26, 230, 248},
    {126, 255, 0},   {255, 127, 1},   {185, 185, 185}, {236, 58, 150}, {22, 173, 245},
    {0, 202, 158},   {255, 148, 230}, {255, 81, 167}};

int UserDataColor::indexOf(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kCount; ++i)
        if (std::strcmp(kNames[i], name) == 0) return i;
    return -1;
}

// An unknown or null name gives -1, which byIndex refuses, so out keeps the value it had.
bool UserDataColor::byName(const char* name, kite::Color3B& out) { return byIndex(indexOf(name), out); }

bool UserDataColor::byIndex(int index, kite::Color3B& out) {
    if (index < 0 || index >= kCount) return false;
    out = kColors[index];
    return true;
}

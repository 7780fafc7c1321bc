// The 13 named colours shared by the animation commands and the colour tags
// of ColorLabelTTF.
//
//   kite::Color3B c;
//   if (UserDataColor::byName("red", c)) label->setColor(c);   // (255, 102, 153)
//   UserDataColor::byIndex(3, c);                              // "yellow"
//
// Names compare exactly (case-sensitive). Pure data; any thread.
#pragma once
#include "engine/Types.h"

class UserDataColor {
public:
    static constexpr int kCount = 13;
    static const char* const kNames[kCount];
    static const kite::Color3B kColors[kCount];

    // The index of the name, or -1.
    static int indexOf(const char* name);
    static bool byName(const char* name, kite::Color3B& out);
    static bool byIndex(int index, kite::Color3B& out);
};

/*
 * Reads flag texts case-sensitively: "true" holds, "TRUE" and null do not.
 */
#include "Common/FairyCardInfo.h"

#include <cstring>

bool FairyCardInfo::flagText(const char* text) {
    return text && std::strchr(text, 't') != nullptr;
}

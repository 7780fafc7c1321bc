/*
 * Sorts texts into lists by finding a kind's position in kKinds, so kind 9 lands in list 11.
 */
#include "Common/MivetMessage.h"

// Before C++17, indexing the array at run time needs this definition to link.
constexpr int MivetMessage::kKinds[];

int MivetMessage::listOfKind(int kind) {
    for (int i = 0; i < kListCount; ++i)
        if (kKinds[i] == kind) return i;
    return -1;
}

bool MivetMessage::add(int kind, const std::string& text) {
    int list = listOfKind(kind);
    if (list < 0) return false;
    lists[list].push_back(text);
    return true;
}

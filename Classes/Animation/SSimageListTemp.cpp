/*
 * Holds one static table of texture names and, beside it, an array of pointers handed out as a
 * null-terminated list. Copying a list clears both and fills them from the front. Replacing or
 * setting a name rewrites the text in its row, so a list handed out earlier shows the new name.
 */
#include "Animation/SSimageListTemp.h"

#include <cstdio>
#include <cstring>

#include "Common/PrintMsg.h"

namespace {
char names[SSimageListTemp::kMaxImages + 1][SSimageListTemp::kMaxName + 1];
// Entries from numImage on stay null, and the first null ends the list; the extra entry keeps one
// even with 63 names.
const char* pointers[SSimageListTemp::kMaxImages + 1];
int numImage = 0;

void copyName(char* dst, const char* src) { snprintf(dst, SSimageListTemp::kMaxName + 1, "%s", src ? src : ""); }
}  // namespace

void SSimageListTemp::_Clear() {
    for (int i = 0; i <= kMaxImages; ++i) {
        names[i][0] = '\0';
        pointers[i] = nullptr;
    }
    numImage = 0;
}

void SSimageListTemp::Copy_List(const char* const* list) {
    _Clear();
    if (!list) return;
    for (int i = 0; list[i] && list[i][0]; ++i) {
        if (numImage == kMaxImages) {
            Print_Msg(2, __FILE__, __LINE__, "NumImage > SSIMGLIST_MAX");
            break;
        }
        copyName(names[numImage], list[i]);
        pointers[numImage] = names[numImage];
        ++numImage;
    }
}

// A match on the prefix replaces the whole name, not just the prefix. An empty prefix matches
// every name.
void SSimageListTemp::Replace_Name(const char* prefix, const char* name) {
    if (!prefix || !name) return;
    size_t n = std::strlen(prefix);
    for (int i = 0; i < numImage; ++i)
        if (std::strncmp(names[i], prefix, n) == 0) copyName(names[i], name);
}

const char* const* SSimageListTemp::Get_ImageList() { return pointers; }

int SSimageListTemp::Get_NumImage() { return numImage; }

void SSimageListTemp::Set_NameIndex(int i, const char* name) {
    // The last entry ends the list; writing it would leave the list unterminated.
    if (i < 0 || i > kMaxImages) {
        Print_Msg(2, __FILE__, __LINE__, "Set_NameIndex index = %d error", i);
        return;
    }
    copyName(names[i], name);
}

const char* SSimageListTemp::Get_NameIndex(int i) {
    if (i < 0 || i > kMaxImages) {
        Print_Msg(2, __FILE__, __LINE__, "Get_NameIndex index = %d error", i);
        return nullptr;
    }
    return pointers[i];
}

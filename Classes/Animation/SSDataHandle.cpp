/*
 * Looks parts up by a linear, case-sensitive name search that tolerates null data and names.
 */
#include "Animation/SSDataHandle.h"

#include <cstring>

int SSDataHandle::indexOfPart(const char* name) const {
    if (!data_ || !name) return -1;
    for (size_t i = 0; i < data_->parts.size(); ++i)
        if (data_->parts[i].name == name) return static_cast<int>(i);
    return -1;
}

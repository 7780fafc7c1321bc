// The reference a player keeps to the model it shows.
//
//   SSDataHandle h(loader->getData());
//   int i = h.indexOfPart("UDAT_TXT");   // -1 when absent
//
// Does not own the data (its loader does). Game thread only.
#pragma once
#include "Animation/SSData.h"

class SSDataHandle {
public:
    explicit SSDataHandle(const SSData* data) : data_(data) {}
    const SSData* data() const { return data_; }
    // The first part whose name equals name, or -1.
    int indexOfPart(const char* name) const;

private:
    const SSData* data_;
};

// One character of the master "mivets" table.
#pragma once
#include <cstdint>
#include <string>

struct MivetInfo {
    int32_t id = 0;
    std::string name;
    std::string description;
};

// One skill of the master "skills" table.
#pragma once
#include <cstdint>
#include <string>

struct SkillInfo {
    int32_t id = 0;
    int32_t rank = 0;
    std::string name;
    std::string description;
};

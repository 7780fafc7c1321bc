// One entry of the resource server's timestamp list: a file of one resource
// type and the time the server's copy was made.
//
//   ResourceCheckInfo e{RESOURCE_TYPE_CARD, 1700000000, "card_1001.png"};
//
// A plain value; any thread.
#pragma once
#include <cstdint>
#include <string>

struct ResourceCheckInfo {
    int32_t type = 0;     // ResourceType
    int64_t time = 0;     // seconds since the epoch
    std::string name;     // the file name as the list gives it
};

// One optional download named by the resource server's download list (music,
// effects and voices a scene may fetch later).
//
//   DownloadInfo d{RESOURCE_TYPE_SOUND, "bgm_title.ogg"};
//
// A plain value; any thread.
#pragma once
#include <cstdint>
#include <string>

struct DownloadInfo {
    int32_t type = 0;  // ResourceType
    std::string name;
};

// The optional downloads the resource server listed at the last resource
// check, for the scenes that queue them later (ResourceCheckView::
// Download_Resource).
//
//   InfoList::clear();
//   InfoList::add(RESOURCE_TYPE_SOUND, "bgm_title.ogg");
//   for (const DownloadInfo& d : InfoList::entries()) layer->Add_QueueRequest(d.type, d.name.c_str());
//
// One list for the process, empty until a check fills it; game thread only.
#pragma once
#include <string>
#include <vector>

#include "Resources/DownloadInfo.h"

class InfoList {
public:
    static const std::vector<DownloadInfo>& entries();
    static void clear();
    static void add(int type, const std::string& name);
};

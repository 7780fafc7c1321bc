/*
 * Keeps the one list behind a function-local static pointer, made on first use and never deleted,
 * so no destructor runs at exit.
 */
#include "Resources/InfoList.h"

namespace {
std::vector<DownloadInfo>& list() {
    static std::vector<DownloadInfo>* entries = new std::vector<DownloadInfo>();
    return *entries;
}
}  // namespace

const std::vector<DownloadInfo>& InfoList::entries() { return list(); }

void InfoList::clear() { list().clear(); }

void InfoList::add(int type, const std::string& name) { list().push_back(DownloadInfo{type, name}); }

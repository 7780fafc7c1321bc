/*
 * Splits and joins path text by searching for separators, without touching the file system.
 */
#include "zephra/base/io/ZPPasuNoHerupaa.h"

namespace zephraBase {
namespace IO {
namespace Private {

namespace {
const char* kSeparators = "/:\\";
}

std::string PasuNoHerupaa::getPathName(const std::string& path) {
    size_t last = path.find_last_of(kSeparators);
    if (last == std::string::npos) return path;
    if (last == 0) return path.substr(0, 1);
    return path.substr(0, last);
}

std::string PasuNoHerupaa::getFileName(const std::string& path) {
    // Trailing separators are skipped first: for "/a/b.png/" end is 7, the search back from there
    // finds index 2, and substr(3, 5) gives "b.png".
    size_t end = path.find_last_not_of(kSeparators);
    if (end == std::string::npos) return path;
    size_t start = path.find_last_of(kSeparators, end);
    start = start == std::string::npos ? 0 : start + 1;
    return path.substr(start, end + 1 - start);
}

std::string PasuNoHerupaa::combine(const std::string& a, const std::string& b) {
    // Only "/" is trimmed, and at most one; an empty a still gives a leading "/".
    std::string head = !a.empty() && a.back() == '/' ? a.substr(0, a.size() - 1) : a;
    std::string tail = !b.empty() && b.front() == '/' ? b.substr(1) : b;
    return head + "/" + tail;
}

}  // namespace Private
}  // namespace IO
}  // namespace zephraBase

// The framework's HTTP layer over libcurl.
#pragma once

namespace zephraBase {
namespace Net {

class ZPWebRequest_Android {
public:
    // libcurl's global initialisation, once per process.
    static void initializeTB();
    static bool isInitialized();
};

}  // namespace Net
}  // namespace zephraBase

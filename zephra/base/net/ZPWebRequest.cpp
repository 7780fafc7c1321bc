/*
 * Runs libcurl's global set-up once under a once flag and keeps the outcome in an atomic; callers
 * arriving meanwhile wait for it, and a failure is logged and not tried again.
 */
#include "zephra/base/net/ZPWebRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace Net {

namespace {
std::once_flag g_once;
std::atomic<bool> g_ready{false};
}

void ZPWebRequest_Android::initializeTB() {
    std::call_once(g_once, [] {
        CURLcode rc = curl_global_init(CURL_GLOBAL_ALL);
        if (rc != CURLE_OK) ZP_android_log(6, "HTTP_Tb", "curl_global_init failed (%d)", static_cast<int>(rc));
        g_ready.store(rc == CURLE_OK);
    });
}

bool ZPWebRequest_Android::isInitialized() { return g_ready.load(); }

}  // namespace Net
}  // namespace zephraBase

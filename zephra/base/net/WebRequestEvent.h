// The events a web request reports to its listener, and their argument.
//
//   void recieveWebRequestEvent(WebRequestEvent::tagWebRequestEvent ev, WebRequest* r,
//                               WebRequestEvent::HttpEventArg* arg) override {
//       if (ev & WebRequestEvent::kErrorBit) ...;               // the transfer failed
//       else if (ev == WebRequestEvent::kBodyData) copy(arg->data, arg->count);
//   }
//
// A transfer reports: headers* (one per block of response headers, interim
// 1xx blocks too), data*, then finished exactly once as its last event. A
// transfer that fails in libcurl (refused, stalled, cut short) reports error
// right before finished; a request that cannot run at all reports error only.
#pragma once
#include <cstdint>

namespace zephraBase {
namespace Net {
namespace WebRequestEvent {

enum tagWebRequestEvent : unsigned {
    kHeadersReceived = 0x80000002,
    kBodyData = 0x80000004,
    kFinished = 0x80000008,
    kError = 0x40000001,
    kErrorBit = 0x40000000,
};

// Owned by the request; valid only during the listener call.
struct HttpEventArg {
    int first;                 // 0; listeners do not use it
    tagWebRequestEvent event;
    unsigned count;            // body data: the chunk's bytes; otherwise 0
    const void* data;          // body data: the chunk; otherwise null
};

}  // namespace WebRequestEvent
}  // namespace Net
}  // namespace zephraBase

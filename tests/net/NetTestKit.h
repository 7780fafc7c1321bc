// Shared by the HTTP tests: a receiver that records every event it gets
// (code, response code, bytes, thread, whether the request mutex was held),
// and a local server with the routes the tests use.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devserver/Server.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/threading/Mutex.h"

namespace nettest {

using zephraBase::Net::WebRequest;
namespace Ev = zephraBase::Net::WebRequestEvent;

struct Event {
    unsigned code;
    int responseCode;
    int64_t contentLength;
    std::string data;
    std::thread::id thread;
    bool mutexHeld;
    void* request;
};

class Recorder : public zephraBase::Net::AsyncWebRequestDelegate<Recorder> {
public:
    ~Recorder() override { detachFromWorker(); }

    void recieveWebRequestEvent(Ev::tagWebRequestEvent event, WebRequest* request, Ev::HttpEventArg* arg) override {
        Event e{static_cast<unsigned>(event), request->getResponseCode(), request->getContentLength(), std::string(),
                std::this_thread::get_id(), false, request};
        if (arg && arg->data && arg->count) e.data.assign(static_cast<const char*>(arg->data), arg->count);
        if (auto* m = request->getRequestMutex()) {
            int rc = pthread_mutex_trylock(m->native());
            e.mutexHeld = rc == EBUSY;
            if (rc == 0) pthread_mutex_unlock(m->native());
        }
        {
            std::lock_guard<std::mutex> l(m_);
            events_.push_back(e);
            if (event == Ev::kFinished) ++finished_;
        }
        if (onEvent) onEvent(e);
    }

    std::vector<Event> events() {
        std::lock_guard<std::mutex> l(m_);
        return events_;
    }
    std::vector<unsigned> codes() {
        std::vector<unsigned> out;
        for (auto& e : events()) out.push_back(e.code);
        return out;
    }
    std::string body() {
        std::string out;
        for (auto& e : events())
            if (e.code == Ev::kBodyData) out += e.data;
        return out;
    }
    // Response codes seen at each headers event.
    std::vector<int> headerCodes() {
        std::vector<int> out;
        for (auto& e : events())
            if (e.code == Ev::kHeadersReceived) out.push_back(e.responseCode);
        return out;
    }
    bool waitFinished(int n = 1) {
        return testing_support::waitFor(
            [&] {
                std::lock_guard<std::mutex> l(m_);
                return finished_ >= n;
            },
            testing_support::kPatience);
    }

    // Called on the worker after the event is recorded.
    std::function<void(const Event&)> onEvent;

private:
    std::mutex m_;
    std::vector<Event> events_;
    int finished_ = 0;
};

// A port nothing listens on (bound once, then closed).
int deadPort();

// The server the HTTP tests share: "/hello" (GET "hello world"), "/echo"
// (every method: the body back), "/big" (GET, bigBody()).
devserver::Server& server();
const std::string& bigBody();
std::string url(const std::string& path);

}  // namespace nettest

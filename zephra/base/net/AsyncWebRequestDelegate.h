// The base of a class that receives web request events from the worker
// thread (the game-server client's asynchronous side derives from it).
//
//   class Receiver : public zephraBase::Net::AsyncWebRequestDelegate<Receiver> {
//   public:
//       ~Receiver() override { detachFromWorker(); }   // first thing: see below
//       void recieveWebRequestEvent(WebRequestEvent::tagWebRequestEvent ev, WebRequest* r,
//                                   WebRequestEvent::HttpEventArg* arg) override {
//           // worker thread: copy what is needed, then handlerPost(...) it to the GL thread
//       }
//   };
//   WebRequest* r = WebRequest::create(url, WebRequest::kGET);
//   receiver->bindToWorker(r, Threading::Artillery::kBack);   // r now belongs to the job
//
// Events arrive on the worker thread, under the request's mutex; a receiver
// touches no engine object or game state there. A receiver that goes away
// while its transfers run calls detachFromWorker() first thing in its own
// destructor (the base destructor detaches too, but by then the derived part
// is gone). detachFromWorker may be called on any thread except from inside
// one of the receiver's own events.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "zephra/base/net/AsyncWebRequestBinding.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/net/WebRequestEvent.h"
#include "zephra/base/threading/Artillery.h"
#include "zephra/base/threading/Mutex.h"

namespace zephraBase {
namespace Net {

template <class T>
class AsyncWebRequestWorker;

template <class T>
class AsyncWebRequestDelegate {
public:
    AsyncWebRequestDelegate() = default;
    AsyncWebRequestDelegate(const AsyncWebRequestDelegate&) = delete;
    AsyncWebRequestDelegate& operator=(const AsyncWebRequestDelegate&) = delete;
    virtual ~AsyncWebRequestDelegate() { detachFromWorker(); }

    virtual void recieveWebRequestEvent(WebRequestEvent::tagWebRequestEvent event, WebRequest* request,
                                        WebRequestEvent::HttpEventArg* arg) {}

    // Wraps the request in a job for this receiver and queues it on the
    // worker (made if still needed). The request belongs to the job from here
    // on. False only for a null request.
    bool bindToWorker(WebRequest* request, Threading::Artillery::tagMETHOD method);

    // Stops every transfer bound to this receiver from reaching it again;
    // waits for an event being delivered to end. The transfers go on.
    void detachFromWorker() {
        Threading::Mutex::Scoped hold(bindingsMutex_);
        for (auto& b : bindings_) b->detach();
        bindings_.clear();
    }

    // Some transfer bound to this receiver has not ended yet.
    bool isBoundToWorker() {
        Threading::Mutex::Scoped hold(bindingsMutex_);
        for (auto& b : bindings_)
            if (b->isBound()) return true;
        return false;
    }

private:
    Threading::Mutex bindingsMutex_;  // taken before a binding's mutex
    std::vector<std::shared_ptr<AsyncWebRequestBinding>> bindings_;
};

}  // namespace Net
}  // namespace zephraBase

#include "zephra/base/net/AsyncWebRequestWorker.h"

namespace zephraBase {
namespace Net {

template <class T>
bool AsyncWebRequestDelegate<T>::bindToWorker(WebRequest* request, Threading::Artillery::tagMETHOD method) {
    if (!request) return false;
    auto binding = std::make_shared<AsyncWebRequestBinding>();
    auto* job = new AsyncWebRequestWorker<T>(request, this, binding);
    {
        Threading::Mutex::Scoped hold(bindingsMutex_);
        bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(),
                                       [](const std::shared_ptr<AsyncWebRequestBinding>& b) { return !b->isBound(); }),
                        bindings_.end());
        bindings_.push_back(binding);
    }
    request->setListener(job);
    request->setAsync(true);
    Threading::Artillery::init();
    Threading::Artillery::getInstance()->schedule(job, method);
    return true;
}

}  // namespace Net
}  // namespace zephraBase

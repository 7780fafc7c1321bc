// The job that runs one web request on the worker thread for a receiver
// (made by AsyncWebRequestDelegate::bindToWorker, never by hand). It owns
// the request and deletes it with itself; the pool deletes the job once the
// transfer is over.
//
//   receiver->bindToWorker(request, Artillery::kBack);   // makes and queues a job
//
// Threads: events reach the receiver on the worker thread under the
// request's mutex; detach (through the receiver's binding) clears the
// receiver under that same mutex, so once it returns no event reaches the
// receiver. The receiver pointer is read and written only under that mutex.
#pragma once
#include <memory>

#include "zephra/base/net/AsyncWebRequestBinding.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/threading/ArtilleryDelegate.h"
#include "zephra/base/threading/Mutex.h"
#include "zephra/base/threading/Thread.h"

namespace zephraBase {
namespace Net {

template <class T>
class AsyncWebRequestDelegate;

template <class T>
class AsyncWebRequestWorker : public WebRequest::WebRequestListener,
                              public Threading::ArtilleryDelegate,
                              private AsyncWebRequestBinding::Job {
public:
    AsyncWebRequestWorker(WebRequest* request, AsyncWebRequestDelegate<T>* delegate,
                          std::shared_ptr<AsyncWebRequestBinding> binding)
        : delegate_(delegate), request_(request), binding_(std::move(binding)) {
        if (binding_) binding_->attach(this);
    }

    ~AsyncWebRequestWorker() override {
        if (binding_) binding_->release();
        delete request_;
    }

    // ---- listener (worker thread, request mutex held)
    void recieveWebRequestEvent(WebRequestEvent::tagWebRequestEvent event, WebRequest* request,
                                WebRequestEvent::HttpEventArg* arg) override {
        if (!delegate_) return;
        if (event & WebRequestEvent::kErrorBit) ZP_android_log(6, "AsyncWorker", "Ev=%04x", static_cast<unsigned>(event));
        delegate_->recieveWebRequestEvent(event, request, arg);
    }

    // ---- job (worker thread)
    void awakeFromArtillery() override {
        if (request_) request_->beginGetResponse();
    }

    int doneFromArtillery() override {
        if (!request_) return 1;
        waitDisposable();
        request_->close();
        end();
        return 1;
    }

    // Cancelled before it ran (the cancelling thread).
    int cancelFromArtillery() override {
        if (!request_) return 1;
        request_->abort();
        waitDisposable();
        request_->close();
        end();
        return 1;
    }

    WebRequest* getRequest() const { return request_; }

private:
    void detach() override {
        Threading::Mutex::Scoped hold(eventMutex());
        delegate_ = nullptr;
    }

    void end() {
        detach();
        if (binding_) binding_->release();
    }

    Threading::Mutex& eventMutex() {
        Threading::Mutex* m = request_ ? request_->getRequestMutex() : nullptr;
        return m ? *m : ownMutex_;
    }

    void waitDisposable() {
        while (!request_->isDisposable()) Threading::Thread::sleepMillis(1000);
    }

    AsyncWebRequestDelegate<T>* delegate_;  // not owned; under eventMutex()
    WebRequest* request_;                   // owned
    std::shared_ptr<AsyncWebRequestBinding> binding_;
    Threading::Mutex ownMutex_;  // for a request without a mutex of its own
};

}  // namespace Net
}  // namespace zephraBase

#include "zephra/base/net/AsyncWebRequestDelegate.h"

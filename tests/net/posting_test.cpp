// Results of transfers on the worker reach the game thread in order through
// the shell's posting class, as the game-server client hands them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "NetTestKit.h"
#include "support/Jvm.h"
#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/threading/Artillery.h"

using namespace nettest;
using testing_support::Jvm;
using zephraBase::Threading::Artillery;

namespace {

struct Delivered {
    std::vector<unsigned> codes;
    std::vector<std::string> bodies;
    std::vector<int> statuses;
    std::vector<std::thread::id> threads;
    std::atomic<bool> highBits{false};
};

// A copy of one event, made on the worker and freed on the game thread.
struct Copy {
    Delivered* out;
    unsigned code;
    int status;
    std::string data;
};

void deliver(void* p) {
    auto* c = static_cast<Copy*>(p);
    c->out->codes.push_back(c->code);
    c->out->statuses.push_back(c->status);
    if (c->code == Ev::kBodyData) c->out->bodies.push_back(c->data);
    c->out->threads.push_back(std::this_thread::get_id());
    delete c;
}

class Poster : public zephraBase::Net::AsyncWebRequestDelegate<Poster> {
public:
    explicit Poster(Delivered& d) : d_(d) {}
    ~Poster() override { detachFromWorker(); }
    void recieveWebRequestEvent(Ev::tagWebRequestEvent event, WebRequest* request, Ev::HttpEventArg* arg) override {
        auto* c = new Copy{&d_, static_cast<unsigned>(event), request->getResponseCode(), std::string()};
        if (arg && arg->data) c->data.assign(static_cast<const char*>(arg->data), arg->count);
        if (reinterpret_cast<uintptr_t>(c) >> 32) d_.highBits = true;  // read on the game thread after the posts
        handlerPost(&deliver, c, 1);
    }

private:
    Delivered& d_;
};

size_t count(const std::vector<unsigned>& v, unsigned code) { return static_cast<size_t>(std::count(v.begin(), v.end(), code)); }

}  // namespace

TEST(Posting, ResultsReachTheGameThreadInTheOrderTheyHappened) {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    testing_support::TempDir tmp;
    Jvm::startDevice(tmp.file("files").c_str(), tmp.path().c_str());
    Delivered d;
    Poster poster(d);
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        WebRequest* r = WebRequest::create(url("/echo").c_str(), WebRequest::kPOST);
        r->setRequestBody(("{\"n\":" + std::to_string(i) + "}").c_str());
        ASSERT_TRUE(poster.bindToWorker(r, Artillery::kBack));
    }
    std::string dead = "http://127.0.0.1:" + std::to_string(deadPort()) + "/x";
    ASSERT_TRUE(poster.bindToWorker(WebRequest::create(dead.c_str(), WebRequest::kGET), Artillery::kBack));
    // This thread is the game thread: it runs the posted calls as frames do.
    ASSERT_TRUE(testing_support::waitFor([&] {
        Jvm::step();
        return count(d.codes, Ev::kFinished) == n + 1;
    }));
    std::vector<std::string> expect;
    for (int i = 0; i < n; ++i) expect.push_back("{\"n\":" + std::to_string(i) + "}");
    EXPECT_EQ(d.bodies, expect);
    // Per request: headers, data, finished; the refused one: error, finished.
    std::vector<unsigned> shape;
    for (int i = 0; i < n; ++i) shape.insert(shape.end(), {Ev::kHeadersReceived, Ev::kBodyData, Ev::kFinished});
    shape.insert(shape.end(), {Ev::kError, Ev::kFinished});
    EXPECT_EQ(d.codes, shape);
    EXPECT_EQ(d.statuses.back(), -1);
    for (auto& t : d.threads) EXPECT_EQ(t, std::this_thread::get_id());
    EXPECT_TRUE(d.highBits) << "contexts above 4 GiB show that all 64 bits travel";
}

TEST(Posting, AThreadCanBeAttachedAndDetachedExplicitly) {
    int attached = -1, detached = -1;
    std::thread t([&] {
        JNIEnv* e = nullptr;
        attachThread();
        attached = Jvm::vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
        detachThread();
        detached = Jvm::vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    });
    t.join();
    EXPECT_EQ(attached, JNI_OK);
    EXPECT_EQ(detached, JNI_EDETACHED);
}

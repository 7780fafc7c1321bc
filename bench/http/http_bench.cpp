// 1,000 sequential small GETs against the stand-in server on loopback:
// through the worker and the posting path (request on the worker, every
// event copied and posted through the shell, the game thread draining the
// posted calls), against a plain libcurl easy handle in a loop, in one run.
//
// Then, against nginx with TLS on loopback (a throw-away certificate made
// here with openssl, trusted through the client's certificates setting),
// 100 GETs through the worker and the number of TLS handshakes nginx saw
// for them: one per connection it accepted, full or resumed. Where nginx or
// openssl cannot run, that part is skipped with a message.
//
// The server runs as its own process (mivet-devserver), so the process CPU
// time measured here is the client's alone. The game thread sleeps on a
// condition between requests instead of polling, as a frame loop would
// between frames; the worker sleeps on the transfer's sockets.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <jni.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/threading/Artillery.h"

namespace Net = zephraBase::Net;
namespace Ev = zephraBase::Net::WebRequestEvent;

namespace {

const int kRequests = 1000;
std::string g_url;
JavaVM* g_vm = nullptr;
jclass g_poster = nullptr;
jmethodID g_drain = nullptr;

struct Figures {
    double wall = 0, cpu = 0;
    int requests = 0;  // 0: kRequests per iteration
};
Figures g_worker, g_workerOnly, g_blocking, g_fresh, g_reused, g_slow, g_tls;
std::string g_slowUrl;

double processCpu() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The game thread's side: woken when a finished event has been posted.
std::mutex g_m;
std::condition_variable g_cv;
int g_finishedPosted = 0;
int g_finishedRun = 0;
size_t g_bytes = 0;

struct Copy {
    unsigned code;
    int status;
    std::string data;
};

void deliver(void* p) {
    auto* c = static_cast<Copy*>(p);
    if (c->code == Ev::kFinished) {
        g_bytes += c->data.size();
        ++g_finishedRun;
    }
    delete c;
}

// Hands results over as the game-server client does: the status when the
// headers are in, the whole body when the transfer has finished.
class Poster : public Net::AsyncWebRequestDelegate<Poster> {
public:
    explicit Poster(bool post) : post_(post) {}
    ~Poster() override { detachFromWorker(); }
    void recieveWebRequestEvent(Ev::tagWebRequestEvent event, Net::WebRequest* request, Ev::HttpEventArg* arg) override {
        if (event == Ev::kBodyData) {
            body_.append(static_cast<const char*>(arg->data), arg->count);
            return;
        }
        if (post_) handlerPost(&deliver, new Copy{static_cast<unsigned>(event), request->getResponseCode(), body_}, 1);
        if (event == Ev::kFinished) {
            body_.clear();
            std::lock_guard<std::mutex> l(g_m);
            ++g_finishedPosted;
            g_cv.notify_one();
        }
    }

private:
    bool post_;
    std::string body_;
};

JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK) g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr);
    return e;
}

// Requests through the worker; the game thread sleeps until a finished
// event was handed over, then (posting) drains the posted calls.
void workerRun(benchmark::State& state, bool post, Figures& fig, int requests = kRequests) {
    Poster poster(post);
    JNIEnv* e = env();
    int expected;
    {
        std::lock_guard<std::mutex> l(g_m);
        expected = g_finishedPosted;
    }
    for (auto _ : state) {
        double w0 = now(), c0 = processCpu();
        for (int i = 0; i < requests; ++i) {
            Net::WebRequest* r = Net::WebRequest::create(g_url.c_str(), Net::WebRequest::kGET);
            r->setBufferSize(8192);
            poster.bindToWorker(r, zephraBase::Threading::Artillery::kBack);
            ++expected;
            {
                std::unique_lock<std::mutex> l(g_m);
                g_cv.wait(l, [&] { return g_finishedPosted >= expected; });
            }
            // The finished call was posted before the wake-up: one drain runs it.
            if (post) e->CallStaticIntMethod(g_poster, g_drain);
        }
        fig.wall += now() - w0;
        fig.cpu += processCpu() - c0;
    }
    state.counters["requests"] = requests;
    fig.requests += requests * static_cast<int>(state.iterations());
    if (post) state.counters["delivered"] = g_finishedRun;
    if (post) state.counters["bytes"] = static_cast<double>(g_bytes);
}

void BM_WorkerAndPosting(benchmark::State& state) { workerRun(state, true, g_worker); }

// Against a server that answers 20 ms late: the CPU time per request stays
// that of a quick one, so nothing spins while the transfer waits.
void BM_WorkerAndPostingSlowServer(benchmark::State& state) {
    std::string quick = g_url;
    g_url = g_slowUrl;
    workerRun(state, true, g_slow, 50);
    g_url = quick;
}

// The same without the posting (the receiver wakes the game thread itself):
// what the worker hop alone costs.
void BM_WorkerOnly(benchmark::State& state) { workerRun(state, false, g_workerOnly); }

// The framework's blocking form on the calling thread: what the request
// object costs over libcurl.
void BM_BlockingWebRequest(benchmark::State& state) {
    for (auto _ : state) {
        double w0 = now(), c0 = processCpu();
        for (int i = 0; i < kRequests; ++i) {
            Net::WebRequest* r = Net::WebRequest::create(g_url.c_str(), Net::WebRequest::kGET);
            r->beginGetResponse();
            delete r->getResponse();
            delete r;
        }
        g_blocking.wall += now() - w0;
        g_blocking.cpu += processCpu() - c0;
    }
}

size_t sink(char*, size_t size, size_t n, void* out) {
    *static_cast<size_t*>(out) += size * n;
    return size * n;
}

void plainGet(CURL* h, size_t& bytes) {
    curl_easy_setopt(h, CURLOPT_URL, g_url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &sink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &bytes);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(h);
}

// One easy handle per request, as the framework makes one per request.
void BM_PlainCurlFreshHandle(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        double w0 = now(), c0 = processCpu();
        for (int i = 0; i < kRequests; ++i) {
            CURL* h = curl_easy_init();
            plainGet(h, bytes);
            curl_easy_cleanup(h);
        }
        g_fresh.wall += now() - w0;
        g_fresh.cpu += processCpu() - c0;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// One easy handle for all (its connection is reused).
void BM_PlainCurlReusedHandle(benchmark::State& state) {
    size_t bytes = 0;
    CURL* h = curl_easy_init();
    for (auto _ : state) {
        double w0 = now(), c0 = processCpu();
        for (int i = 0; i < kRequests; ++i) plainGet(h, bytes);
        g_reused.wall += now() - w0;
        g_reused.cpu += processCpu() - c0;
    }
    curl_easy_cleanup(h);
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_WorkerAndPosting)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_WorkerAndPostingSlowServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_WorkerOnly)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_BlockingWebRequest)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PlainCurlFreshHandle)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PlainCurlReusedHandle)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

pid_t g_server = -1;
std::string g_dataDir;  // the device's files, removed at the end

// ---- nginx with TLS
pid_t g_nginx = -1;
std::string g_tlsDir;   // certificate, configuration and logs; removed at the end
std::string g_tlsUrl;
int g_tlsRequests = 0;

// Runs a program to its end with its output dropped; true when it exited 0.
bool runQuietly(const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

bool accepting(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// nginx in the foreground as one process, everything below g_tlsDir. The
// reason it could not start, or "" once it accepts connections.
std::string startNginx() {
    char dir[] = "/tmp/mivet-bench-tls-XXXXXX";
    if (!mkdtemp(dir)) return "no temporary folder";
    g_tlsDir = dir;
    const std::string d = g_tlsDir;
    if (!runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", d + "/key.pem", "-out", d + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1",
                     "-addext", "subjectAltName=IP:127.0.0.1"}))
        return "openssl could not make a certificate";
    {
        std::ofstream body(d + "/small.json");
        body << "{\"ok\":true}";
    }
    const int port = freePort();
    {
        std::ofstream conf(d + "/nginx.conf");
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
             << "error_log " << d << "/error.log;\nevents { worker_connections 64; }\n"
             << "http {\n  log_format hs '$connection $connection_requests $ssl_session_reused';\n"
             << "  access_log " << d << "/access.log hs;\n"
             << "  client_body_temp_path " << d << "/body; proxy_temp_path " << d << "/proxy;\n"
             << "  fastcgi_temp_path " << d << "/fcgi; uwsgi_temp_path " << d << "/uwsgi; scgi_temp_path " << d
             << "/scgi;\n"
             << "  keepalive_requests 1000;\n"
             << "  server {\n    listen 127.0.0.1:" << port << " ssl;\n"
             << "    ssl_certificate " << d << "/cert.pem;\n    ssl_certificate_key " << d << "/key.pem;\n"
             << "    root " << d << ";\n  }\n}\n";
    }
    g_nginx = fork();
    if (g_nginx == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("nginx", "nginx", "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (g_nginx < 0) return "fork failed";
    for (int i = 0; i < 500; ++i) {
        if (accepting(port)) {
            g_tlsUrl = "https://127.0.0.1:" + std::to_string(port) + "/small.json";
            return "";
        }
        int status = 0;
        if (waitpid(g_nginx, &status, WNOHANG) == g_nginx) {
            g_nginx = -1;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "no nginx program on the PATH";
            std::ifstream log(d + "/error.log");
            std::string first;
            std::getline(log, first);
            return "nginx exited at start: " + first;
        }
        usleep(10000);
    }
    return "nginx did not accept connections within 5 s";
}

void stopNginx() {
    if (g_nginx > 0) {
        kill(g_nginx, SIGTERM);
        waitpid(g_nginx, nullptr, 0);
        g_nginx = -1;
    }
}

// The TLS handshakes nginx saw: one per connection it logged requests on,
// and of those how many resumed a TLS session instead of a full handshake.
struct Handshakes {
    int connections = 0, resumed = 0, requests = 0;
};

Handshakes countHandshakes() {
    Handshakes h;
    std::ifstream log(g_tlsDir + "/access.log");
    std::map<std::string, bool> seen;  // connection -> resumed
    std::string connection, serial, reused;
    while (log >> connection >> serial >> reused) {
        ++h.requests;
        if (!seen.count(connection)) seen[connection] = reused == "r";
    }
    h.connections = static_cast<int>(seen.size());
    for (const auto& c : seen) h.resumed += c.second;
    return h;
}

// 100 GETs through the worker, as resources are fetched.
void BM_WorkerTlsRequests(benchmark::State& state) {
    std::string plain = g_url;
    g_url = g_tlsUrl;
    Net::WebRequest::setTrustedCertificates((g_tlsDir + "/cert.pem").c_str());
    workerRun(state, false, g_tls, 100);
    Net::WebRequest::setTrustedCertificates(nullptr);
    g_url = plain;
    g_tlsRequests += 100 * static_cast<int>(state.iterations());
    Handshakes h = countHandshakes();
    state.counters["handshakes"] = h.connections;
    state.counters["answered"] = h.requests;
}

// Starts mivet-devserver and reads the port it prints.
bool startServer() {
    int out[2];
    if (pipe(out) != 0) return false;
    g_server = fork();
    if (g_server == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(MIVET_DEVSERVER_PROGRAM, "mivet-devserver", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    int port = 0;
    bool ok = f && std::fscanf(f, "%d", &port) == 1 && port > 0;
    if (f) std::fclose(f);
    g_url = "http://127.0.0.1:" + std::to_string(port) + "/_devserver/ping";
    return ok;
}

bool startJvm() {
    std::string cp = std::string("-Djava.class.path=") + MIVET_BENCH_SHELL_JAR;
    std::string lp = std::string("-Djava.library.path=") + MIVET_BENCH_LIB_DIR;
    JavaVMOption opts[2] = {{const_cast<char*>(cp.c_str()), nullptr}, {const_cast<char*>(lp.c_str()), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = opts;
    JNIEnv* e = nullptr;
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&e), &args) != JNI_OK) return false;
    std::string pkg = MIVET_SHELL_PACKAGE_PATH;
    jclass dev = e->FindClass((pkg + "/Device").c_str());
    if (!dev) return false;
    e->CallStaticVoidMethod(dev, e->GetStaticMethodID(dev, "loadLibrary", "()V"));
    char dir[] = "/tmp/mivet-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    g_dataDir = dir;
    std::string files = std::string(dir) + "/files";
    jstring f = e->NewStringUTF(files.c_str()), a = e->NewStringUTF(dir);
    std::string sig = "(Ljava/lang/String;Ljava/lang/String;)L" + pkg + "/StandInActivity;";
    e->CallStaticObjectMethod(dev, e->GetStaticMethodID(dev, "start", sig.c_str()), f, a);
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        return false;
    }
    jclass poster = e->FindClass((pkg + "/ZPHandlerDispatcherNotify").c_str());
    g_poster = static_cast<jclass>(e->NewGlobalRef(poster));
    g_drain = e->GetStaticMethodID(g_poster, "drain", "()I");
    return g_drain != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (!startServer() || !startJvm()) {
        std::fprintf(stderr, "cannot start the server or the Java VM\n");
        if (g_server > 0) kill(g_server, SIGTERM);
        return 1;
    }
    Net::ZPWebRequest_Android::initializeTB();
    {
        // "/slow" answers (404, with a body) after 20 ms.
        std::string base = g_url.substr(0, g_url.find("/_devserver/"));
        g_slowUrl = base + "/slow";
        CURL* h = curl_easy_init();
        size_t ignored = 0;
        std::string control = base + "/_devserver/fault?path=/slow&delay_ms=20";
        std::swap(g_url, control);
        plainGet(h, ignored);
        std::swap(g_url, control);
        curl_easy_cleanup(h);
    }
    const std::string tlsProblem = startNginx();
    if (tlsProblem.empty())
        benchmark::RegisterBenchmark("BM_WorkerTlsRequests", BM_WorkerTlsRequests)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    else
        std::fprintf(stderr, "skipping the TLS handshake count: %s\n", tlsProblem.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    stopNginx();

    auto line = [](const char* name, const Figures& f) {
        if (f.wall <= 0) return;
        double n = f.requests ? f.requests : 3.0 * kRequests;
        std::printf("%-36s wall %8.1f us  cpu %7.1f us  per request\n", name, f.wall / n * 1e6, f.cpu / n * 1e6);
    };
    std::printf("\n");
    line("worker + posting", g_worker);
    line("worker + posting, server 20 ms late", g_slow);
    line("worker, no posting", g_workerOnly);
    line("blocking web request", g_blocking);
    line("plain libcurl, handle per request", g_fresh);
    line("plain libcurl, one handle", g_reused);
    if (g_fresh.wall > 0 && g_worker.wall > 0)
        std::printf("wall ratio worker+posting / plain handle per request: %.3f\n", g_worker.wall / g_fresh.wall);
    if (g_reused.wall > 0 && g_worker.wall > 0)
        std::printf("wall ratio worker+posting / plain one handle: %.3f\n", g_worker.wall / g_reused.wall);
    if (g_reused.wall > 0 && g_workerOnly.wall > 0)
        std::printf("wall ratio worker, no posting / plain one handle: %.3f\n", g_workerOnly.wall / g_reused.wall);
    if (g_reused.wall > 0 && g_blocking.wall > 0)
        std::printf("wall ratio blocking web request / plain one handle: %.3f\n", g_blocking.wall / g_reused.wall);
    if (g_worker.wall > 0) std::printf("cpu / wall of worker+posting: %.3f\n", g_worker.cpu / g_worker.wall);
    if (g_tlsRequests > 0) {
        Handshakes h = countHandshakes();
        std::printf("TLS: %d requests through the worker, %d answered, %d handshakes (%d of them resumed)\n",
                    g_tlsRequests, h.requests, h.connections, h.resumed);
        line("worker over TLS", g_tls);
    } else if (!tlsProblem.empty()) {
        std::printf("TLS handshake count skipped: %s\n", tlsProblem.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(g_dataDir, ignored);
    if (!g_tlsDir.empty()) std::filesystem::remove_all(g_tlsDir, ignored);
    std::fflush(stdout);
    // The VM's threads are not joined; end the process directly.
    _exit(0);
}

/*
 * Builds diagnostic lines and delivers them to the message box, the log file and the game server.
 * Print_Msg formats the message, masks secrets, cuts it, adds the level tag and time, and then
 * passes the line to Write_Msg and, for some levels, Send_Msg. One mutex guards the log file and
 * another the sender and secrets; the code here never holds both at once. The sender is called
 * with no lock held, since it may log in turn.
 */
#include "Common/PrintMsg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "Common/JSON.h"
#include "engine/MessageBox.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"

std::atomic<int> iAccType{0};

namespace {

std::mutex g_fileMutex;  // LogFile
zephraBase::IO::FileStream* LogFile = nullptr;

std::mutex g_mutex;  // the sender and the secrets
PrintMsg::Sender g_sender;
std::map<std::string, std::string> g_secrets;

// Set while this thread is inside a post, so that a line the post itself
// writes is not posted again.
thread_local bool t_posting = false;

const unsigned kMaxLogPath = 255;

void vformat(std::string& out, const char* format, va_list ap) __attribute__((format(printf, 2, 0)));
void vformat(std::string& out, const char* format, va_list ap) {
    out.clear();
    if (!format) return;
    va_list again;
    // The first vsnprintf uses up ap, so the second pass for long text needs its own copy.
    va_copy(again, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, ap);
    if (n < 0) {
        va_end(again);
        return;
    }
    // The returned length leaves out the closing zero: 511 characters fit in the buffer, while 512
    // need the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte makes room for the zero that vsnprintf writes; the resize after it drops
        // that byte again.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
}

void formatTo(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void formatTo(std::string& out, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    vformat(out, format, ap);
    va_end(ap);
}

// Cuts to at most max bytes without splitting a UTF-8 character.
void cut(std::string& s, size_t max) {
    if (s.size() <= max) return;
    // Steps back while the first dropped byte is a continuation byte. For "abc" plus a two-byte
    // character and max = 4, s[4] is a continuation, so n becomes 3 and "abc" remains.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

// Takes g_mutex, which is not recursive, so a caller must not already hold it.
void mask(std::string& s) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& secret : g_secrets) {
        const std::string& v = secret.second;
        // The search resumes after the three stars just inserted, so they are never matched again.
        // An empty secret would match everywhere without end; setSecret keeps such values out of
        // the map.
        for (size_t at = s.find(v); at != std::string::npos; at = s.find(v, at + 3)) s.replace(at, v.size(), "***");
    }
}

// The caller must hold g_fileMutex. A failure leaves LogFile null, so the next line tries to open
// it again.
bool openLogFile() {
    if (LogFile) return true;
    std::string documents = zephraBase::IO::Directory::getDocumentsDirectory();
    if (documents.empty()) return false;
    std::string path;
    formatTo(path, "%s/DebugLog.txt", documents.c_str());
    // A cut path would name another file.
    if (path.size() > kMaxLogPath) return false;
    using namespace zephraBase::IO;
    LogFile = File::open(path.c_str(), FILE_MODE_READ_WRITE | FILE_MODE_CREATE | FILE_MODE_APPEND);
    return LogFile != nullptr;
}

bool appendToLog(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (!openLogFile()) return false;
    if (text.empty()) return true;
    // One write of the whole text: with appending, lines of several threads
    // never interleave.
    return LogFile->write(text.data(), static_cast<unsigned>(text.size())) == static_cast<int64_t>(text.size());
}

}  // namespace

void Print_Msg(int level, const char* file, int line, const char* format, ...) {
    time_t now = std::time(nullptr);
    struct tm lt;
    std::memset(&lt, 0, sizeof lt);
    localtime_r(&now, &lt);
    // tm_mon counts from 0, hence the + 1. The numbers are not padded: 5 March, 9:07 prints as
    // "[5-3 9:7]".
    const int day = lt.tm_mday, month = lt.tm_mon + 1, hour = lt.tm_hour, minute = lt.tm_min;

    std::string message;
    va_list ap;
    va_start(ap, format);
    vformat(message, format, ap);
    va_end(ap);
    // Masked whole, before any cut can leave part of a secret behind.
    mask(message);
    // The message is cut before the line is built, which leaves 5247 - 5119 = 128 bytes for tag,
    // source, line number and time, so a long message does not push the time off the end.
    cut(message, PrintMsg::kMaxMessage);

    if (!file) file = "";
    std::string text;
    // Doubles as the switch for the message box: levels 3 and 4 leave it null and open none.
    const char* title = nullptr;
    switch (level) {
        case 1:
            formatTo(text, "[FATAL] [%s line %d] %s [%d-%d %d:%d]", file, line, message.c_str(), day, month, hour, minute);
            title = "FATAL";
            break;
        case 2:
            formatTo(text, "[ERROR] [%s line %d] %s [%d-%d %d:%d]", file, line, message.c_str(), day, month, hour, minute);
            title = "ERROR";
            break;
        case 3:
            formatTo(text, "[WARN] [%s line %d] %s [%d-%d %d:%d]", file, line, message.c_str(), day, month, hour, minute);
            break;
        case 4:
            formatTo(text, "[LOG] %s [%d-%d %d:%d]", message.c_str(), day, month, hour, minute);
            break;
        default:
            formatTo(text, "%s [%d-%d %d:%d]\r\n", message.c_str(), day, month, hour, minute);
            title = "Msg";
            break;
    }
    cut(text, PrintMsg::kMaxLine);

    if (title) kite::MessageBox(text.c_str(), title);
    // The finished line goes in as an argument, so a percent sign in the message is not read as a
    // format.
    Write_Msg("%s\r\n", text.c_str());
    if (level == 1 || level == 2 || (iAccType.load() & 1)) Send_Msg(text.c_str());
}

bool Write_Msg(const char* format, ...) {
    std::string text;
    va_list ap;
    va_start(ap, format);
    vformat(text, format, ap);
    va_end(ap);
    // Write_Msg is also open to direct callers, whose text has not passed through Print_Msg's
    // masking.
    mask(text);
    return appendToLog(text);
}

void Send_Msg(const char* line) {
    if (!line || t_posting) return;
    PrintMsg::Sender sender;
    {
        // The sender is copied under the lock and called outside it. A post that logs would reach
        // mask, which takes the same mutex, and holding it here would deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        sender = g_sender;
    }
    if (!sender) return;
    std::string masked = line;
    mask(masked);
    picojson::object body;
    JSON::setObject(body, "error", masked);
    t_posting = true;
    sender("errors", JSON::serialize(body));
    t_posting = false;
}

void PrintMsg::setSender(Sender sender) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sender = std::move(sender);
}

void PrintMsg::setSecret(const char* name, const char* value) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!value || !*value) g_secrets.erase(name);
    else g_secrets[name] = value;
}

void PrintMsg::clearSecrets() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_secrets.clear();
}

void PrintMsg::closeLogFile() {
    // The lock keeps the close from falling in the middle of another thread's append.
    std::lock_guard<std::mutex> lock(g_fileMutex);
    zephraBase::IO::ZPCloseStream(&LogFile);
}

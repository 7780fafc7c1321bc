/*
 * Writes a request to a small JSON file, reads it back with its fields checked, and passes it to
 * the game-server client. send and refuse build their request from what load returns, so a first
 * attempt and a later repeat use the same stored fields; store has to come before either. Nothing
 * is held in memory between calls, so each query reads the file again. load removes a file it
 * cannot use, which means that even a query can change the disk.
 */
#include "Http/ReplayCall.h"

#include <cstring>
#include <vector>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/StorageMessage.h"
#include "Http/HttpConnection.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/io/ZPFinder.h"
#include "zephra/base/io/ZPPlainFileName.h"
#include "zephra/base/threading/ZPGameThread.h"

using zephraBase::IO::Directory;
using zephraBase::IO::File;
using zephraBase::IO::PlainFileName;
using zephraBase::Net::WebRequest;

namespace {

// fileOf builds names from this pair and forgetAll recognises files by it: battle_start becomes
// call_battle_start.rd.
const char kPrefix[] = "call_";
const char kSuffix[] = ".rd";

// load refuses any other number before it casts the stored value to the enum.
bool knownMethod(int64_t m) {
    return m == static_cast<int64_t>(WebRequest::kGET) || m == static_cast<int64_t>(WebRequest::kPOST) ||
           m == static_cast<int64_t>(WebRequest::kPUT) || m == static_cast<int64_t>(WebRequest::kDELETE);
}

bool sendStored(kite::Node* node, const ReplayCall::Stored& c, kite::Ref* target, kite::SEL_CallFuncO callback) {
    return HttpConnection::requestUrl(node, c.method, c.url.c_str(), c.hasBody ? c.body.c_str() : nullptr, target,
                                      callback);
}

}  // namespace

std::string ReplayCall::fileOf(const char* name) {
    // Without this test an empty name would give the plain file name call_.rd.
    if (!name || !*name) return std::string();
    const std::string file = std::string(kPrefix) + name + kSuffix;
    std::string path;
    if (!PlainFileName::join(Directory::getDocumentsDirectory(), file.c_str(), path)) return std::string();
    return path;
}

bool ReplayCall::store(const char* name, Method method, const std::string& url, const char* body) {
    ZP_ASSERT_GAME_THREAD();
    const std::string path = fileOf(name);
    if (path.empty() || url.empty() || (body && std::strlen(body) > kMaxBody)) return false;
    picojson::object o;
    o["method"] = picojson::value(static_cast<int64_t>(method));
    JSON::setObject(o, "url", url);
    // Keeps a null body apart from an empty one, since both write an empty string into body.
    JSON::setObject(o, "has_body", body != nullptr);
    JSON::setObject(o, "body", body ? body : "");
    const std::string text = JSON::serialize(o);
    if (!File::replace(path.c_str(), text.data(), text.size())) {
        StorageMessage::noteFailure(path.c_str());
        return false;
    }
    return true;
}

// out is written only after each field has passed, so a false return leaves it as it was.
bool ReplayCall::load(const char* name, Stored& out) {
    const std::string path = fileOf(name);
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    File::ReadError why = File::ReadError::None;
    // The limit is 2 * 1048576 + 4096 = 2101248 bytes: a full body doubled by escaping, such as
    // one made of quotes, still leaves 4096 for the rest.
    if (!File::readAll(path.c_str(), bytes, static_cast<int64_t>(2 * kMaxBody + 4096), &why)) {
        // A missing file just means that nothing is kept and is not logged.
        if (why != File::ReadError::Missing) {
            Print_Msg(3, __FILE__, __LINE__, "kept call %s unreadable: dropped", name);
            Directory::remove(path.c_str());
        }
        return false;
    }
    const picojson::object o = JSON::JSONParse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto method = o.find("method");
    auto url = o.find("url");
    auto hasBody = o.find("has_body");
    auto body = o.find("body");
    // The JSON layer reads every number back as a double.
    const double m = method != o.end() && method->second.is<double>() ? method->second.get<double>() : 0.0;
    // Each end test stands before the access to its iterator. An empty URL counts as damage,
    // because store does not write one; an empty body passes.
    if (method == o.end() || !method->second.is<double>() || !knownMethod(static_cast<int64_t>(m)) ||
        url == o.end() || !url->second.is<std::string>() || url->second.get<std::string>().empty() ||
        hasBody == o.end() || !hasBody->second.is<bool>() || body == o.end() || !body->second.is<std::string>()) {
        Print_Msg(3, __FILE__, __LINE__, "kept call %s damaged: dropped", name);
        Directory::remove(path.c_str());
        return false;
    }
    out.method = static_cast<Method>(static_cast<unsigned>(static_cast<int64_t>(m)));
    out.url = url->second.get<std::string>();
    out.hasBody = hasBody->second.get<bool>();
    out.body = out.hasBody ? body->second.get<std::string>() : std::string();
    return true;
}

// True means that the file was read and passed the checks, not merely that it exists.
bool ReplayCall::pending(const char* name) {
    Stored c;
    return load(name, c);
}

bool ReplayCall::send(kite::Node* node, const char* name, kite::Ref* target, kite::SEL_CallFuncO callback) {
    ZP_ASSERT_GAME_THREAD();
    Stored c;
    if (!load(name, c)) return false;
    return sendStored(node, c, target, callback);
}

bool ReplayCall::call(kite::Node* node, const char* name, Method method, const std::string& url, const char* body,
                      kite::Ref* target, kite::SEL_CallFuncO callback) {
    ZP_ASSERT_GAME_THREAD();
    // The unkept path below runs only when store returned false, not when sending a kept call
    // fails.
    if (store(name, method, url, body)) return send(node, name, target, callback);
    Stored c;
    c.method = method;
    c.url = url;
    c.hasBody = body != nullptr;
    if (body) c.body = body;
    return sendStored(node, c, target, callback);
}

bool ReplayCall::refuse(kite::Node* node, const char* name, kite::Ref* target, kite::SEL_CallFuncO callback) {
    ZP_ASSERT_GAME_THREAD();
    Stored c;
    if (!load(name, c)) return false;
    HttpConnection::refuseReply(node, c.method, c.url.c_str(), c.hasBody ? c.body.c_str() : nullptr, target, callback);
    return true;
}

void ReplayCall::forget(const char* name) {
    const std::string path = fileOf(name);
    if (!path.empty() && Directory::exists(path.c_str())) Directory::remove(path.c_str());
}

void ReplayCall::forgetAll() {
    const std::string dir = Directory::getDocumentsDirectory();
    // Names are collected first, so the directory does not change while the finder walks it.
    std::vector<std::string> names;
    zephraBase::IO::Finder finder;
    for (bool ok = Directory::findOpen(finder, dir.c_str()); ok; ok = finder.next()) {
        const zephraBase::IO::DirectoryItem* item = finder.current();
        if (!item) break;
        const std::string& entry = item->getName();
        const size_t p = sizeof kPrefix - 1, s = sizeof kSuffix - 1;
        // p + s is 5 + 3 = 8, so call_.rd with its 8 characters is passed over and call_a.rd is
        // taken.
        if (entry.size() > p + s && entry.compare(0, p, kPrefix) == 0 &&
            entry.compare(entry.size() - s, s, kSuffix) == 0)
            names.push_back(entry);
    }
    for (const std::string& f : names) Directory::remove((dir + "/" + f).c_str());
}

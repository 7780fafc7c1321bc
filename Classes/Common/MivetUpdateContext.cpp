/*
 * Opens the store's update page, passes the update check's answer to the caller's callback, and
 * works out the page to open after a review. The answer crosses from the shell's thread as a heap
 * int, which its game-thread half frees. The context, callback and return page are plain fields
 * without a lock, while the store pages have a mutex of their own. The return path is decoded
 * before it is checked, and the default page replaces one that fails.
 */
#include "Common/MivetUpdateContext.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "Common/gameData.h"
#include "Common/PrintMsg.h"
#include "Http/HttpConnectionAsyncBase.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/threading/ZPGameThread.h"

namespace mivet {

namespace {

const char* const kDefaultPage = "invitations";
const char* const kReturnKey = "return_url=";
const char* const kFullWidthSolidus = "%EF%BC%8F";

// The mutex guards both addresses, so setStorePages changes them as a pair.
struct StorePages {
    std::mutex mutex;
    std::string other = "https://store.mivet-app.net/apps/mivet";
    std::string store = "market://details?id=net.zephra.mivet";
};

StorePages& storePages() {
    static StorePages* pages = new StorePages();
    return *pages;
}

// Takes an unsigned char because isalnum is undefined for negative values. Since '%' is not
// accepted, an escape left in the path makes it fail.
bool isPathChar(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/'; }

// A relative path that stays a path below the game server's base URL.
bool isPlainReturnPath(const std::string& path) {
    for (char c : path)
        if (!isPathChar(static_cast<unsigned char>(c))) return false;
    // Checks the parts between slashes: "shops/../x" gives "shops", then "..", and fails, while a
    // name such as "a..b" passes. An empty path passes too, so the caller tests for that itself.
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

UpdateContext* UpdateContext::getInstance() {
    static UpdateContext* instance = new UpdateContext();
    return instance;
}

UpdateContext::UpdateContext() : reviewReturnUrl(makeReviewReturnURL(kDefaultPage)) {
    zephraBase::setCallbackForCheckUpdate(&callbackForCheckUpdate);
}

std::string UpdateContext::getOtherStorePage() {
    StorePages& p = storePages();
    // The copy returned is made while the lock is held.
    std::lock_guard<std::mutex> hold(p.mutex);
    return p.other;
}

std::string UpdateContext::getStorePage() {
    StorePages& p = storePages();
    std::lock_guard<std::mutex> hold(p.mutex);
    return p.store;
}

void UpdateContext::setStorePages(const std::string& otherStore, const std::string& store) {
    StorePages& p = storePages();
    std::lock_guard<std::mutex> hold(p.mutex);
    p.other = otherStore;
    p.store = store;
}

void UpdateContext::startUpdate(void* ctx, Callback cb) {
    ZP_ASSERT_GAME_THREAD();
    // Both are set before the shell is called, so an answer finds this caller's callback and not
    // an earlier one.
    context = ctx;
    callback = cb;
    zephraBase::execUpdate(getOtherStorePage().c_str(), getStorePage().c_str());
}

void UpdateContext::callbackForCheckUpdate(int result) {
    // context and callback belong to the game thread, and so does the
    // callback's target (a scene).
    auto* posted = new (std::nothrow) int(result);
    if (!posted) return;
    if (!HttpConnectionAsyncBase::post(&checkUpdateArrived, posted)) {
        Print_Msg(3, __FILE__, __LINE__, "the update check's answer could not reach the game thread");
        delete posted;
    }
}

void UpdateContext::checkUpdateArrived(void* result) {
    ZP_ASSERT_GAME_THREAD();
    // Frees the posted int even when no callback is set.
    std::unique_ptr<int> r(static_cast<int*>(result));
    UpdateContext* self = getInstance();
    if (self->callback) self->callback(self->context, *r);
}

void UpdateContext::prepareReview(const std::string& url) {
    ZP_ASSERT_GAME_THREAD();
    size_t at = url.find(kReturnKey);
    if (at == std::string::npos) {
        reviewReturnUrl = makeReviewReturnURL(kDefaultPage);
        return;
    }
    // Takes everything up to the end of the URL, so "return_url=shops&x=1" gives "shops&x=1",
    // whose '&' leads to the default page.
    std::string path = url.substr(at + std::strlen(kReturnKey));
    // Has to come before the slash and path checks: "%EF%BC%8Fshops" becomes "/shops", then
    // "shops". Undecoded, its '%' would be refused.
    path = stringReplaceAll(path, kFullWidthSolidus, static_cast<unsigned>(std::strlen(kFullWidthSolidus)), "/", 1);
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    reviewReturnUrl = makeReviewReturnURL(path.empty() || !isPlainReturnPath(path) ? kDefaultPage : path.c_str());
}

// A null path gives the base URL alone.
std::string UpdateContext::makeReviewReturnURL(const char* path) { return gameData::Get_HostUrl() + (path ? path : ""); }

std::string UpdateContext::stringReplaceAll(std::string text, const char* pattern, unsigned patternLength,
                                            const char* replacement, unsigned replacementLength) {
    if (!pattern || patternLength == 0) return text;
    // Without this, a null replacement with a nonzero length would move pos past text not yet
    // searched.
    if (!replacement) replacementLength = 0;
    size_t pos = 0;
    for (;;) {
        pos = text.find(pattern, pos, patternLength);
        if (pos == std::string::npos) break;
        text.replace(pos, patternLength, replacement ? replacement : "", replacementLength);
        // Skips the inserted text; replacing "a" with "aa" would otherwise never end.
        pos += replacementLength;
    }
    return text;
}

}  // namespace mivet

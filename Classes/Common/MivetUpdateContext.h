// The store pages: the update the game server demands, and the page the web
// page scene returns to after the player has written a store review.
//
//   mivet::UpdateContext::getInstance()->startUpdate(this, &StartScene::notifyExecUpdateResult);
//   mivet::UpdateContext::getInstance()->prepareReview(commandUrl);    // "...return_url=%EF%BC%8Fshops"
//   openPage(mivet::UpdateContext::getInstance()->reviewReturnUrl);   // "<game server>shops"
//
// The review return page is the game server's base URL followed by the
// relative path after "return_url=" (each "%EF%BC%8F", a percent-encoded
// full-width solidus, read as "/", one leading "/" dropped). Only a path of
// plain URL path characters (letters, digits, "-", ".", "_", "~" and "/",
// with no "." or ".." part) is taken; anything else, an empty path, or no
// "return_url=" at all gives "<game server>invitations". The base URL is
// read when the page is set: a later switch of servers does not move it.
//
// Game thread (checked in debug builds), except callbackForCheckUpdate (the
// shell's thread), which hands the answer to the game thread before the
// callback runs. Calling the callback on the shell's thread, as the shell
// calls callbackForCheckUpdate, would let it touch game state (its context
// is a scene) beside the game thread: the answer is posted instead, a
// deliberate departure from a direct call. One instance, made on first use,
// lives until the process ends.
#pragma once
#include <string>

namespace mivet {

class UpdateContext {
public:
    typedef void (*Callback)(void* context, int result);

    static UpdateContext* getInstance();

    // Keeps context and callback, then opens the store's update page: the
    // shell is given this platform's store page (execUpdate).
    void startUpdate(void* context, Callback callback);
    // The shell's answer to an update check, on the shell's thread: posted,
    // then callback(context, result) runs on the game thread, when a
    // callback is set.
    static void callbackForCheckUpdate(int result);

    void prepareReview(const std::string& url);
    // gameData::Get_HostUrl() followed by path.
    static std::string makeReviewReturnURL(const char* path);
    // Every occurrence of the pattern replaced, searching on after each
    // replacement (a replacement is never searched again). An empty pattern
    // returns the text as it is; a null replacement counts as empty.
    static std::string stringReplaceAll(std::string text, const char* pattern, unsigned patternLength,
                                        const char* replacement, unsigned replacementLength);

    // ---- the store pages (settings; built in, replaceable at run time)
    static std::string getOtherStorePage();  // the other mobile platform's store
    static std::string getStorePage();       // this platform's store
    static void setStorePages(const std::string& otherStore, const std::string& store);

    bool requested = false;       // the start scene showed the update demand
    Callback callback = nullptr;
    void* context = nullptr;      // not owned
    std::string reviewReturnUrl;  // the web page scene opens it after a review

private:
    UpdateContext();
    static void checkUpdateArrived(void* result);
};

}  // namespace mivet

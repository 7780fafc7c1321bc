/*
 * Turns message box calls into records kept by one shared recorder and passes each to an optional
 * listener. One mutex guards both the list and the listener.
 */
#include "engine/MessageBox.h"

#include <mutex>

namespace kite {

namespace {
// Diagnostics may open a box from the shell's threads.
std::mutex g_mutex;
}

void MessageBox(const char* text, const char* title) {
    // A std::string cannot be built from a null pointer, so null becomes empty text.
    MessageBoxRecorder::getInstance()->record(title ? title : "", text ? text : "");
}

MessageBoxRecorder* MessageBoxRecorder::getInstance() {
    static MessageBoxRecorder r;
    return &r;
}

void MessageBoxRecorder::record(const std::string& title, const std::string& text) {
    std::function<void(const MessageBoxRecord&)> fn;
    MessageBoxRecord rec{title, text};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        records_.push_back(rec);
        fn = listener_;
    }
    // The listener runs on the caller's thread after the lock is released, so it may call
    // records() or clear() without deadlocking.
    if (fn) fn(rec);
}

std::vector<MessageBoxRecord> MessageBoxRecorder::records() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return records_;
}

void MessageBoxRecorder::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    records_.clear();
}

void MessageBoxRecorder::setListener(std::function<void(const MessageBoxRecord&)> fn) {
    std::lock_guard<std::mutex> lock(g_mutex);
    listener_ = std::move(fn);
}

}  // namespace kite

/*
 * Sorts the calling thread's last failed file replacement into storage trouble or another write
 * error, logs it, counts the storage kind, and supplies the fixed title and text for the player.
 */
#include "Common/StorageMessage.h"

#include <atomic>

#include "Common/PrintMsg.h"
#include "zephra/base/io/ZPAtomicFileStream.h"

namespace {
std::atomic<int> g_failures{0};
}  // namespace

using zephraBase::IO::AtomicFileStream;

bool StorageMessage::lastWasStorage() {
    const AtomicFileStream::Error e = AtomicFileStream::lastError();
    return e == AtomicFileStream::Error::NoSpace || e == AtomicFileStream::Error::NotAllowed;
}

// Every failure is logged, but only NoSpace and NotAllowed raise the count; another error logs
// "write failed" and returns false. A null what logs an empty name.
bool StorageMessage::noteFailure(const char* what) {
    const AtomicFileStream::Error e = AtomicFileStream::lastError();
    const char* why = e == AtomicFileStream::Error::NoSpace      ? "storage is full"
                      : e == AtomicFileStream::Error::NotAllowed ? "storage takes no writes"
                                                                 : "write failed";
    Print_Msg(3, __FILE__, __LINE__, "could not store %s: %s", what ? what : "", why);
    const bool storage = lastWasStorage();
    if (storage) ++g_failures;
    return storage;
}

int StorageMessage::failures() { return g_failures.load(); }

const char* StorageMessage::title() { return "無法儲存資料"; }

const char* StorageMessage::text() { return "裝置的儲存空間不足，或無法寫入。\n請確認可用空間後再試一次。"; }

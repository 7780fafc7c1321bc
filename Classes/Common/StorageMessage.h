// What the player is told when the device cannot keep a file: its storage
// is full, or it takes no writes. One message for every file the game
// stores (resources, resume files, settings, kept server calls), so that a
// failed store is never shown as a communication error.
//
//   if (!File::replace(path.c_str(), bytes, n)) StorageMessage::noteFailure(path.c_str());
//   ...
//   if (StorageMessage::lastWasStorage()) title = StorageMessage::title(), text = StorageMessage::text();
//   const int seen = StorageMessage::failures();
//   ... later: if (StorageMessage::failures() != seen) tell the player once
//
// The message table holds no text for this: the texts are built in.
// noteFailure and lastWasStorage read the calling thread's last failed
// replacement (AtomicFileStream::lastError); the count is shared by every
// thread.
#pragma once

class StorageMessage {
public:
    // The calling thread's last failed replacement failed for want of space
    // or permission.
    static bool lastWasStorage();
    // One log line (level 3) naming what could not be stored and why; a
    // storage failure is counted. Returns lastWasStorage().
    static bool noteFailure(const char* what);
    // Storage failures noted since the process started.
    static int failures();

    static const char* title();
    static const char* text();
};

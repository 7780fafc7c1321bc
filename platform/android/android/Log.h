// The Android log stand-in: lines go to stderr, and a test can capture them.
// Any thread.
#pragma once
#include <functional>
#include <string>

namespace android_log {

enum Priority { Unknown = 0, Default = 1, Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Fatal = 7, Silent = 8 };

void write(int priority, const char* tag, const char* text);

// Called with every line written (after stderr). Pass an empty function to stop.
using Capture = std::function<void(int priority, const std::string& tag, const std::string& text)>;
void setCapture(Capture fn);
// Whether lines also go to stderr (on by default).
void setEcho(bool on);

}  // namespace android_log

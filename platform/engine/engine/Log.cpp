/*
 * Formats a printf-style message and sends it to the Android log as a warning or as information.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

#include "android/Log.h"

namespace kite {

namespace {
void write(int priority, const char* format, va_list ap) {
    // vsnprintf cuts a longer message to 1023 characters plus the terminator.
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, format, ap);
    android_log::write(priority, "kite", buf);
}
}  // namespace

void engineLog(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    write(android_log::Warn, format, ap);
    va_end(ap);
}

void engineInfo(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    write(android_log::Info, format, ap);
    va_end(ap);
}

}  // namespace kite

// The engine's diagnostics: one line to the Android log under the tag
// "kite". Failures in the engine are results plus at most one such line.
//
//   kite::engineLog("texture %s could not be decoded", name.c_str());
//
// Any thread. Texts from outside (file names, replies) go in as arguments,
// never as the format.
#pragma once

namespace kite {

void engineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same at information level, for what is not a fault (scene changes).
void engineInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kite

// Names of the audio library's results, for the fatal line every failed
// call writes.
//
//   Result r = player->realize();
//   if (logSoundResult("init 1", r)) return false;   // "F/ZPSound: init 1: SL_RESULT_RESOURCE_ERROR"
//
// Any thread.
#pragma once
#include "android/Audio.h"

namespace zephraBase {
namespace Sound {
namespace android {

// "SL_RESULT_..." for 1 to 16, "ZP_OS_ANDROID" for any other failure, ""
// for success.
const char* soundResultName(android_audio::Result result);
// Logs "<operation>: <name>" at fatal level under "ZPSound" when the result
// is a failure; returns whether it was one.
bool logSoundResult(const char* operation, android_audio::Result result);

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase

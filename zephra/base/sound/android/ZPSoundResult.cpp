/*
 * Turns a library result into a readable name and a fatal log line, so that callers can test and
 * log in one condition. The return value is true on failure, the reverse of the bool methods that
 * use it.
 */
#include "zephra/base/sound/android/ZPSoundResult.h"

#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace Sound {
namespace android {

const char* soundResultName(android_audio::Result result) {
    // Indexed by the numeric result, so the order must not change: result 4 gives
    // SL_RESULT_RESOURCE_ERROR.
    static const char* const names[] = {
        "",
        "SL_RESULT_PRECONDITIONS_VIOLATED",
        "SL_RESULT_PARAMETER_INVALID",
        "SL_RESULT_MEMORY_FAILURE",
        "SL_RESULT_RESOURCE_ERROR",
        "SL_RESULT_RESOURCE_LOST",
        "SL_RESULT_IO_ERROR",
        "SL_RESULT_BUFFER_INSUFFICIENT",
        "SL_RESULT_CONTENT_CORRUPTED",
        "SL_RESULT_CONTENT_UNSUPPORTED",
        "SL_RESULT_CONTENT_NOT_FOUND",
        "SL_RESULT_PERMISSION_DENIED",
        "SL_RESULT_FEATURE_UNSUPPORTED",
        "SL_RESULT_INTERNAL_ERROR",
        "SL_RESULT_UNKNOWN_ERROR",
        "SL_RESULT_OPERATION_ABORTED",
        "SL_RESULT_CONTROL_LOST",
    };
    // The bound follows the table's size; with 17 entries, 16 is the last result looked up.
    if (result < sizeof names / sizeof names[0]) return names[result];
    return "ZP_OS_ANDROID";
}

bool logSoundResult(const char* operation, android_audio::Result result) {
    if (result == android_audio::kSuccess) return false;
    ZP_android_log(6, "ZPSound", "%s: %s", operation, soundResultName(result));
    return true;
}

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase

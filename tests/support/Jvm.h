// A real Java VM for tests that cross JNI: one per test binary (a process
// cannot start a second), started with -Xcheck:jni so JNI misuse fails the
// test, with the shell jar on its class path and libmivet loaded through
// System.loadLibrary (so JNI_OnLoad runs for real).
//
// Link mivet_test_jvm instead of gtest_main: it provides main().
#pragma once
#include <jni.h>

#include <string>
#include <vector>

namespace testing_support {

class Jvm {
public:
    static JavaVM* vm();
    // The calling thread's environment (attached when needed).
    static JNIEnv* env();
    // A shell class by simple name ("Recorder"); fails the test when missing.
    static jclass shellClass(const char* simpleName);
    static std::string shellType(const char* simpleName);  // "Lnet/.../Name;"

    // The recording shell.
    static std::vector<std::string> calls();
    static void clearCalls();

    // Device.start(filesDir, assetsDir): the framework start (null filesDir
    // for a device without one).
    static void startDevice(const char* filesDir, const char* assetsDir);
    // Device.step(): posted calls, then one engine frame; returns the number
    // of posted calls that ran.
    static int step();
    // The renderer object of the device.
    static jobject renderer();

    // Fails the current test when a Java exception is pending (and clears it).
    static void expectNoException(const char* what);
    // Sets a static boolean field of a shell class ("ZPWebViewDispatcherNotify", "autoLoad").
    static void setStaticBool(const char* simpleName, const char* field, bool value);
};

}  // namespace testing_support

// Platform start-up and the framework's Android side: what the framework
// keeps from the platform (the Java VM, the activity, the asset manager, the
// files directory), its start, and its log function.
//
// Start-up runs on the shell thread that calls initNativeContext; the
// accessors are safe on any thread once it has run.
#pragma once
#include <jni.h>

#include "android/AssetManager.h"

// The platform context: zero-filled at every start.
struct ZPAndroidContext {
    jobject assetManager;       // global reference to the Java asset manager
    char filesDir[1024];        // the application files directory
};

// The framework start: keeps the VM, the environment, the shell's exception
// classes, the activity and its asset manager, starts the sound device and
// creates the storage directories and the marker file. Stops at the first
// failed step with one fatal line under "ZP_android"; returns whether every
// step succeeded.
// Before anything else it gives the engine's file lookup the framework's
// cache directory and asset manager (ZP_android_install_file_lookup).
bool ZP_android_init(JavaVM* vm, jobject activity);
// Makes the engine look for named files in the framework's "Cache"
// directory and among the activity's packaged assets (each asked for at
// the time of the lookup).
void ZP_android_install_file_lookup();
// Starts the worker, the sound device and the HTTP layer; false with no VM.
bool zephraBaseInitializeGlobals(JavaVM* vm);
void zephraBaseTerminateGlobals();
// Releases the asset manager and activity references and zeroes the context.
void ZP_android_terminate();

JavaVM* ZP_android_get_VM();
ZPAndroidContext* ZP_android_get_context();
// The calling thread's environment, attaching the thread when needed.
JNIEnv* ZP_android_get_current_JNIEnv();
// The native asset manager taken from the activity (null before start).
android_asset::Manager* ZP_android_get_asset_manager();
jobject ZP_android_get_activity();

// The framework's log: levels 0-2 write nothing; 3, 4, 5, 6 are info, warning,
// error and fatal; above 6 the default priority. At most 1023 characters.
void ZP_android_log(int level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Hands a text to the shell's crash class (no caller in the game).
void ZP_android_throw(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Clears a pending Java exception after a call; logs one line and returns
// true when there was one.
bool ZP_android_check_exception(JNIEnv* env, const char* tag, const char* what);

// The framework assertion for programming contracts: logs "%s:%d %s" under
// "assert" and ends the process.
[[noreturn]] void ZP_internal_abort(const char* file, int line, const char* message);

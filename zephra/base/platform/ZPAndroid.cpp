/*
 * Brings up the native side from the Java VM and the activity, then serves what it gathered
 * through accessors. ZP_android_init stores the VM first, because its environment comes from
 * ZP_android_get_current_JNIEnv, and later steps build on earlier ones: activity, asset manager,
 * files directory, storage folders, marker file. A failed step logs a fatal line and returns
 * false, and references already stored stay until the next start replaces them. Java objects are
 * kept in the file's globals as global references, since local ones end with the native call that
 * made them.
 */
#include "zephra/base/platform/ZPAndroid.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "android/JniNames.h"
#include "android/Log.h"
#include "engine/FileUtils.h"
#include "engine/JniHelper.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"
#include "zephra/base/sound/ZPSoundDevice.h"
#include "zephra/base/threading/Artillery.h"

namespace {

const char* kTag = "ZP_android";

ZPAndroidContext g_context;
// The VM and the native asset manager are atomic because their accessors may be called from any
// thread; the plain globals around them are written only during start and terminate.
std::atomic<JavaVM*> g_vm{nullptr};
JNIEnv* g_startEnv = nullptr;
jclass g_independenceException = nullptr;
jclass g_independenceCrasher = nullptr;
jobject g_activity = nullptr;
std::atomic<android_asset::Manager*> g_assets{nullptr};

void fatal(const char* what) { ZP_android_log(6, kTag, "%s", what); }

// A second start replaces the references of the first; the old ones go.
template <class R>
void dropGlobal(JNIEnv* env, R& ref) {
    if (ref && env) env->DeleteGlobalRef(ref);
    // Cleared even without an environment, so the variable cannot be used or deleted a second
    // time.
    ref = nullptr;
}

jclass globalClass(JNIEnv* env, const char* name) {
    // FindClass searches with the class loader of the calling Java code, so shell classes resolve
    // on a thread that came from Java, not on a native thread attached later. That is why the
    // classes are looked up at start and kept.
    jclass local = env->FindClass(name);
    if (ZP_android_check_exception(env, kTag, name) || !local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

}  // namespace

// Most JNI calls are not allowed while an exception is pending, so this runs after each Java call
// that can throw and before the next one. A null env counts as no exception.
bool ZP_android_check_exception(JNIEnv* env, const char* tag, const char* what) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    ZP_android_log(5, tag, "Java exception in %s (cleared)", what ? what : "call");
    return true;
}

void ZP_android_log(int level, const char* tag, const char* format, ...) {
    if (level <= 2) return;
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // These levels are not Android's own priority numbers: level 4 is a warning here, while the
    // platform's 4 is info, so the value must be mapped and not passed through.
    int prio = level == 3 ? android_log::Info
             : level == 4 ? android_log::Warn
             : level == 5 ? android_log::Error
             : level == 6 ? android_log::Fatal
                          : android_log::Default;
    android_log::write(prio, tag, buf);
}

void ZP_internal_abort(const char* file, int line, const char* message) {
    ZP_android_log(6, "assert", "%s:%d %s", file, line, message);
    std::abort();
}

void ZP_android_install_file_lookup() {
    kite::FileUtils* files = kite::FileUtils::getInstance();
    // Neither lambda captures a value, so both can be installed before the directories and the
    // asset manager exist; a lookup after start sees the current ones.
    files->setCacheDirectoryProvider([] { return zephraBase::IO::Directory::getCacheDirectory(); });
    files->setAssetManagerProvider([] { return ZP_android_get_asset_manager(); });
}

bool ZP_android_init(JavaVM* vm, jobject activity) {
    ZP_android_install_file_lookup();
    // 1. context, VM, environment
    g_vm.store(vm);
    JNIEnv* env = ZP_android_get_current_JNIEnv();
    // A second start replaces the references of the first. Global references
    // may be deleted from any attached thread.
    if (env) {
        // The asset manager reference has to be deleted before the memset below, which would
        // otherwise erase the only copy of it.
        dropGlobal(env, g_independenceException);
        dropGlobal(env, g_independenceCrasher);
        dropGlobal(env, g_activity);
        dropGlobal(env, g_context.assetManager);
    }
    std::memset(&g_context, 0, sizeof g_context);
    // Until step 5 succeeds again, ZP_android_get_asset_manager returns null, not the manager of
    // the previous start.
    g_assets.store(nullptr);
    g_startEnv = env;
    if (!env) return false;

    // 2, 3. the shell's exception and crash classes
    g_independenceException = globalClass(env, ZP_SHELL_CLASS("IndependenceException"));
    if (!g_independenceException) { fatal("NewGlobalRef<IndependenceException> failed"); return false; }
    g_independenceCrasher = globalClass(env, ZP_SHELL_CLASS("IndependenceCrasher"));
    if (!g_independenceCrasher) { fatal("NewGlobalRef<IndependenceCrasher> failed"); return false; }

    // 4. the activity
    g_activity = activity ? env->NewGlobalRef(activity) : nullptr;
    if (!g_activity) { fatal("NewGlobalRef<Activity> failed"); return false; }
    jclass actClass = env->GetObjectClass(g_activity);
    if (!actClass) { fatal("GetObjectClass<Activity> failed"); return false; }

    // 5. its asset manager
    jmethodID getAssets = env->GetMethodID(actClass, "getAssets", "()Landroid/content/res/AssetManager;");
    if (ZP_android_check_exception(env, kTag, "getAssets") || !getAssets) {
        env->DeleteLocalRef(actClass);
        fatal("GetMethodID<getAssets> failed");
        return false;
    }
    jobject assets = env->CallObjectMethod(g_activity, getAssets);
    // After an exception the returned reference has no defined value, so it is forced to null and
    // the checks below treat it as a failure.
    if (ZP_android_check_exception(env, kTag, "getAssets()")) assets = nullptr;
    if (!assets) fatal("CallObjectMethod<getAssets> failed");
    g_context.assetManager = assets ? env->NewGlobalRef(assets) : nullptr;
    if (assets) env->DeleteLocalRef(assets);
    if (!g_context.assetManager) {
        env->DeleteLocalRef(actClass);
        fatal("NewGlobalRef<AssetManager> failed");
        return false;
    }
    // The native manager is valid only while its Java object is alive; the global reference in
    // g_context keeps it from being collected.
    android_asset::Manager* mgr = android_asset::fromJava(env, g_context.assetManager);
    if (!mgr) {
        env->DeleteLocalRef(actClass);
        fatal("AAssetManager_fromJava failed");
        return false;
    }
    g_assets.store(mgr);

    // 6. the sound device
    zephraBase::Sound::Device::initialize();

    // 7. the files directory
    jmethodID getFilesDir = env->GetMethodID(actClass, "getFilesDir", "()Ljava/io/File;");
    // The class reference is no longer needed: a method ID stays valid while its class is loaded,
    // and g_activity keeps it loaded. Deleting a local reference is also one of the few JNI calls
    // allowed with an exception pending, so it may come before the check.
    env->DeleteLocalRef(actClass);
    if (ZP_android_check_exception(env, kTag, "getFilesDir") || !getFilesDir) { fatal("GetMethodID<getFilesDir> failed"); return false; }
    jobject dir = env->CallObjectMethod(g_activity, getFilesDir);
    if (ZP_android_check_exception(env, kTag, "getFilesDir()")) dir = nullptr;
    if (!dir) { fatal("CallObjectMethod<getFilesDir> failed"); return false; }
    jclass fileClass = env->GetObjectClass(dir);
    jmethodID getPath = fileClass ? env->GetMethodID(fileClass, "getAbsolutePath", "()Ljava/lang/String;") : nullptr;
    if (fileClass) env->DeleteLocalRef(fileClass);
    if (ZP_android_check_exception(env, kTag, "getAbsolutePath") || !getPath) {
        env->DeleteLocalRef(dir);
        fatal("GetMethodID<getAbsolutePath> failed");
        return false;
    }
    auto path = static_cast<jstring>(env->CallObjectMethod(dir, getPath));
    env->DeleteLocalRef(dir);
    if (ZP_android_check_exception(env, kTag, "getAbsolutePath()")) path = nullptr;
    if (!path) { fatal("CallObjectMethod<getAbsolutePath> failed"); return false; }
    const char* chars = env->GetStringUTFChars(path, nullptr);
    if (!chars) {
        env->DeleteLocalRef(path);
        fatal("GetStringUTFChars failed");
        return false;
    }
    // A path that does not fit is refused rather than cut to another folder.
    bool fits = std::strlen(chars) < sizeof g_context.filesDir;
    // The copy must be made before ReleaseStringUTFChars, after which chars is no longer valid.
    if (fits) std::strcpy(g_context.filesDir, chars);
    env->ReleaseStringUTFChars(path, chars);
    env->DeleteLocalRef(path);
    if (!fits) { fatal("GetStringUTFChars failed"); return false; }

    // 8. Documents and Cache
    if (!zephraBase::IO::Directory::IMP::initialize(g_context.filesDir)) {
        fatal("FATAL  Directory failed!!!!");
        return false;
    }

    // 9. the marker file, recreated empty at every start
    std::string marker = zephraBase::IO::Directory::getCacheDirectory() + "/morvel.sign";
    // Step 8 has to come first, as it sets up the directories this path is built from. A marker
    // that cannot be opened is ignored and the start still succeeds.
    int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
    if (fd >= 0) ::close(fd);
    return true;
}

bool zephraBaseInitializeGlobals(JavaVM* vm) {
    // The VM is only checked here, not stored; ZP_android_init is what makes it available to
    // ZP_android_get_VM.
    if (!vm) return false;
    zephraBase::Threading::Artillery::init();
    zephraBase::Sound::Device::initialize();
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
    return true;
}

void zephraBaseTerminateGlobals() {}

// Deleting the references needs an environment, but the context and the native manager are cleared
// either way. The VM and the two shell classes are kept, so environments can still be obtained
// afterwards.
void ZP_android_terminate() {
    JNIEnv* env = ZP_android_get_current_JNIEnv();
    if (env) {
        dropGlobal(env, g_context.assetManager);
        dropGlobal(env, g_activity);
    }
    std::memset(&g_context, 0, sizeof g_context);
    g_assets.store(nullptr);
}

JavaVM* ZP_android_get_VM() { return g_vm.load(); }
ZPAndroidContext* ZP_android_get_context() { return &g_context; }
android_asset::Manager* ZP_android_get_asset_manager() { return g_assets.load(); }
// The caller borrows this global reference and must not delete it; the next start or
// ZP_android_terminate does.
jobject ZP_android_get_activity() { return g_activity; }

JNIEnv* ZP_android_get_current_JNIEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    // GetEnv succeeds only on a thread already attached, as Java threads are; any other thread
    // falls through and is attached here, so its later calls return at this line.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK) return env;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        ZP_android_log(6, kTag, "AttachCurrentThread<VM> failed");
        return nullptr;
    }
    return env;
}

void ZP_android_throw(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    JNIEnv* env = kite::JniHelper::getEnv();
    // Before ZP_android_init has stored the crash class there is nothing to call, and the function
    // returns without a log line.
    if (!env || !g_independenceCrasher) return;
    jmethodID crash = env->GetStaticMethodID(g_independenceCrasher, "crash", "(Ljava/lang/String;)V");
    if (ZP_android_check_exception(env, kTag, "crash") || !crash) {
        ZP_android_log(6, kTag, "GetMethodID<crash> failed");
        return;
    }
    ZP_android_log(4, kTag, "!! Self-destruction system has been Activated <%p> !!", static_cast<void*>(buf));
    jstring text = env->NewStringUTF(buf);
    env->CallStaticVoidMethod(g_independenceCrasher, crash, text);
    ZP_android_check_exception(env, kTag, "crash()");
    if (text) env->DeleteLocalRef(text);
}

/*
 * Finds a Java class and one of its static methods for a single call, then cleans up after it. The
 * constructors stop at the first step that fails and leave a null member, so the object tests
 * false and must be tested before its members are used. Strings made through it and a class it
 * looked up itself are released by the destructor.
 */
#include "zephra/base/android/ZPShellCall.h"

#include "android/JniNames.h"
#include "engine/JniHelper.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace {
const char* kTag = "ZP_android";
}

// The method name is kept as a bare pointer for the log text in check(), so it must outlive the
// object.
ZPShellCall::ZPShellCall(const char* className, const char* method, const char* signature) : method_(method) {
    env = kite::JniHelper::getEnv();
    if (!env) return;
    std::string name = std::string(MIVET_SHELL_PACKAGE_PATH "/") + className;
    cls = env->FindClass(name.c_str());
    if (ZP_android_check_exception(env, kTag, className) || !cls) {
        cls = nullptr;
        ZP_android_log(5, kTag, "shell class %s not found", className);
        return;
    }
    ownsClass_ = true;
    mid = env->GetStaticMethodID(cls, method, signature);
    if (ZP_android_check_exception(env, kTag, method) || !mid) {
        mid = nullptr;
        ZP_android_log(5, kTag, "shell method %s.%s%s not found", className, method, signature);
    }
}

ZPShellCall::ZPShellCall(jclass held, const char* method, const char* signature) : method_(method) {
    env = kite::JniHelper::getEnv();
    if (!env || !held) return;
    cls = held;
    mid = env->GetStaticMethodID(cls, method, signature);
    if (ZP_android_check_exception(env, kTag, method) || !mid) mid = nullptr;
}

ZPShellCall::~ZPShellCall() {
    if (!env) return;
    for (int i = 0; i < nLocals_; ++i) env->DeleteLocalRef(locals_[i]);
    // A class handed in by the caller leaves ownsClass_ false and is not released here.
    if (ownsClass_ && cls) env->DeleteLocalRef(cls);
}

bool ZPShellCall::check() { return ZP_android_check_exception(env, kTag, method_); }

jstring ZPShellCall::string(const char* text) {
    if (!env || !text) return nullptr;
    jstring s = env->NewStringUTF(text);
    if (ZP_android_check_exception(env, kTag, "NewStringUTF")) return nullptr;
    if (s && nLocals_ < 16) locals_[nLocals_++] = s;
    return s;
}

std::string ZP_jstring_to_string(JNIEnv* env, jstring s) {
    if (!env || !s) return {};
    std::string out;
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (chars) {
        out = chars;
        env->ReleaseStringUTFChars(s, chars);
    }
    // Also runs when the characters could not be read, so s must be a local reference and is spent
    // afterwards.
    env->DeleteLocalRef(s);
    return out;
}

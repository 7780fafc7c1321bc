// One static call into a shell class: environment of the calling thread (JNI
// 1.4, attached when needed), class by name, static method by name and
// signature. Every bridge goes through here, so a pending Java exception is
// always cleared and logged instead of poisoning the next JNI call.
//
//   ZPShellCall call("ZPClipboardDispatcherNotify", "setStringToClipboard", "(Ljava/lang/String;)V");
//   if (call) { call.env->CallStaticVoidMethod(call.cls, call.mid, text); call.check(); }
#pragma once
#include <jni.h>

#include <string>

class ZPShellCall {
public:
    ZPShellCall(const char* className, const char* method, const char* signature);
    // With a class reference already held (the posting class).
    ZPShellCall(jclass held, const char* method, const char* signature);
    ~ZPShellCall();
    ZPShellCall(const ZPShellCall&) = delete;
    ZPShellCall& operator=(const ZPShellCall&) = delete;

    explicit operator bool() const { return env && cls && mid; }
    // After the call: true when it raised (the exception is cleared and logged).
    bool check();
    // A new local string (null for a null text); freed with the call.
    jstring string(const char* text);
    jstring string(const std::string& text) { return string(text.c_str()); }

    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID mid = nullptr;

private:
    bool ownsClass_ = false;
    const char* method_;
    jobject locals_[16];
    int nLocals_ = 0;
};

// A Java string's UTF-8 text (empty for null); the local reference is freed.
std::string ZP_jstring_to_string(JNIEnv* env, jstring s);

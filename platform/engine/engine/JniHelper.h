// The engine's JNI support: holds the Java VM handed over by the library's
// load hook and gives each thread its environment.
#pragma once
#include <jni.h>

namespace kite {

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment (JNI 1.4), attaching the thread when
    // needed; null without a VM. Attached threads stay attached.
    static JNIEnv* getEnv();
};

}  // namespace kite

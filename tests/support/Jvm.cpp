/*
 * Starts a Java VM in main, loads the native library through the shell's Device class, runs the
 * tests and ends the process. The Jvm methods are thin JNI calls on static members of the shell
 * classes: each fetches the thread's environment, finds its class anew, makes the call and turns a
 * pending Java exception into a test failure. They share g_vm, which main must set before any of
 * them runs, and the cached renderer reference.
 */
#include "support/Jvm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace testing_support {

namespace {
JavaVM* g_vm = nullptr;
// A global reference, made on the first call of renderer() and kept until the process ends.
jobject g_renderer = nullptr;

std::string pkg() { return MIVET_SHELL_PACKAGE_PATH; }
}  // namespace

JavaVM* Jvm::vm() { return g_vm; }

// A thread the VM does not know yet is attached on its first call and is not detached here.
JNIEnv* Jvm::env() {
    JNIEnv* e = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK) return e;
    g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr);
    return e;
}

// Returns null after a failure is recorded, since ADD_FAILURE does not stop the test. The
// exception is cleared because most JNI calls are not allowed while one is pending.
jclass Jvm::shellClass(const char* simpleName) {
    JNIEnv* e = env();
    jclass c = e->FindClass((pkg() + "/" + simpleName).c_str());
    if (!c) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "shell class " << simpleName << " missing";
    }
    return c;
}

// The JNI signature form of a class: for a package path a/b, "Recorder" gives "La/b/Recorder;".
std::string Jvm::shellType(const char* simpleName) { return "L" + pkg() + "/" + simpleName + ";"; }

void Jvm::expectNoException(const char* what) {
    JNIEnv* e = env();
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << what;
    }
}

std::vector<std::string> Jvm::calls() {
    JNIEnv* e = env();
    jclass rec = shellClass("Recorder");
    jmethodID m = e->GetStaticMethodID(rec, "calls", "()[Ljava/lang/String;");
    auto arr = static_cast<jobjectArray>(e->CallStaticObjectMethod(rec, m));
    expectNoException("Recorder.calls");
    std::vector<std::string> out;
    jsize n = arr ? e->GetArrayLength(arr) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(arr, i));
        const char* c = e->GetStringUTFChars(s, nullptr);
        out.emplace_back(c);
        e->ReleaseStringUTFChars(s, c);
        // Freed in each round: local references otherwise pile up until native code returns to
        // Java, which a thread running tests from main does not do.
        e->DeleteLocalRef(s);
    }
    if (arr) e->DeleteLocalRef(arr);
    e->DeleteLocalRef(rec);
    return out;
}

void Jvm::clearCalls() {
    JNIEnv* e = env();
    jclass rec = shellClass("Recorder");
    e->CallStaticVoidMethod(rec, e->GetStaticMethodID(rec, "clear", "()V"));
    expectNoException("Recorder.clear");
    e->DeleteLocalRef(rec);
}

void Jvm::startDevice(const char* filesDir, const char* assetsDir) {
    JNIEnv* e = env();
    jclass dev = shellClass("Device");
    std::string sig = "(Ljava/lang/String;Ljava/lang/String;)" + shellType("StandInActivity");
    jmethodID start = e->GetStaticMethodID(dev, "start", sig.c_str());
    // A null path stays a Java null, so Device.start can tell it from an empty string.
    jstring f = filesDir ? e->NewStringUTF(filesDir) : nullptr;
    jstring a = assetsDir ? e->NewStringUTF(assetsDir) : nullptr;
    jobject act = e->CallStaticObjectMethod(dev, start, f, a);
    expectNoException("Device.start");
    if (act) e->DeleteLocalRef(act);
    if (f) e->DeleteLocalRef(f);
    if (a) e->DeleteLocalRef(a);
    e->DeleteLocalRef(dev);
}

void Jvm::setStaticBool(const char* simpleName, const char* field, bool value) {
    JNIEnv* e = env();
    jclass c = shellClass(simpleName);
    e->SetStaticBooleanField(c, e->GetStaticFieldID(c, field, "Z"), value);
    expectNoException(field);
    e->DeleteLocalRef(c);
}

int Jvm::step() {
    JNIEnv* e = env();
    jclass dev = shellClass("Device");
    jint n = e->CallStaticIntMethod(dev, e->GetStaticMethodID(dev, "step", "()I"));
    expectNoException("Device.step");
    e->DeleteLocalRef(dev);
    return n;
}

jobject Jvm::renderer() {
    if (g_renderer) return g_renderer;
    JNIEnv* e = env();
    jclass dev = shellClass("Device");
    jobject r = e->CallStaticObjectMethod(dev, e->GetStaticMethodID(dev, "renderer", ("()" + shellType("KiteRenderer")).c_str()));
    expectNoException("Device.renderer");
    // A local reference is valid only on its own thread and only for a while, so the one that is
    // cached must be global.
    g_renderer = e->NewGlobalRef(r);
    e->DeleteLocalRef(r);
    e->DeleteLocalRef(dev);
    return g_renderer;
}

}  // namespace testing_support

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The options below hold bare pointers into cp and lp, so both strings must live until the VM
    // is created.
    std::string cp = std::string("-Djava.class.path=") + MIVET_TEST_SHELL_JAR;
    std::string lp = std::string("-Djava.library.path=") + MIVET_TEST_LIB_DIR;
    JavaVMOption opts[3] = {{const_cast<char*>(cp.c_str()), nullptr},
                            {const_cast<char*>(lp.c_str()), nullptr},
                            {const_cast<char*>("-Xcheck:jni"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 3;
    args.options = opts;
    JNIEnv* env = nullptr;
    // Also attaches this thread, which is why env can be used directly afterwards.
    if (JNI_CreateJavaVM(&testing_support::g_vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "cannot start the Java VM\n");
        return 1;
    }
    jclass dev = testing_support::Jvm::shellClass("Device");
    // Must come before the tests, as the shell's native methods have no code to bind to until the
    // library is loaded.
    env->CallStaticVoidMethod(dev, env->GetStaticMethodID(dev, "loadLibrary", "()V"));
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return 1;
    }
    env->DeleteLocalRef(dev);
    int rc = RUN_ALL_TESTS();
    // _exit does not flush stdio buffers, so the end of the test report would be lost without
    // this.
    std::fflush(stdout);
    // The VM's threads are not joined; end the process directly.
    _exit(rc);
}

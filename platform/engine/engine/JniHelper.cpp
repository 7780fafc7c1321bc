/*
 * Keeps the Java VM in an atomic pointer that threads may read while another sets it, and looks up
 * the caller's environment afresh on each call, because a JNIEnv is valid only on its own thread.
 */
#include "engine/JniHelper.h"

#include <atomic>

namespace kite {

namespace {
std::atomic<JavaVM*> g_vm{nullptr};
}

void JniHelper::setJavaVM(JavaVM* vm) { g_vm.store(vm); }
JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK) return env;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    return env;
}

}  // namespace kite

// Names of the Java shell as the native side sees them. The shell's package
// is one build setting (MIVET_SHELL_PACKAGE_*); JNI export names and class
// lookups are derived from it here and nowhere else.
//
//   extern "C" JNIEXPORT void JNICALL ZP_JNI(ZPJNIHelper, initNativeContext)(JNIEnv*, jclass, jobject);
//   env->FindClass(ZP_SHELL_CLASS("ZPHandlerDispatcherNotify"));
#pragma once

#define ZP_JNI_PASTE(pkg, cls, method) Java_##pkg##_##cls##_##method
#define ZP_JNI_EXPAND(pkg, cls, method) ZP_JNI_PASTE(pkg, cls, method)
#define ZP_JNI(cls, method) ZP_JNI_EXPAND(MIVET_SHELL_PACKAGE_MANGLED, cls, method)

#define ZP_SHELL_CLASS(name) MIVET_SHELL_PACKAGE_PATH "/" name

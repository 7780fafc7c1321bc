// Hands a function and its context to the game (GL) thread through the
// shell's posting class. Callable from any thread.
//
//   struct Ctx { int value; };
//   handlerPost([](void* p) { auto* c = static_cast<Ctx*>(p); use(c); delete c; }, new Ctx{7}, 1);
//
// The posted function owns and frees its context. Posted calls run in the
// order they were posted.
#pragma once
#include <jni.h>

// The global reference to the shell's ZPHandlerDispatcherNotify class, set
// by the library's load hook on the loading thread (other threads cannot look
// shell classes up by name on a device). Null until then.
extern jclass zephraJNI_GlobalReferenceClass_ZPHandler;

typedef void (*ZPPostedFunction)(void* context);

// Returns false (and logs) when the shell cannot be reached; the context is
// then not freed by anyone but the caller.
bool handlerPost(ZPPostedFunction fn, void* context, int flag);

// Attach and detach the calling thread to the Java VM (no caller).
void attachThread();
void detachThread();

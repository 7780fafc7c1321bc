// The record of one framework thread and the start, join and detach
// functions every framework thread goes through.
//
//   zp_thread_t rec{};
//   rec.owner = this;
//   rec.entry = [](zp_thread_t*, void* owner) { static_cast<Me*>(owner)->run(); };
//   if (!ZP__thread_start(&rec, 1048576)) ...;
//   ZP__thread_join(&rec);
//
// A record is filled by its owner before the start and must outlive the
// thread. Start, join and detach are called by the owner's thread; the
// detached flag is atomic because the thread body may read it.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstddef>

struct zp_thread_t;
typedef void (*ZPThreadEntry)(zp_thread_t* record, void* owner);

struct zp_thread_t {
    pthread_t handle;
    bool started;
    std::atomic<bool> detached;
    void* owner;
    ZPThreadEntry entry;
};

// Starts the thread with system scheduling scope and the given stack size;
// the thread runs record->entry(record, record->owner). False when the
// thread cannot be created.
bool ZP__thread_start(zp_thread_t* record, size_t stackSize);
// Joins a started, not detached thread once; false otherwise.
bool ZP__thread_join(zp_thread_t* record);
// Detaches a started thread once; false otherwise.
bool ZP__thread_detach(zp_thread_t* record);

#pragma once

#include "platform/CorePool.h"

#include <condition_variable>
#include <mutex>

// Every thread of the pool held by a task of its own until Release(): the
// next task handed to the pool finds none free and needs a new thread.
class BusyPool {
public:
    BusyPool();
    ~BusyPool() { Release(); }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

    // For a task: holds its thread as the others are held, until Release().
    void Hold();
    // Lets the holding tasks end and waits for the pool's own.
    void Release();

    // How many threads the process has.
    static int ProcessThreads();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool released_ = false;
    platform::TaskGroup holders_;  // last: waited for first
};

#include "platform/CorePool.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

CorePool& CorePool::Instance() {
    // Enough for every stage's threads at once on this machine: the cores,
    // and the few threads that follow other work or fault in pages.
    static CorePool pool(std::max(std::thread::hardware_concurrency(), 2u) + 4);
    return pool;
}

CorePool::CorePool(unsigned threads) {
    std::lock_guard lock(mutex_);
    for (unsigned k = 0; k < threads; ++k) startThread();
}

CorePool::~CorePool() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void CorePool::startThread() { threads_.emplace_back([this] { serve(); }); }

void CorePool::Run(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() > idle_) {
            try {
                startThread();
            } catch (...) {
                // Without a thread of its own the task might wait for ever
                // behind work that waits for it: it is not taken.
                tasks_.pop_back();
                throw;
            }
        }
    }
    wake_.notify_one();
}

void CorePool::serve() {
    // Below the event loop's thread: when every core is busy, the thread that
    // keeps the window answering still gets its turn at once.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(nice + 5, 19));
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return quitting_ || !tasks_.empty(); });
        --idle_;
        if (tasks_.empty()) return;  // quitting, nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // Tasks hand their errors to their owners; nothing may end a pool thread.
        }
        lock.lock();
    }
}

void TaskGroup::Run(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    try {
        CorePool::Instance().Run([this, task = std::move(task)]() mutable {
            try {
                task();
            } catch (...) {
            }
            // What the task holds goes before its owner hears that it is done.
            task = nullptr;
            finish();
        });
    } catch (...) {
        finish();
        throw;
    }
}

void TaskGroup::finish() {
    std::lock_guard lock(mutex_);
    if (--running_ == 0) finished_.notify_all();
}

void TaskGroup::Wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace platform

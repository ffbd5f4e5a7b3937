#include "platform/CorePool.h"

#include "platform/FaultInjection.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace platform {

CorePool& CorePool::Instance() {
    // Enough for every stage's threads at once on this machine: the cores,
    // and the few threads that follow other work or fault in pages.
    static CorePool pool(std::max(std::thread::hardware_concurrency(), 2u) + 4);
    return pool;
}

CorePool::CorePool(unsigned threads) {
    for (unsigned k = 0; k < threads; ++k) {
        {
            std::lock_guard lock(mutex_);
            ++starting_;
        }
        if (!startThread()) break;  // a limit reached: the pool makes do with what it has
    }
    // Every thread waits for work before the first task comes, or that task
    // would start a thread of its own in the middle of a run.
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return starting_ == 0; });
}

CorePool::~CorePool() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool CorePool::startThread() {
    std::list<std::thread> started;
    // Memory that runs out for the thread's keeping is met as a refusal is:
    // either way the start counted for it must be taken back, or a task
    // would count on a thread that never comes.
    try {
        started.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    std::lock_guard lock(mutex_);
    if (started.empty()) {
        if (--starting_ == 0) ready_.notify_all();
        return false;
    }
    threads_.splice(threads_.end(), started);
    return true;
}

bool CorePool::Run(std::function<void()> task) noexcept {
    if (faults::ThreadStartRefused()) return false;
    Tasks one;
    try {
        one.push_back({std::move(task), 0});
    } catch (const std::bad_alloc&) {
        return false;  // nothing is counted yet: the task is dropped here, never run
    }
    std::uint64_t mine = 0;
    bool served = false;
    {
        std::lock_guard lock(mutex_);
        mine = one.front().number = ++handed_;
        served = tasks_.size() < idle_ + starting_;
        tasks_.splice(tasks_.end(), one);
        if (!served) ++starting_;  // this task's own thread, started below
    }
    wake_.notify_one();
    if (served || startThread()) return true;
    {
        // Without a thread of its own the task might wait for ever behind
        // work that waits for it: unless a thread has taken it meanwhile, it
        // is handed back.
        std::lock_guard lock(mutex_);
        const auto at = std::find_if(tasks_.begin(), tasks_.end(), [mine](const Task& t) { return t.number == mine; });
        if (at == tasks_.end()) return true;
        one.splice(one.end(), tasks_, at);
    }
    return false;  // the task goes here, outside the mutex
}

void CorePool::serve() {
    // Below the event loop's thread: when every core is busy, the thread that
    // keeps the window answering still gets its turn at once.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(nice + 5, 19));
    std::unique_lock lock(mutex_);
    ++idle_;
    if (--starting_ == 0) ready_.notify_all();
    for (;;) {
        wake_.wait(lock, [this] { return quitting_ || !tasks_.empty(); });
        --idle_;
        if (tasks_.empty()) return;  // quitting, nothing left
        Tasks taken;
        taken.splice(taken.end(), tasks_, tasks_.begin());
        lock.unlock();
        try {
            taken.front().run();
        } catch (...) {
            // Tasks hand their errors to their owners; nothing may end a pool thread.
        }
        // What the task held is let go before the mutex is taken again: a
        // thread's first free may map memory, and the system can make that
        // wait for other threads' page faults.
        taken.clear();
        lock.lock();
        ++idle_;
    }
}

bool TaskGroup::Run(std::function<void()> task) noexcept {
    std::function<void()> counted;
    try {
        counted = [this, task = std::move(task)]() mutable {
            try {
                task();
            } catch (...) {
            }
            // What the task holds goes before its owner hears that it is done.
            task = nullptr;
            finish();
        };
    } catch (const std::bad_alloc&) {
        return false;  // no memory to hand the task over: as with a refused thread
    }
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    const bool taken = CorePool::Instance().Run(std::move(counted));
    if (!taken) finish();
    return taken;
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

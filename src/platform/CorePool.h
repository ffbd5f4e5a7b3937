#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The threads that do work on other cores, started once and kept for the
// program's life. Starting a thread maps its stack, and while other threads
// fault in a long sound's pages every such mapping waits for them: started
// in the middle of a run, threads would hold the event loop up for tens of
// milliseconds. A task that finds no idle thread gets a new one, so work
// that waits for other work can never starve it of a thread.
class CorePool {
public:
    static CorePool& Instance();
    void Run(std::function<void()> task);

    CorePool(const CorePool&) = delete;
    CorePool& operator=(const CorePool&) = delete;

private:
    explicit CorePool(unsigned threads);
    ~CorePool();
    void startThread();
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    unsigned idle_ = 0;
    bool quitting_ = false;
    std::vector<std::thread> threads_;
};

// Tasks handed to the pool by one owner, who can wait for all of them.
class TaskGroup {
public:
    TaskGroup() = default;
    ~TaskGroup() { Wait(); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void Run(std::function<void()> task);
    // Blocks until every task run so far has returned and let go of what it
    // held. A task that cannot be started raises its error here, in Run.
    void Wait();

private:
    void finish();

    std::mutex mutex_;
    std::condition_variable finished_;
    std::int64_t running_ = 0;
};

}  // namespace platform

#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace platform {

// The threads that do work on other cores, started once and kept for the
// program's life. Starting a thread maps its stack, and while other threads
// fault in a long sound's pages every such mapping waits for them: started
// in the middle of a run, threads would hold the event loop up for tens of
// milliseconds. A task that finds no idle thread gets a new one, so work
// that waits for other work can never starve it of a thread.
//
// The system may refuse a thread (a process or cgroup limit), or memory run
// out while a task is handed over. That is never an error: the pool goes on
// with the threads it has, and a task that can have no thread of its own is
// handed back, for its owner to do the work some other way.
//
// The window waits on the pool's mutex, so nothing under it may block in the
// system: threads are started, and tasks made and destroyed, outside it.
class CorePool {
public:
    static CorePool& Instance();
    // True when the task was taken; false when it needed a new thread and
    // the system refused one, or memory ran out on the way (the task is then
    // dropped without running). Never raises.
    [[nodiscard]] bool Run(std::function<void()> task) noexcept;

    CorePool(const CorePool&) = delete;
    CorePool& operator=(const CorePool&) = delete;

private:
    struct Task {
        std::function<void()> run;
        std::uint64_t number;  // tells a task apart from a later one at the same address
    };
    using Tasks = std::list<Task>;

    explicit CorePool(unsigned threads);
    ~CorePool();
    // Starts one more thread; false when the system refuses it or memory
    // runs out. Called without the mutex, with one start counted in
    // starting_, which a failed start takes back.
    bool startThread();
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ready_;
    // Tasks move between lists by splicing, which neither allocates nor frees.
    Tasks tasks_;
    unsigned idle_ = 0;
    // Threads asked for that have not yet waited for a task: each will take one.
    unsigned starting_ = 0;
    std::uint64_t handed_ = 0;  // tasks taken so far
    bool quitting_ = false;
    std::list<std::thread> threads_;
};

// Tasks handed to the pool by one owner, who can wait for all of them.
class TaskGroup {
public:
    TaskGroup() = default;
    ~TaskGroup() { Wait(); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // False when the task could have no thread, or no memory to be handed
    // over (it then never runs): the owner does without it. Never raises.
    [[nodiscard]] bool Run(std::function<void()> task) noexcept;
    // Blocks until every task run so far has returned and let go of what it
    // held.
    void Wait();

private:
    void finish();

    std::mutex mutex_;
    std::condition_variable finished_;
    std::int64_t running_ = 0;
};

}  // namespace platform

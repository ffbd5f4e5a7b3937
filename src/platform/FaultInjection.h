#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

// Planned failures of the system calls under the file streams, of the
// sample buffers' allocation and of thread starts, so that the error roads
// can be walked on purpose: a disk that fills up, a file that stops reading,
// a folder that refuses a new file, memory that runs out, a thread limit
// reached. Nothing is planned unless a caller plans it; the program itself
// never does. The calls below then cost one test of a flag each.
namespace platform::faults {

// Reads through the file streams fail with `error` once `bytes` more bytes
// have been read; the read that reaches the limit returns what fits.
void FailReadsAfter(std::int64_t bytes, int error);
// Writes through the file streams fail with `error` once `bytes` more bytes
// have been written; the write that reaches the limit is cut short there.
void FailWritesAfter(std::int64_t bytes, int error);
// The next opening of a file for reading (`forWriting` false) or creating
// one for writing (true) fails with `error`, touching nothing on disk.
void FailNextOpen(bool forWriting, int error);
// The closing of a stream fails with `error` after the descriptor is
// released, as a late write error from a network or full disk shows itself.
void FailCloses(int error);
// Sample buffers of at least `bytes` fail to allocate, after `spared` such
// allocations have been let through.
void FailAllocations(std::size_t bytes, int spared = 0);
// Runs `action` once, just before the next write through a file stream
// reaches the system: the moment a file is open and half written, when a
// folder can vanish or a disk be pulled.
void BeforeNextWrite(std::function<void()> action);
// Tasks handed to the pool of threads find no thread for them, as when the
// system refuses to start one (a thread limit), after `spared` have been let
// through: `count` of them, or every one when `count` is negative.
void RefuseThreads(int spared = 0, int count = -1);
// Removes every planned failure.
void Clear();
// How many calls a planned failure has hit since the last Clear().
int FailuresInjected();

// Clears the plan when it goes out of scope.
class Scope {
public:
    Scope() = default;
    ~Scope() { Clear(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The hooks, in place of the system calls. Each behaves as the call it
// stands for, errno included.
int Open(const char* path, int flags, mode_t mode);
ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset);
ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset);
int Close(int fd);
// Raises std::bad_alloc when a failure is planned for a buffer of `bytes`.
void CheckAllocation(std::size_t bytes);
// True when a task handed to the pool is to find no thread.
bool ThreadStartRefused();

}  // namespace platform::faults

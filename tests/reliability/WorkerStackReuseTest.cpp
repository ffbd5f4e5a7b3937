// A worker's stack, once given back, leaves nothing behind that marks its
// pages as a stack: memory the system later maps at those addresses (a sound
// buffer's, say) is plain memory. Under the sanitizer build a stale mark would
// be reported as a stack overflow on the first write there.
#include "platform/CooperativeThread.h"

#include <QCoreApplication>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

TEST(WorkerStackReuse, PagesOfAnEndedWorkersStackAreOrdinaryMemoryWhenMappedAgain) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::uintptr_t where = 0;
    {
        platform::CooperativeThread worker;
        worker.SetBody([&where] {
            volatile int local = 0;
            where = reinterpret_cast<std::uintptr_t>(&local);
        });
        worker.Run();
        while (worker.IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }  // the stack is given back here
    ASSERT_NE(where, 0u);

    // The page of the body's frame and the frames that called it, which ended
    // by switching away rather than by returning.
    void* address = reinterpret_cast<void*>(where / page * page);
    void* mapped = ::mmap(address, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED || mapped != address) {
        if (mapped != MAP_FAILED) ::munmap(mapped, page);
        GTEST_SKIP() << "the system has given the page to something else";
    }
    auto* bytes = static_cast<volatile std::uint32_t*>(mapped);
    for (std::size_t i = 0; i < page / 4; ++i) bytes[i] = 0xA5A5A5A5u;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < page / 4; ++i) sum += bytes[i] & 1u;
    EXPECT_EQ(sum, page / 4);
    ::munmap(mapped, page);
}

// A stand-in for pthread_create, loaded with LD_PRELOAD, that refuses chosen
// thread starts of a whole process with EAGAIN, as a process or cgroup
// thread limit does:
//
//   VEMTRIX_REFUSE_THREADS=N    refuses the Nth call only (counting from 1)
//   VEMTRIX_REFUSE_THREADS=N+   refuses the Nth call and every one after it
//   VEMTRIX_REFUSE_THREADS_LOG=1  notes each call on standard error: its
//                               number, the library that made it, and
//                               whether it was refused
//
// Every call of the process counts, whichever library makes it.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

namespace {

using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<long> calls{0};

bool refuses(long call) {
    const char* plan = std::getenv("VEMTRIX_REFUSE_THREADS");
    if (plan == nullptr || *plan == '\0') return false;
    char* rest = nullptr;
    const long n = std::strtol(plan, &rest, 10);
    return std::strcmp(rest, "+") == 0 ? call >= n : call == n;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static const auto real = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    const long call = calls.fetch_add(1) + 1;
    const bool refused = refuses(call);
    const char* log = std::getenv("VEMTRIX_REFUSE_THREADS_LOG");
    if (log != nullptr && *log == '1') {
        Dl_info caller{};
        const bool known = dladdr(__builtin_return_address(0), &caller) != 0 && caller.dli_fname != nullptr;
        std::fprintf(stderr, "pthread_create #%ld from %s%s\n", call, known ? caller.dli_fname : "?",
                     refused ? " refused" : "");
    }
    if (refused) return EAGAIN;
    return real(thread, attr, start, arg);
}

#include "Shared/platform/MappedCopy.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace kx
{

namespace
{

// The copy in progress on this thread: a fault in [begin, end) returns
// through resume.
struct CopyGuard
{
    const char* begin = nullptr;
    const char* end = nullptr;
    volatile std::sig_atomic_t active = 0;
    sigjmp_buf resume;
};

thread_local CopyGuard t_guard;
struct sigaction g_previous;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    CopyGuard& guard = t_guard;
    const char* at = static_cast<const char*>(info->si_addr);
    if (guard.active && at >= guard.begin && at < guard.end)
    {
        guard.active = 0;
        siglongjmp(guard.resume, 1);
    }
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr)
    {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN)
    {
        g_previous.sa_handler(signal);
        return;
    }
    // Not a fault of a copy: the instruction faults again on return and the
    // signal does what it did before this handler was installed.
    sigaction(signal, &g_previous, nullptr);
}

} // namespace

void InstallMappedCopyGuard()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sigaction action;
                       std::memset(&action, 0, sizeof action);
                       action.sa_sigaction = OnBusError;
                       sigemptyset(&action.sa_mask);
                       // Left through siglongjmp without restoring the signal
                       // mask (a system call per copy): the signal must not be
                       // blocked while the handler runs.
                       action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
                       sigaction(SIGBUS, &action, &g_previous);
                   });
}

bool CopyMapped(void* buffer, const void* src, size_t count)
{
    CopyGuard& guard = t_guard;
    guard.begin = static_cast<const char*>(src);
    guard.end = guard.begin + count;
    if (sigsetjmp(guard.resume, 0) != 0)
        return false;
    guard.active = 1;
    // The copy may not be moved out from between the marks.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(buffer, src, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard.active = 0;
    return true;
}

} // namespace kx

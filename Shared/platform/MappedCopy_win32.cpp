#include "Shared/platform/MappedCopy.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace kx
{

namespace
{

// The copy in progress on this thread: a fault in [begin, end) resumes it
// through resume (__builtin_setjmp's buffer: it restores the registers
// without unwinding the frames of the interrupted copy, which hold nothing
// to clean up).
struct CopyGuard
{
    const char* begin = nullptr;
    const char* end = nullptr;
    volatile LONG active = 0;
    void* resume[5];
};

thread_local CopyGuard t_guard;

[[noreturn]] __attribute__((noinline)) void ResumeCopy()
{
    __builtin_longjmp(t_guard.resume, 1);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    // An in-page error is a mapped page that could not be read; an access
    // violation inside the copied view means the view itself is gone. Either
    // way the bytes are read again with a read call.
    if ((record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR && record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION) ||
        record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    CopyGuard& guard = t_guard;
    const char* at = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    if (!guard.active || at < guard.begin || at >= guard.end)
        return EXCEPTION_CONTINUE_SEARCH;
    guard.active = 0;
    // The thread goes on in ResumeCopy as if the faulting instruction had
    // called it: below the interrupted frame, on a 16-byte boundary less the
    // return address.
    CONTEXT& context = *pointers->ContextRecord;
    DWORD64 sp = ((context.Rsp - 128) & ~DWORD64(15)) - 8;
    *reinterpret_cast<DWORD64*>(sp) = context.Rip;
    context.Rsp = sp;
    context.Rip = reinterpret_cast<DWORD64>(&ResumeCopy);
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

void InstallMappedCopyGuard()
{
    static std::once_flag once;
    std::call_once(once, [] { ::AddVectoredExceptionHandler(1, OnException); });
}

bool CopyMapped(void* buffer, const void* src, size_t count)
{
    CopyGuard& guard = t_guard;
    guard.begin = static_cast<const char*>(src);
    guard.end = guard.begin + count;
    if (__builtin_setjmp(guard.resume) != 0)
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

/*
 * Runs a PlatformThread through the C runtime's _beginthreadex, with the thread handle held in
 * Impl. A non-null handle counts as started, from Start until Join. The thread calls the body
 * through the Impl it is given, and the body's return value becomes the thread's exit code. Join
 * waits for the thread, reads that code and then closes the handle. Priorities map onto the five
 * Windows thread priority levels.
 */
#include "Shared/platform/PlatformThread.h"

#include <process.h>
#include <windows.h>

namespace kx
{

struct PlatformThread::Impl
{
    HANDLE thread = nullptr;
    std::function<uint32_t()> body;
};

namespace
{

unsigned __stdcall ThreadEntry(void* arg)
{
    // The body's result is returned as the thread's exit code.
    return static_cast<PlatformThread::Impl*>(arg)->body();
}

int WindowsPriority(ThreadPriority priority)
{
    switch (priority)
    {
    case ThreadPriority::Lowest: return THREAD_PRIORITY_LOWEST;
    case ThreadPriority::BelowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case ThreadPriority::Normal: return THREAD_PRIORITY_NORMAL;
    case ThreadPriority::AboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case ThreadPriority::Highest: return THREAD_PRIORITY_HIGHEST;
    }
    return THREAD_PRIORITY_NORMAL;
}

} // namespace

PlatformThread::PlatformThread() : impl_(new Impl)
{
}

PlatformThread::~PlatformThread()
{
    Join();
    delete impl_;
}

bool PlatformThread::Start(std::function<uint32_t()> body)
{
    if (impl_->thread != nullptr || !body)
        return false;
    impl_->body = std::move(body);
    // _beginthreadex rather than CreateThread so the C runtime's per-thread
    // data are set up for the thread.
    uintptr_t h = ::_beginthreadex(nullptr, 0, &ThreadEntry, impl_, 0, nullptr);
    if (h == 0)
    {
        impl_->body = nullptr;
        return false;
    }
    // IsStarted stays true after the body returns, until Join closes the handle.
    impl_->thread = reinterpret_cast<HANDLE>(h);
    return true;
}

uint32_t PlatformThread::Join()
{
    if (impl_->thread == nullptr)
        return 0;
    ::WaitForSingleObject(impl_->thread, INFINITE);
    DWORD code = 0;
    // If the exit code cannot be read, Join answers 0.
    if (!::GetExitCodeThread(impl_->thread, &code))
        code = 0;
    ::CloseHandle(impl_->thread);
    impl_->thread = nullptr;
    impl_->body = nullptr;
    return code;
}

bool PlatformThread::IsStarted() const
{
    return impl_->thread != nullptr;
}

bool PlatformThread::SetPriority(ThreadPriority priority)
{
    if (impl_->thread == nullptr)
        return false;
    return ::SetThreadPriority(impl_->thread, WindowsPriority(priority)) != 0;
}

bool PlatformThread::SetCurrentPriority(ThreadPriority priority)
{
    return ::SetThreadPriority(::GetCurrentThread(), WindowsPriority(priority)) != 0;
}

uint64_t PlatformThread::CurrentThreadId()
{
    return ::GetCurrentThreadId();
}

} // namespace kx

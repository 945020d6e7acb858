/*
 * Runs a PlatformThread on a pthread. Its Impl is shared with the thread through the start
 * argument and carries the body and the kernel thread id that the thread publishes when it begins.
 * Start hands the body over. Join waits, turns the thread's void* result back into the 32-bit exit
 * code and drops the body. The destructor joins first so the Impl outlives the thread, and
 * priorities are set as per-thread nice values through the published id.
 */
#include "Shared/platform/PlatformThread.h"

#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kx
{

struct PlatformThread::Impl
{
    pthread_t thread{};
    bool started = false;
    std::function<uint32_t()> body;
    // Stays 0 until the new thread stores its kernel id; SetPriority waits on it.
    std::atomic<pid_t> tid{0};
};

namespace
{

void* ThreadEntry(void* arg)
{
    auto* impl = static_cast<PlatformThread::Impl*>(arg);
    impl->tid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
    // The 32-bit result travels through pthread's void* return value, and Join unpacks it.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(impl->body()));
}

// Linux schedules each thread by its own nice value.
int NiceValue(ThreadPriority priority)
{
    switch (priority)
    {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
    }
    return 0;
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
    if (impl_->started || !body)
        return false;
    impl_->body = std::move(body);
    // Cleared so that SetPriority waits for this thread's id and not a previous thread's.
    impl_->tid.store(0);
    if (::pthread_create(&impl_->thread, nullptr, &ThreadEntry, impl_) != 0)
    {
        impl_->body = nullptr;
        return false;
    }
    impl_->started = true;
    return true;
}

uint32_t PlatformThread::Join()
{
    if (!impl_->started)
        return 0;
    void* result = nullptr;
    ::pthread_join(impl_->thread, &result);
    impl_->started = false;
    // The body is kept until the thread has ended, since the thread calls it through impl_.
    impl_->body = nullptr;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
}

bool PlatformThread::IsStarted() const
{
    return impl_->started;
}

bool PlatformThread::SetPriority(ThreadPriority priority)
{
    if (!impl_->started)
        return false;
    // The thread publishes its id on its first step; wait for it briefly.
    pid_t tid = impl_->tid.load();
    while (tid == 0)
    {
        ::sched_yield();
        tid = impl_->tid.load();
    }
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceValue(priority)) == 0;
}

bool PlatformThread::SetCurrentPriority(ThreadPriority priority)
{
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), NiceValue(priority)) == 0;
}

uint64_t PlatformThread::CurrentThreadId()
{
    return static_cast<uint64_t>(::syscall(SYS_gettid));
}

} // namespace kx

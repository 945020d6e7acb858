#pragma once
// One system thread with an optional scheduling priority.

#include <cstdint>
#include <functional>

namespace kx
{

enum class ThreadPriority
{
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest
};

class PlatformThread
{
public:
    PlatformThread();
    // A thread still running is joined.
    ~PlatformThread();
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Starts body on a new thread, which ends with the body's result as its
    // exit code; false when a thread is already held or the system refused
    // to create one.
    bool Start(std::function<uint32_t()> body);
    // Waits without limit for the thread to end, releases it and answers its
    // exit code. Returns 0 at once when no thread is held. Must not be called
    // from the thread itself.
    uint32_t Join();
    bool IsStarted() const;

    // Best effort: where the system does not let this process change the
    // priority the thread keeps running at its old one and false is returned.
    bool SetPriority(ThreadPriority priority);
    // The same for the calling thread, which needs no record of its own.
    static bool SetCurrentPriority(ThreadPriority priority);

    static uint64_t CurrentThreadId();

    struct Impl; // the system's thread record, opaque here

private:
    Impl* impl_;
};

} // namespace kx

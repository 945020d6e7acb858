// The trap for processor faults: the fault signals, taken while the trap is
// set on the faulting thread, jump back to where it was set.
#include "VDS/source/FaultTrap.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace
{

const int kFaultSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE};
const int kFaultSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);

struct Trap
{
    sigjmp_buf jump;
    volatile int signal; // the one that was caught
};

// The trap set on this thread, innermost first.
thread_local Trap* t_trap = nullptr;

// The handlers are the process's; they stay installed while any thread has a
// trap set or keeps them (CFaultTrapHandlers), and what was installed before
// takes the faults of threads without a trap.
std::mutex s_installLock;
int s_installed = 0;
struct sigaction s_previous[kFaultSignalCount];

void OnFault(int number, siginfo_t* info, void* context)
{
    if (Trap* trap = t_trap)
    {
        trap->signal = number;
        siglongjmp(trap->jump, 1);
    }
    for (int i = 0; i < kFaultSignalCount; ++i)
    {
        if (kFaultSignals[i] != number)
            continue;
        const struct sigaction& before = s_previous[i];
        if (before.sa_flags & SA_SIGINFO)
            before.sa_sigaction(number, info, context);
        else if (before.sa_handler == SIG_DFL)
            std::signal(number, SIG_DFL); // the fault comes again, to the default action
        else if (before.sa_handler != SIG_IGN)
            before.sa_handler(number);
    }
}

void Install()
{
    std::lock_guard<std::mutex> hold(s_installLock);
    if (s_installed++ > 0)
        return;
    // The fault signal is not blocked while its handler runs: the jump out of
    // the handler then leaves the signal mask as the trap found it, and the
    // trap need not save the mask each time it is set.
    struct sigaction trap = {};
    trap.sa_sigaction = OnFault;
    trap.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&trap.sa_mask);
    for (int i = 0; i < kFaultSignalCount; ++i)
        sigaction(kFaultSignals[i], &trap, &s_previous[i]);
}

void Uninstall()
{
    std::lock_guard<std::mutex> hold(s_installLock);
    if (--s_installed > 0)
        return;
    for (int i = 0; i < kFaultSignalCount; ++i)
        sigaction(kFaultSignals[i], &s_previous[i], nullptr);
}

// Sets the trap for the life of a call; a C++ exception passing through
// takes it down too.
class TrapScope
{
public:
    explicit TrapScope(Trap* trap) : m_outer(t_trap)
    {
        Install();
        t_trap = trap;
    }
    ~TrapScope()
    {
        t_trap = m_outer;
        Uninstall();
    }
    TrapScope(const TrapScope&) = delete;
    TrapScope& operator=(const TrapScope&) = delete;

private:
    Trap* m_outer;
};

} // namespace

ProcessorFault RunTrappingFaults(void (*routine)(void*), void* argument)
{
    Trap trap;
    trap.signal = 0;
    TrapScope scope(&trap);
    if (sigsetjmp(trap.jump, 0) == 0)
    {
        routine(argument);
        return ProcessorFault::None;
    }
    return trap.signal == SIGILL ? ProcessorFault::IllegalInstruction : ProcessorFault::Other;
}

CFaultTrapHandlers::CFaultTrapHandlers() : m_bInstalled(true)
{
    Install();
}

CFaultTrapHandlers::~CFaultTrapHandlers()
{
    if (m_bInstalled)
        Uninstall();
}

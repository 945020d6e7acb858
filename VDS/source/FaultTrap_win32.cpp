// The trap for processor faults: a vectored handler takes a fault of a thread
// that has the trap set and resumes that thread in a landing routine, which
// jumps back to where the trap was set.
#include "VDS/source/FaultTrap.h"

#include <windows.h>

namespace
{

struct Trap
{
    void* jump[5]; // for __builtin_setjmp
    volatile ProcessorFault fault;
    Trap* outer;
};

// The trap set on this thread, innermost first.
thread_local Trap* t_trap = nullptr;

ProcessorFault FaultOf(DWORD code)
{
    switch (code)
    {
    case EXCEPTION_ILLEGAL_INSTRUCTION: return ProcessorFault::IllegalInstruction;
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS: return ProcessorFault::Other;
    default: return ProcessorFault::None; // C++ exceptions, debugger notices ...
    }
}

[[noreturn]] void Land()
{
    __builtin_longjmp(t_trap->jump, 1);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    Trap* trap = t_trap;
    const ProcessorFault fault = FaultOf(info->ExceptionRecord->ExceptionCode);
    if (!trap || fault == ProcessorFault::None)
        return EXCEPTION_CONTINUE_SEARCH;
    trap->fault = fault;
    // Land runs as if called at the fault, below the stack the faulting code
    // used, with the floating-point exception flags cleared so that no
    // pending one is raised again.
    CONTEXT* context = info->ContextRecord;
#if defined(_WIN64)
    context->Rsp = ((context->Rsp - 64) & ~DWORD64(15)) - 8;
    context->Rip = DWORD64(&Land);
    context->MxCsr &= ~DWORD(0x3F);
    context->FltSave.StatusWord &= WORD(~0x80FF);
#else
    context->Esp = ((context->Esp - 64) & ~DWORD(15)) - 4;
    context->Eip = DWORD(&Land);
    context->FloatSave.StatusWord &= ~DWORD(0x80FF);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// One handler for the process, added while any thread has a trap set or
// keeps it (CFaultTrapHandlers); it passes on the faults of threads without a
// trap.
SRWLOCK s_installLock = SRWLOCK_INIT;
int s_installed = 0;
void* s_handler = nullptr;

bool Install()
{
    AcquireSRWLockExclusive(&s_installLock);
    if (s_installed == 0)
        s_handler = AddVectoredExceptionHandler(1, OnException);
    const bool installed = s_handler != nullptr;
    if (installed)
        s_installed++;
    ReleaseSRWLockExclusive(&s_installLock);
    return installed;
}

void Uninstall()
{
    AcquireSRWLockExclusive(&s_installLock);
    if (--s_installed == 0)
    {
        RemoveVectoredExceptionHandler(s_handler);
        s_handler = nullptr;
    }
    ReleaseSRWLockExclusive(&s_installLock);
}

// Sets the trap for the life of a call; a C++ exception passing through
// takes it down too.
class TrapScope
{
public:
    explicit TrapScope(Trap* trap) : m_trap(trap) { t_trap = trap; }
    ~TrapScope()
    {
        t_trap = m_trap->outer;
        Uninstall();
    }
    TrapScope(const TrapScope&) = delete;
    TrapScope& operator=(const TrapScope&) = delete;

private:
    Trap* m_trap;
};

} // namespace

ProcessorFault RunTrappingFaults(void (*routine)(void*), void* argument)
{
    Trap trap = {};
    trap.fault = ProcessorFault::None;
    trap.outer = t_trap;
    if (!Install())
        return ProcessorFault::Other; // not run: nothing would catch its faults
    TrapScope scope(&trap);
    if (__builtin_setjmp(trap.jump) == 0)
        routine(argument);
    return trap.fault;
}

CFaultTrapHandlers::CFaultTrapHandlers() : m_bInstalled(Install())
{
}

CFaultTrapHandlers::~CFaultTrapHandlers()
{
    if (m_bInstalled)
        Uninstall();
}

// A trap for processor faults: code that may run an instruction this
// processor or system does not have (the SSE probe, the IDCT benchmark) runs
// under it, and a fault abandons that code instead of ending the program.
// Platform code.
#pragma once

enum class ProcessorFault
{
    None,
    IllegalInstruction, // an instruction the processor or the system does not run
    Other,              // a bad memory access, a division by zero, a floating-point trap ...
};

// Calls the routine with its argument under the trap. A processor fault on
// this thread while it runs leaves the routine where it stands (whatever it
// holds is not undone: it must hold nothing that needs to be) and is
// answered here; a C++ exception goes on to the caller as usual. Faults of
// other threads are not caught.
ProcessorFault RunTrappingFaults(void (*routine)(void*), void* argument);

// Keeps the trap's handlers installed while it lives: a trap set many times
// over inside it (for each macroblock of a picture) then costs little more
// than saving the registers.
class CFaultTrapHandlers
{
public:
    CFaultTrapHandlers();
    ~CFaultTrapHandlers();
    CFaultTrapHandlers(const CFaultTrapHandlers&) = delete;
    CFaultTrapHandlers& operator=(const CFaultTrapHandlers&) = delete;

private:
    bool m_bInstalled;
};

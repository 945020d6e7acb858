// The trap of the SSE probe: SIGILL while the routine runs jumps back here.
#include "VDS/source/CpuFeatures.h"

#include <csetjmp>
#include <csignal>

namespace
{

sigjmp_buf s_probeReturn;

void OnIllegalInstruction(int)
{
    siglongjmp(s_probeReturn, 1);
}

} // namespace

bool RaisesIllegalInstruction(ProbeInstruction instruction)
{
    struct sigaction trap = {}, previous = {};
    trap.sa_handler = OnIllegalInstruction;
    sigemptyset(&trap.sa_mask);
    if (sigaction(SIGILL, &trap, &previous) != 0)
        return false;
    volatile bool illegal = false;
    if (sigsetjmp(s_probeReturn, 1) == 0)
        instruction();
    else
        illegal = true;
    sigaction(SIGILL, &previous, nullptr);
    return illegal;
}

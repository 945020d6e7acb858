// The trap of the SSE probe: a vectored handler that takes the illegal
// instruction exception of the routine's first instruction and resumes at
// the routine's return address (the routines have no prologue).
#include "VDS/source/CpuFeatures.h"

#include <windows.h>

namespace
{

ProbeInstruction s_probe = nullptr;
volatile bool s_illegal = false;

LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ILLEGAL_INSTRUCTION ||
        info->ExceptionRecord->ExceptionAddress != reinterpret_cast<void*>(s_probe))
        return EXCEPTION_CONTINUE_SEARCH;
    s_illegal = true;
    CONTEXT* context = info->ContextRecord;
#if defined(_WIN64)
    context->Rip = *reinterpret_cast<DWORD64*>(context->Rsp);
    context->Rsp += 8;
#else
    context->Eip = *reinterpret_cast<DWORD*>(context->Esp);
    context->Esp += 4;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

bool RaisesIllegalInstruction(ProbeInstruction instruction)
{
    void* handler = AddVectoredExceptionHandler(1, OnException);
    if (!handler)
        return false;
    s_probe = instruction;
    s_illegal = false;
    instruction();
    RemoveVectoredExceptionHandler(handler);
    s_probe = nullptr;
    return s_illegal;
}

#pragma once
// An instruction that no processor runs (UD2, the one the x86 family keeps
// undefined for this): the system stops it as an illegal instruction, as it
// stops an instruction of an extension the processor or system lacks.

#if defined(__i386__) || defined(__x86_64__)
#define KX_HAS_UNDEFINED_INSTRUCTION 1

namespace kxtest
{
inline void ExecuteUndefinedInstruction()
{
    asm volatile("ud2");
}
} // namespace kxtest
#endif

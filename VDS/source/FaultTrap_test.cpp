#include "VDS/source/FaultTrap.h"

#include "tests/support/IllegalInstruction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace
{

void Completes(void* ran)
{
    *static_cast<bool*>(ran) = true;
}

// A store far below any mapping, which the processor refuses.
volatile uintptr_t g_unmapped = 16;
void WritesUnmappedMemory(void*)
{
    *reinterpret_cast<volatile int*>(g_unmapped) = 1;
}

void Throws(void*)
{
    throw std::runtime_error("thrown");
}

#if defined(KX_HAS_UNDEFINED_INSTRUCTION)
void RunsAnIllegalInstruction(void* ran)
{
    kxtest::ExecuteUndefinedInstruction();
    *static_cast<bool*>(ran) = true;
}
#endif

// A fault abandons the routine and is answered; the trap is set again for
// every call, and a C++ exception passes through it to the caller.
TEST(FaultTrap, FaultsAreAnsweredAndExceptionsGoOn)
{
    bool ran = false;
    EXPECT_EQ(ProcessorFault::None, RunTrappingFaults(Completes, &ran));
    EXPECT_TRUE(ran);
#if defined(KX_HAS_UNDEFINED_INSTRUCTION)
    for (int i = 0; i < 2; ++i)
    {
        ran = false;
        EXPECT_EQ(ProcessorFault::IllegalInstruction, RunTrappingFaults(RunsAnIllegalInstruction, &ran)) << i;
        EXPECT_FALSE(ran) << "the routine goes no further than the fault";
    }
#endif
    EXPECT_EQ(ProcessorFault::Other, RunTrappingFaults(WritesUnmappedMemory, nullptr));
    EXPECT_THROW(RunTrappingFaults(Throws, nullptr), std::runtime_error);
    ran = false;
    EXPECT_EQ(ProcessorFault::None, RunTrappingFaults(Completes, &ran));
    EXPECT_TRUE(ran);
}

} // namespace

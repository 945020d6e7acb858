/*
 * Detects what the processor runs and keeps SIMD-aligned heap blocks. CpuFeaturesFromCpuid builds
 * the feature word from CPUID leaves 0, 1, 0x80000000 and 0x80000001 through whichever CPUID
 * function it is given. GetCpuFeatures feeds it the real instruction, stores the word in
 * g_dwCpuFeatures, and drops SSE and SSE2 when one probed SSE instruction faults as illegal.
 * InitCpuFlags turns that word into the byte flags. CAlignedBuffer reallocates a block with spare
 * bytes and keeps the offset of its first aligned byte.
 */
#include "VDS/source/CpuFeatures.h"
#include "VDS/source/FaultTrap.h"

#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

DWORD g_dwCpuFeatures = 0;
BYTE g_bMmx = 0;
BYTE g_bMmxExt = 0;
BYTE g_bSse2 = 0;

namespace
{

#if defined(__i386__)
// A 32-bit processor has CPUID when bit 21 of EFLAGS (ID) stays set once set.
bool HasCpuidInstruction()
{
    uint32_t flags;
    // EFLAGS is pushed twice so that the outer copy restores the original flags after the ID bit
    // has been tried.
    __asm__ volatile("pushfl\n\t"
                     "pushfl\n\t"
                     "orl $0x200000, (%%esp)\n\t"
                     "popfl\n\t"
                     "pushfl\n\t"
                     "popl %0\n\t"
                     "popfl"
                     : "=r"(flags)
                     :
                     : "cc");
    return (flags & 0x200000) != 0;
}
#endif

// Every x86-64 processor has CPUID. Leaf 0 is asked like any other, so that
// a highest basic leaf of 0 is answered rather than taken for no CPUID.
bool RealCpuid(uint32_t leaf, CpuidRegisters& regs)
{
#if defined(__i386__) || defined(__x86_64__)
#if defined(__i386__)
    if (!HasCpuidInstruction())
        return false;
#endif
    __cpuid(leaf, regs.eax, regs.ebx, regs.ecx, regs.edx);
    return true;
#else
    (void)leaf;
    (void)regs;
    return false;
#endif
}

} // namespace

DWORD CpuFeaturesFromCpuid(CpuidFunction cpuid)
{
    CpuidRegisters regs = {};
    if (!cpuid(0, regs))
        return 0;
    // Leaf 0 answering a highest basic leaf of 0 yields only kCpuHasCpuid (3), with no feature
    // bits.
    DWORD word = kCpuHasCpuid;
    if (regs.eax == 0)
        return word;
    cpuid(1, regs);
    if (regs.edx & (1u << 23))
        word |= kCpuMmx;
    // The SSE bit also sets kCpuMmxExt, since SSE carries the integer MMX extensions.
    if (regs.edx & (1u << 25))
        word |= kCpuMmxExt | kCpuSse;
    if (regs.edx & (1u << 26))
        word |= kCpuSse2;
    cpuid(0x80000000u, regs);
    // A highest extended leaf below 0x80000001 means there is no extended feature leaf to read.
    if (regs.eax < 0x80000001u)
        return word;
    cpuid(0x80000001u, regs);
    if (regs.edx & (1u << 31))
        word |= kCpu3dNow;
    if (regs.edx & (1u << 30))
        word |= kCpu3dNowExt;
    if (regs.edx & (1u << 22))
        word |= kCpuMmxExt;
    return word;
}

#if defined(__i386__) || defined(__x86_64__)
// In assembly, so that the one instruction is there as written.
asm(".text\n"
    ".globl ExecuteSseInstruction\n"
    "ExecuteSseInstruction:\n"
    "\tandps %xmm0, %xmm0\n"
    "\tret\n");
#else
extern "C" void ExecuteSseInstruction()
{
}
#endif

bool RaisesIllegalInstruction(ProbeInstruction instruction)
{
    // The probe routine travels as a pointer to the local copy, and the lambda calls it back.
    return RunTrappingFaults([](void* probe) { (*static_cast<ProbeInstruction*>(probe))(); }, &instruction) ==
           ProcessorFault::IllegalInstruction;
}

DWORD ProbeSseSupport(ProbeInstruction instruction)
{
    if (RaisesIllegalInstruction(instruction))
        g_dwCpuFeatures &= ~DWORD(kCpuSse | kCpuSse2);
    return g_dwCpuFeatures;
}

DWORD GetCpuFeatures()
{
    g_dwCpuFeatures = CpuFeaturesFromCpuid(RealCpuid);
    // The fault probe runs only when CPUID claims SSE or SSE2.
    if (g_dwCpuFeatures & (kCpuSse | kCpuSse2))
        return ProbeSseSupport();
    return g_dwCpuFeatures;
}

void InitCpuFlags()
{
    DWORD word = GetCpuFeatures();
    g_bMmx = (word & kCpuMmx) ? 1 : 0;
    g_bMmxExt = (word & kCpuMmxExt) ? 1 : 0;
    g_bSse2 = (word & kCpuSse2) ? 1 : 0;
}

CAlignedBuffer::CAlignedBuffer(WORD alignment, const DWORD& size)
    : m_nAlignment(alignment ? alignment : 1), m_nCapacity(0), m_pStorage(nullptr), m_nOffset(0)
{
    if (size != 0)
        Resize(size);
}

CAlignedBuffer::~CAlignedBuffer()
{
    Free();
}

void CAlignedBuffer::Free()
{
    std::free(m_pStorage);
    m_pStorage = nullptr;
    m_nCapacity = 0;
    m_nOffset = 0;
}

BYTE* CAlignedBuffer::Resize(const DWORD& size)
{
    if (size == 0)
    {
        Free();
        return nullptr;
    }
    if (size > m_nCapacity)
    {
        // The extra alignment bytes leave room for an aligned start. Summing in 64 bits keeps a
        // large size from wrapping.
        const uint64_t bytes = uint64_t(m_nAlignment) + size;
        BYTE* grown = bytes > SIZE_MAX ? nullptr : static_cast<BYTE*>(std::realloc(m_pStorage, size_t(bytes)));
        if (!grown)
        {
            // The owner reads an empty buffer as not allocated: nothing of the
            // old block is kept.
            Free();
            return nullptr;
        }
        m_pStorage = grown;
        uintptr_t address = reinterpret_cast<uintptr_t>(m_pStorage);
        // realloc may move the block, so the offset is recomputed. For example, address 0x1004
        // with alignment 16 gives (16 - 4) % 16 = 12.
        m_nOffset = DWORD((m_nAlignment - address % m_nAlignment) % m_nAlignment);
        m_nCapacity = size;
    }
    BYTE* data = m_pStorage + m_nOffset;
    // The whole capacity is cleared, not just size, even when an earlier call made it larger.
    std::memset(data, 0, m_nCapacity);
    return data;
}

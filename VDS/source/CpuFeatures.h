// What the processor can run, and a heap block aligned for SIMD loads.
#pragma once

#include "framework/core/AfxTypes.h"

#include <cstdint>

// Values of the processor feature word.
enum : DWORD
{
    kCpuHasCpuid = 3, // both low bits, always together
    kCpuMmx = 4,
    kCpuMmxExt = 8, // the integer part of SSE, or AMD's MMX extensions
    kCpuSse = 16,
    kCpuSse2 = 32,
    kCpu3dNow = 64,
    kCpu3dNowExt = 128,
};

// The four registers one CPUID leaf answers.
struct CpuidRegisters
{
    uint32_t eax, ebx, ecx, edx;
};

// Runs CPUID for a leaf; false when the processor has no CPUID instruction.
typedef bool (*CpuidFunction)(uint32_t leaf, CpuidRegisters& regs);

// The feature word as the given CPUID answers it (the real one at run time,
// a stand-in in tests).
DWORD CpuFeaturesFromCpuid(CpuidFunction cpuid);

// Detects the features afresh, stores the word in g_dwCpuFeatures and
// answers it; SSE and SSE2 only when the system runs SSE instructions.
DWORD GetCpuFeatures();

// A routine of one instruction, called to see whether the system runs it.
typedef void (*ProbeInstruction)();

// One SSE instruction: ANDPS of a register with itself.
extern "C" void ExecuteSseInstruction();

// Calls the routine under the trap for processor faults; true when the
// system stopped it as an illegal instruction.
bool RaisesIllegalInstruction(ProbeInstruction instruction);

// The SSE probe of GetCpuFeatures: when the instruction is illegal here,
// SSE and SSE2 are taken out of g_dwCpuFeatures (the MMX extensions stay).
// Answers g_dwCpuFeatures.
DWORD ProbeSseSupport(ProbeInstruction instruction = ExecuteSseInstruction);

// Sets g_bMmx, g_bMmxExt and g_bSse2 from the processor; the start-up of the
// IDCT registry runs it before the registry is filled.
void InitCpuFlags();

extern DWORD g_dwCpuFeatures;
extern BYTE g_bMmx;
extern BYTE g_bMmxExt;
// The picture scaler and the colour conversion choose their SSE2 loops by it.
extern BYTE g_bSse2;

// A heap block whose usable start is a multiple of a power-of-two alignment.
// It only grows; every Resize clears the whole capacity.
class CAlignedBuffer
{
public:
    explicit CAlignedBuffer(WORD alignment, const DWORD& size = 0);
    ~CAlignedBuffer();
    CAlignedBuffer(const CAlignedBuffer&) = delete;
    CAlignedBuffer& operator=(const CAlignedBuffer&) = delete;

    // At least size usable bytes, all cleared; answers the aligned address, or
    // null for size 0 and when memory cannot be had (the buffer is then
    // empty: the old storage is released too).
    BYTE* Resize(const DWORD& size);

    BYTE* GetData() const { return m_pStorage ? m_pStorage + m_nOffset : nullptr; }
    DWORD GetCapacity() const { return m_nCapacity; }
    WORD GetAlignment() const { return m_nAlignment; }

private:
    void Free();

    WORD m_nAlignment;
    DWORD m_nCapacity;
    BYTE* m_pStorage;
    DWORD m_nOffset;
};

// Bilinear scaling of 4:2:0 pictures to a target size, optionally keeping the
// picture's aspect inside black borders: the preview fitted to its window and
// the thumbnails of the block strip.
#pragma once

#include "VDS/source/VideoPicture.h"

#include <cstdint>
#include <memory>

// Aspects are heights over widths.
struct ScaleGeometry
{
    int32_t width = 0;
    int32_t height = 0;
    DWORD reserved = 0;
    DWORD keepAspect = 0;
    double pictureAspect = 0.0;
    double targetAspect = 1.0;
};

// The inner loops of ScalePlane. Each source row is interpolated across
// once into 16-bit samples, then each output row blends the two rows it lies
// between; weights are in 1/16,384. Every set gives the same bytes.
struct ScaleKernels
{
    // out[i] = (row[left[i]] x weights[2i] + row[left[i] + 1] x weights[2i + 1] + 8,192) >> 14
    void (*horizontal)(const BYTE* row, const uint32_t* left, const int16_t* weights, DWORD count, uint16_t* out);
    // out[i] = (upper[i] x (16,384 - lowerWeight) + lower[i] x lowerWeight + 8,192) >> 14
    void (*vertical)(const uint16_t* upper, const uint16_t* lower, int32_t lowerWeight, DWORD count, BYTE* out);
};

extern const ScaleKernels g_portableScaleKernels;
extern const ScaleKernels g_sse2ScaleKernels;

// The fastest set the processor runs, chosen once from the start-up flags.
const ScaleKernels& InstalledScaleKernels();

// The rows and columns of a target that the scaled picture leaves uncovered:
// black luma, neutral chroma.
class CBorderFill
{
public:
    CBorderFill(int32_t top, int32_t left, int32_t right, int32_t bottom);

    // 4:2:0 pictures only; borders beyond the picture are cut to it.
    void Apply(CVideoPicture& picture) const;

private:
    bool m_bValid;
    int32_t m_nTop;
    int32_t m_nLeft;
    int32_t m_nRight;
    int32_t m_nBottom;
};

class CPictureScaler
{
public:
    CPictureScaler();

    // False (and not set up) for a target below 4 x 4.
    bool SetGeometry(const ScaleGeometry& geometry);
    // Both pictures 4:2:0, the target of the geometry's size and the source
    // at least 2 x 2; otherwise false with nothing written.
    bool Scale(const CVideoPicture& source, CVideoPicture& target,
               const ScaleKernels& kernels = InstalledScaleKernels()) const;

    bool IsSetUp() const { return m_bSetUp; }
    int32_t GetScaledWidth() const { return m_nScaledWidth; }
    int32_t GetScaledHeight() const { return m_nScaledHeight; }
    int32_t GetXOffset() const { return m_nXOffset; }
    int32_t GetYOffset() const { return m_nYOffset; }
    int32_t GetTopBorder() const { return m_nBorders[0]; }
    int32_t GetLeftBorder() const { return m_nBorders[1]; }
    int32_t GetRightBorder() const { return m_nBorders[2]; }
    int32_t GetBottomBorder() const { return m_nBorders[3]; }

    // The three planes of a 4:2:0 picture of sw x sh at source into the
    // 4:2:0 picture of tw x th at target, scaled to ow x oh at (x, y); the
    // chroma planes with every size, stride and offset halved.
    static void ScalePlanes(const BYTE* source, BYTE* target, DWORD sw, DWORD sh, DWORD tw, DWORD th, DWORD x, DWORD y,
                            DWORD ow, DWORD oh, const ScaleKernels& kernels = InstalledScaleKernels());
    // One 8-bit plane of sw x sh samples to ow x oh (both at least 2; a
    // source of 1 repeats its only sample), through the given inner loops.
    static void ScalePlane(const BYTE* source, BYTE* target, DWORD sw, DWORD sh, DWORD ow, DWORD oh, DWORD sourceStride,
                           DWORD targetStride, const ScaleKernels& kernels = InstalledScaleKernels());

private:
    bool m_bSetUp;
    int32_t m_nScaledWidth;
    int32_t m_nScaledHeight;
    int32_t m_nXOffset;
    int32_t m_nYOffset;
    int32_t m_nBorders[4]; // top, left, right, bottom
    std::unique_ptr<CBorderFill> m_pBorderFill;
    ScaleGeometry m_geometry;
};

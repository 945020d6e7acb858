// MPEG video elementary streams written bit by bit: start codes, the
// sequence header and extension, picture headers and picture coding
// extensions, for tests of the decoding core and the video decoder.
#pragma once

#include "VDS/source/MpegVideoCore.h"
#include "framework/core/AfxTypes.h"

#include <cstdint>
#include <vector>

namespace kxtest
{

class BitWriter
{
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; i--)
        {
            if (m_nBit == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= BYTE(0x80 >> m_nBit);
            m_nBit = (m_nBit + 1) & 7;
        }
    }
    void Code(const char* bits)
    {
        for (; *bits; bits++)
            Put(*bits == '1', 1);
    }
    void StartCode(BYTE code)
    {
        m_nBit = 0;
        for (BYTE b : {BYTE(0), BYTE(0), BYTE(1), code})
            bytes.push_back(b);
    }

    std::vector<BYTE> bytes;

private:
    int m_nBit = 0;
};

inline void SequenceHeader(BitWriter& w, int width, int height)
{
    w.StartCode(0xB3);
    w.Put(width & 0xFFF, 12);
    w.Put(height & 0xFFF, 12);
    w.Put(2, 4); // 4:3
    w.Put(3, 4); // 25 fps
    w.Put(20000, 18);
    w.Put(1, 1);
    w.Put(112, 10);
    w.Put(0, 1);
    w.Put(0, 1); // default matrices
    w.Put(0, 1);
}

inline void SequenceExtension(BitWriter& w, bool progressive, int chroma, int width, int height)
{
    w.StartCode(0xB5);
    w.Put(1, 4);
    w.Put(0x48, 8); // main profile, main level
    w.Put(progressive, 1);
    w.Put(chroma, 2);
    w.Put(width >> 12, 2);
    w.Put(height >> 12, 2);
    w.Put(0, 12);
    w.Put(1, 1);
    w.Put(0, 8);
    w.Put(0, 1);
    w.Put(0, 2);
    w.Put(0, 5);
}

inline void PictureHeader(BitWriter& w, int type = MPEG_PICTURE_I, int temporalReference = 0)
{
    w.StartCode(0x00);
    w.Put(uint32_t(temporalReference), 10);
    w.Put(type, 3);
    w.Put(0xFFFF, 16);
    if (type == MPEG_PICTURE_P || type == MPEG_PICTURE_B)
        w.Put(7, 4); // full_pel_forward_vector 0, forward_f_code 7
    if (type == MPEG_PICTURE_B)
        w.Put(7, 4); // full_pel_backward_vector 0, backward_f_code 7
    w.Put(0, 1);
}

// A frame picture (or a field of the structure given); progressive unless interlaced, with forward f_code 1 for
// the motion of interlaced P pictures (and backward f_code 1 when asked).
inline void PictureCodingExtension(BitWriter& w, bool interlaced = false, bool topFieldFirst = false,
                                   bool backward = false, int structure = MPEG_FRAME_PICTURE)
{
    w.StartCode(0xB5);
    w.Put(8, 4);
    w.Put(interlaced ? (backward ? 0x1111 : 0x11FF) : 0xFFFF, 16); // f_codes
    w.Put(0, 2);                                                   // intra_dc_precision
    w.Put(uint32_t(structure), 2);                                 // picture_structure
    w.Put(topFieldFirst, 1);
    w.Put(!interlaced, 1); // frame_pred_frame_dct
    w.Put(0, 5);           // concealment vectors to repeat_first_field
    w.Put(!interlaced, 1); // chroma_420_type
    w.Put(!interlaced, 1); // progressive_frame
    w.Put(0, 1);           // composite_display_flag
}

} // namespace kxtest

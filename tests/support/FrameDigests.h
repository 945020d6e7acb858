#pragma once
// Pictures of the video decoder told apart by their frame: a picture made by
// any field assembly has the bottom rows of the frame its decode step showed,
// so the digest of its bottom field names that frame. A decode of a whole
// cell gives each frame its place in display order, against which the
// pictures of seeks and restarts are found.
//
//   std::map<uint64_t, int> frames = kxtest::WholeCellFrames(stream);
//   int frame = kxtest::FrameOf(frames, picture); // -1: no frame of the cell

#include "VDS/source/MpegVideoDecoder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kxtest
{

// FNV-1a over the odd rows of a luma plane whose rows follow each other.
inline uint64_t BottomFieldDigest(const BYTE* luma, size_t width, size_t height)
{
    uint64_t digest = 14695981039346656037ull;
    for (size_t r = 1; r < height; r += 2)
        for (size_t c = 0; c < width; c++)
            digest = (digest ^ luma[r * width + c]) * 1099511628211ull;
    return digest;
}

inline uint64_t BottomFieldDigest(CVideoPicture* picture)
{
    PicturePlanes planes;
    picture->GetPlanes(&planes);
    return BottomFieldDigest(planes.pY, planes.width, planes.height);
}

// The frames a decode of the whole cell shows (with the installed transform
// and no sub-pictures), by digest, numbered in display order; a picture that
// repeats a field counts once. Empty when the cell does not open or two of
// its frames are alike.
inline std::map<uint64_t, int> WholeCellFrames(CByteStream& stream)
{
    std::map<uint64_t, int> frames;
    CMpegVideoDecoder decoder;
    MpegVideoInitAttributes attributes;
    attributes.pStream = &stream;
    if (!decoder.Init(attributes) || !decoder.Start(false, false, 0))
        return frames;
    CVideoPicture* picture = nullptr;
    uint64_t last = 0;
    bool alike = false;
    while (decoder.GetNextPicture(&picture))
    {
        const uint64_t digest = BottomFieldDigest(picture);
        picture->Release();
        if (!frames.empty() && digest == last)
            continue;
        alike |= !frames.emplace(digest, int(frames.size())).second;
        last = digest;
    }
    decoder.Stop();
    if (alike)
        frames.clear();
    return frames;
}

inline int FrameOf(const std::map<uint64_t, int>& frames, uint64_t digest)
{
    auto it = frames.find(digest);
    return it == frames.end() ? -1 : it->second;
}

// Where runs of pictures (by frame, -1 for none of the cell) leave a frame
// out: each run goes on frame by frame (the same frame again, or the next),
// and starts no later than the frame after the last of the run before (one
// already shown may come again). Each run begins where the decoder was
// started, whose first pictures predict from approximate references up to
// the next I picture: those at the start of a run that match no frame count
// as the frames after the last one. Empty when nothing is left out.
inline std::string FindGap(const std::vector<std::vector<int>>& runs)
{
    int last = -1;
    bool known = false; // whether last is a frame (not before the first one met)
    for (size_t r = 0; r < runs.size(); r++)
    {
        size_t approximate = 0;
        while (approximate < runs[r].size() && runs[r][approximate] < 0)
            approximate++;
        for (size_t i = 0; i < runs[r].size(); i++)
        {
            const int frame = runs[r][i];
            const std::string where = "run " + std::to_string(r) + " picture " + std::to_string(i);
            if (i < approximate)
            {
                last++;
                continue;
            }
            if (frame < 0)
                return where + ": no frame of the cell";
            const bool goesOn = !known || (i == approximate ? frame <= last + 1 : frame == last || frame == last + 1);
            if (!goesOn)
                return where + ": frame " + std::to_string(frame) + " after frame " + std::to_string(last);
            last = frame;
            known = true;
        }
    }
    return "";
}

} // namespace kxtest

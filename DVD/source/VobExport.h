// The export of VOB content into new VOB files: the numbering of a domain's
// cells, the runs of plain and interleaved blocks, each ILVU piece VOBU by
// VOBU with its NAV packs prepared for the new disc, the still pictures made
// from a source VOBU's first reference picture, and the address tables
// (C_ADT, VOBU_ADMAP) that describe what was written.
#pragma once

#include "DVD/source/AngleBlock.h"
#include "DVD/source/CellAddress.h"
#include "framework/core/AfxTypes.h"

#include <cstdint>
#include <vector>

class CDiskVobFile;
class CDvdLog;
class CDvdProgress;
class CStillSource;
class CVobCell;

// A VOB group holds at most this many cells: the cell id is one byte.
const uint32_t MAX_CELLS_PER_VOB = 255;

// The packs of a still picture: a copy of the source NAV sector, then the
// video packs up to the end of the first reference picture, its temporal
// reference 0, its GOP closed, its PTS dwPts, every pack's SCR 0 (the VOB
// writer clocks them on from the NAV pack), and a sequence end code behind
// the picture. False when a source sector cannot be read or the NAV pack's
// reference address does not lie inside its VOBU.
bool WriteStillPicture(const CStillSource& still, DWORD dwPts, std::vector<BYTE>& out);

// Whether the angles of a block change seamlessly: the first NAV pack of one
// of its ILVUs carries the seamless angle table. The cell entries and the
// units' navigation follow it alike for every angle.
bool HasSeamlessAngles(const CAngleBlock& block);

// One run: a block that is not interleaved, or consecutive interleaved
// blocks, whose pieces are written in source order.
bool WriteBlockRun(CDvdLog& log, const CAngleBlockArray& run, AudioStreamMask keptAudio, DWORD dwKeptSubpictures,
                   CDiskVobFile& writer, CCellAddressList& cells, CVobuAddressList& vobus, CDvdProgress* pProgress);

// Writes the domain (CAngleBlockList::WriteVobs) with the streams to keep
// given.
bool WriteVobsKeeping(CAngleBlockList& domain, AudioStreamMask keptAudio, DWORD dwKeptSubpictures, CDvdLog& log,
                      CDiskVobFile& writer, CCellAddressList& cells, CVobuAddressList& vobus, CDvdProgress* pProgress);

/*
 * Builds the sizes and texts shown for nodes of the disc tree and its info panels, with no shared
 * state. It picks a node's byte size by its kind and writes the tip for a disc over the target
 * size. It also forms the delete-menus label from a two-byte language code and turns a video
 * attribute block into label and value rows.
 */
#include "DvdGui/core/DomainRows.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/DVDTypes.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DvdGui/core/GuiText.h"
#include "Shared/source/DvdFormat.h"

#include <cstring>

uint64_t GetTreeNodeSize(CDvdObject* pNode)
{
    switch (pNode->GetKind())
    {
    case DVDNODE_DVD: return static_cast<CDvd*>(pNode)->GetOutputSize();
    case DVDNODE_VMG: return static_cast<CVmg*>(pNode)->GetMenuVobSize();
    case DVDNODE_VTS:
    {
        CVts* pVts = static_cast<CVts*>(pNode);
        // A title set counts its IFO size twice, plus its menu and title VOBs.
        return 2 * pVts->GetIfoSize() + pVts->GetMenuVobSize() + pVts->GetTitleVobSize();
    }
    case DVDNODE_LANGUAGE_UNIT:
    {
        // A language unit's size is the sum of the output sizes of the blocks it uses.
        CBlockIndex blocks;
        static_cast<CLanguageUnit*>(pNode)->GetUsedBlocks(blocks);
        uint64_t nSize = 0;
        for (int32_t i = 0; i < blocks.GetSize(); ++i)
            nSize += blocks[i]->GetOutputSize();
        return nSize;
    }
    default: return 0;
    }
}

CString GetOverTargetTip(uint64_t nSize, int nTargetMb)
{
    // "SZ" as stored: a negative target (a hand-edited value) is exceeded by
    // any disc, by its size and the target's amount below zero.
    const int64_t nTarget = int64_t(nTargetMb) * 1048576;
    // A size equal to the target is still within it, so no tip is shown.
    if (nTarget >= 0 && nSize <= uint64_t(nTarget))
        return CString();
    return FormatString("Disk is %s larger than specified target size.",
                        static_cast<LPCSTR>(FormatMegabytes(nSize - uint64_t(nTarget))));
}

CString GetDeleteMenusText(WORD wLanguage)
{
    BYTE code[2];
    // memcpy reads the WORD's bytes in memory order, so two characters copied into it come back
    // first and second.
    memcpy(code, &wLanguage, 2);
    return FormatString("&Delete %s menus", GetLanguageCodeText(code[0], code[1]));
}

std::vector<CVideoInfoRow> GetVideoInfoRows(const CVideoAttributes& video)
{
    std::vector<CVideoInfoRow> rows;
    // Standard 1 reads PAL, and any other value, including 2 and 3, reads NTSC.
    rows.push_back({" Format ", FormatString(" %s (%dx%d)", video.GetStandard() == 1 ? "PAL" : "NTSC", video.GetWidth(),
                                             video.GetHeight())});
    const bool bWide = video.GetAspectRatio() == 3;
    if (bWide)
        rows.push_back({" Display ", " Wide (16:9)"});
    else
        rows.push_back(
            {" Display ", FormatString(" Normal (4:3)%s", (video.bytes[1] & 0x02) != 0 ? ", letterboxed" : "")});
    if (bWide)
    {
        CString strConversion;
        // A clear bit 0 of byte 0 lists letterbox and a clear bit 1 lists pan/scan. With both bits
        // set, the row says none.
        if ((video.bytes[0] & 0x01) == 0)
            strConversion += " letterbox";
        if ((video.bytes[0] & 0x02) == 0)
        {
            if (!strConversion.IsEmpty())
                strConversion += ", ";
            strConversion += " pan/scan";
        }
        if (strConversion.IsEmpty())
            strConversion = " none";
        rows.push_back({" Conversion to 4:3 ", strConversion});
    }
    return rows;
}

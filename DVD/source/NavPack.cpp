/*
 * Reads and rewrites the navigation pack of a DVD program-stream sector, and inspects the other
 * packs around it. PciPacket and DsiPacket copy the PCI and DSI blocks out of a sector and give
 * typed big-endian accessors at fixed offsets, with button fields reached through the CButtonInfo
 * byte view. Edits land only in these copies until WriteToSector puts them back. Free functions
 * remap the relative sector distances in both blocks through a CSectorMap, clear entries for
 * dropped streams or out-of-range targets, and find the farthest forward reference. The last group
 * checks pack headers, builds padding packs, classifies a sector's first PES packet by stream, and
 * counts display fields in gathered video payload.
 */
#include "DVD/source/NavPack.h"

#include "DVD/source/IfoView.h"
#include "DVD/source/SectorMap.h"

#include <algorithm>
#include <cstring>

namespace
{

// PCI offsets.
const size_t PCI_NV_PCK_LBN = 0;
const size_t PCI_VOBU_CAT = 4;
const size_t PCI_VOBU_UOP_CTL = 8;
const size_t PCI_VOBU_S_PTM = 12;
const size_t PCI_VOBU_E_PTM = 16;
const size_t PCI_VOBU_SE_E_PTM = 20;
const size_t PCI_C_ELTM = 24;
const size_t PCI_NSML_AGLI = 60;
const size_t PCI_HLI = 96;
// ClearHli zeroes this many bytes starting at PCI_HLI.
const size_t HLI_SIZE = 694;
// The highlight fields below are offsets relative to the start of the HLI block.
const size_t HLI_SS = PCI_HLI + 0;
const size_t HLI_S_PTM = PCI_HLI + 2;
const size_t HLI_E_PTM = PCI_HLI + 6;
const size_t HLI_BTN_SL_E_PTM = PCI_HLI + 10;
const size_t HLI_BTN_MD = PCI_HLI + 14;
const size_t HLI_BTN_OFN = PCI_HLI + 16;
const size_t HLI_BTN_NS = PCI_HLI + 17;
const size_t HLI_NSL_BTN_NS = PCI_HLI + 18;
const size_t HLI_FOSL_BTNN = PCI_HLI + 20;
const size_t HLI_FOAC_BTNN = PCI_HLI + 21;
const size_t HLI_BTN_COLIT = PCI_HLI + 22;
// Three colour tables of this size sit back to back; GetColorTable picks one with n % 3.
const size_t BTN_COLIT_SIZE = 8;
const size_t HLI_BTN_IT = PCI_HLI + 46;

// DSI offsets.
const size_t DSI_NV_PCK_SCR = 0;
const size_t DSI_NV_PCK_LBN = 4;
const size_t DSI_VOBU_EA = 8;
const size_t DSI_VOBU_1STREF_EA = 12;
const size_t DSI_VOBU_VOB_IDN = 24;
const size_t DSI_VOBU_C_IDN = 27;
const size_t DSI_C_ELTM = 28;
const size_t DSI_SML_PBI = 32;
const size_t SML_CAT = DSI_SML_PBI + 0;
const size_t SML_ILVU_EA = DSI_SML_PBI + 2;
const size_t SML_NXT_ILVU_SA = DSI_SML_PBI + 6;
const size_t SML_NXT_ILVU_SZ = DSI_SML_PBI + 10;
const size_t SML_VOB_V_S_PTM = DSI_SML_PBI + 12;
const size_t SML_VOB_V_E_PTM = DSI_SML_PBI + 16;
const size_t SML_AUDIO = DSI_SML_PBI + 20;
const size_t SML_AUDIO_SIZE = 16;
// Each seamless angle entry is 6 bytes: a 4-byte sign-magnitude address, then a 2-byte size.
const size_t DSI_SML_AGLI = 180;
const size_t SML_AGLI_ENTRY = 6;
// Search words are 4 bytes each, indexed from this base.
const size_t DSI_VOBU_SRI = 234;
const size_t DSI_SYNCI_AUDIO = 402;
// Subpicture sync starts 16 bytes after audio sync, which leaves room for eight 2-byte audio
// entries.
const size_t DSI_SYNCI_SUBPICTURE = 402 + 16;

// IsIlvu tests only this bit of the seamless category byte.
const BYTE SML_CAT_ILVU = 0x40;

// The top bit marks a backward (negative) distance in sign-magnitude fields; the other bits hold
// its size.
const DWORD BACKWARD32 = 0x80000000;
const WORD BACKWARD16 = 0x8000;
// Besides 0, these are the raw values that the sync Is*Empty checks treat as no entry.
const WORD AUDIO_SYNC_NONE = 0x3FFF;
const DWORD SUBPICTURE_SYNC_NONE = 0x3FFFFFFF;

// For example, 0x80000005 reads as -5 and 0x00000005 as 5. 0x80000000 reads as 0.
int32_t FromSignMagnitude(DWORD v)
{
    return (v & BACKWARD32) ? -(int32_t)(v & ~BACKWARD32) : (int32_t)v;
}

// For example, -5 becomes 0x80000005. The sign is flipped in 64 bits, so negating INT32_MIN stays
// defined.
DWORD ToSignMagnitude(int32_t v)
{
    return v < 0 ? (BACKWARD32 | (DWORD)(-(int64_t)v)) : (DWORD)v;
}

// Indexed accessors answer an empty entry and ignore a store outside their
// table, so no index can reach past the packet.
bool InTable(int i, int count)
{
    return i >= 0 && i < count;
}

// A word counts as empty when all its offset bits are set, whatever its flag bits hold.
bool IsSriEmpty(DWORD word)
{
    return (word & SRI_OFFSET_MASK) == SRI_OFFSET_MASK;
}

} // namespace

// ---- CButtonInfo ---------------------------------------------------------------

BYTE CButtonInfo::GetColor() const
{
    // The colour number is held in the top two bits of byte 0.
    return m_p[0] >> 6;
}

void CButtonInfo::SetColor(BYTE n)
{
    // The low six bits are kept and n is masked to two bits, so for example 5 stores 1.
    m_p[0] = (BYTE)((m_p[0] & 0x3F) | ((n & 0x03) << 6));
}

// X and Y share one layout: a 2-bit field, the 10-bit start, 2 zero bits, the
// 10-bit end.
static WORD GetStart10(const BYTE* p)
{
    // The low six bits of byte 0 give bits 9..4 and the high nibble of byte 1 gives bits 3..0. For
    // example, bytes 0x12 0x34 read as 0x123.
    return (WORD)(((p[0] & 0x3F) << 4) | (p[1] >> 4));
}

static void SetStart10(BYTE* p, WORD v)
{
    // Only the start's bits change: the top two bits of byte 0 and the low nibble of byte 1 are
    // kept.
    p[0] = (BYTE)((p[0] & 0xC0) | ((v >> 4) & 0x3F));
    p[1] = (BYTE)((p[1] & 0x0F) | ((v & 0x0F) << 4));
}

static WORD GetEnd10(const BYTE* p)
{
    // For example, bytes 0x36 0x56 give (0x36 & 3) << 8 | 0x56 = 0x256.
    return (WORD)(((p[1] & 0x03) << 8) | p[2]);
}

static void SetEnd10(BYTE* p, WORD v)
{
    p[1] = (BYTE)((p[1] & 0xFC) | ((v >> 8) & 0x03));
    p[2] = (BYTE)v;
}

WORD CButtonInfo::GetXStart() const
{
    return GetStart10(m_p);
}
void CButtonInfo::SetXStart(WORD x)
{
    SetStart10(m_p, x);
}
WORD CButtonInfo::GetXEnd() const
{
    return GetEnd10(m_p);
}
void CButtonInfo::SetXEnd(WORD x)
{
    SetEnd10(m_p, x);
}
WORD CButtonInfo::GetYStart() const
{
    // The Y layout starts at byte 3, so its leading 2-bit field is the top of byte 3, which the
    // auto-action accessors use.
    return GetStart10(m_p + 3);
}
void CButtonInfo::SetYStart(WORD y)
{
    SetStart10(m_p + 3, y);
}
WORD CButtonInfo::GetYEnd() const
{
    return GetEnd10(m_p + 3);
}
void CButtonInfo::SetYEnd(WORD y)
{
    SetEnd10(m_p + 3, y);
}

bool CButtonInfo::GetAutoAction() const
{
    // Either of the two top bits counts as set. SetAutoAction writes only 0x40 or 0, so a stored
    // 0x80 reads true until it is next set.
    return (m_p[3] & 0xC0) != 0;
}

void CButtonInfo::SetAutoAction(bool bAuto)
{
    m_p[3] = (BYTE)((m_p[3] & 0x3F) | (bAuto ? 0x40 : 0));
}

BYTE CButtonInfo::GetNeighbour(int nDirection) const
{
    // The four neighbour bytes are 6..9. The direction is masked to 0..3, so any int picks one of
    // them, and the low six bits are the button number.
    return m_p[6 + (nDirection & 3)] & 0x3F;
}

void CButtonInfo::SetNeighbour(int nDirection, BYTE nButton)
{
    BYTE& b = m_p[6 + (nDirection & 3)];
    b = (BYTE)((b & 0xC0) | (nButton & 0x3F));
}

const BYTE* CButtonInfo::GetCommand() const
{
    // The command is 8 bytes at offset 10. SetCommand copies exactly 8 bytes, so pCommand must
    // hold that many.
    return m_p + 10;
}

void CButtonInfo::SetCommand(const BYTE* pCommand)
{
    memcpy(m_p + 10, pCommand, 8);
}

// ---- PciPacket -----------------------------------------------------------------

DWORD ReadBigEndian32(const BYTE* p)
{
    return GetBE32(p);
}

WORD ReadBigEndian16(const BYTE* p)
{
    return GetBE16(p);
}

PciPacket::PciPacket()
{
    // Zeroing gives a packet that was never read from a sector an all-zero content, so its tables
    // read as empty and its group count as 0.
    memset(bytes, 0, sizeof(bytes));
}

void PciPacket::ReadFromSector(const BYTE* pSector)
{
    // The sector must reach at least NAV_PCI_OFFSET + PCI_SIZE bytes. Later edits change only this
    // copy.
    memcpy(bytes, pSector + NAV_PCI_OFFSET, PCI_SIZE);
}

void PciPacket::WriteToSector(BYTE* pSector) const
{
    memcpy(pSector + NAV_PCI_OFFSET, bytes, PCI_SIZE);
}

PciGeneralInfo PciPacket::GetGeneralInfo() const
{
    PciGeneralInfo gi;
    // The general information is the leading PCI_GI_SIZE bytes of the packet.
    memcpy(gi.bytes, bytes, PCI_GI_SIZE);
    return gi;
}

void PciPacket::SetGeneralInfo(const PciGeneralInfo& gi)
{
    memcpy(bytes, gi.bytes, PCI_GI_SIZE);
}

DWORD PciPacket::GetNvPckLbn() const
{
    return ReadBigEndian32(bytes + PCI_NV_PCK_LBN);
}
void PciPacket::SetNvPckLbn(DWORD n)
{
    PutBE32(bytes + PCI_NV_PCK_LBN, n);
}
WORD PciPacket::GetVobuCat() const
{
    return ReadBigEndian16(bytes + PCI_VOBU_CAT);
}
DWORD PciPacket::GetVobuUopCtl() const
{
    return ReadBigEndian32(bytes + PCI_VOBU_UOP_CTL);
}
void PciPacket::SetVobuUopCtl(DWORD mask)
{
    PutBE32(bytes + PCI_VOBU_UOP_CTL, mask);
}
DWORD PciPacket::GetVobuSPtm() const
{
    return ReadBigEndian32(bytes + PCI_VOBU_S_PTM);
}
void PciPacket::SetVobuSPtm(DWORD pts)
{
    PutBE32(bytes + PCI_VOBU_S_PTM, pts);
}
DWORD PciPacket::GetVobuEPtm() const
{
    return ReadBigEndian32(bytes + PCI_VOBU_E_PTM);
}
void PciPacket::SetVobuEPtm(DWORD pts)
{
    PutBE32(bytes + PCI_VOBU_E_PTM, pts);
}
DWORD PciPacket::GetVobuSeEPtm() const
{
    return ReadBigEndian32(bytes + PCI_VOBU_SE_E_PTM);
}
void PciPacket::SetVobuSeEPtm(DWORD pts)
{
    PutBE32(bytes + PCI_VOBU_SE_E_PTM, pts);
}
CDvdTime PciPacket::GetCEltm() const
{
    return CDvdTime::FromBytes(bytes + PCI_C_ELTM);
}
void PciPacket::SetCEltm(const CDvdTime& t)
{
    t.ToBytes(bytes + PCI_C_ELTM);
}

// An out-of-range index yields 0, which IsNsmlAgliEmpty counts as empty.
DWORD PciPacket::GetNsmlAgliRaw(int i) const
{
    if (!InTable(i, NSML_AGLI_COUNT))
        return 0;
    return ReadBigEndian32(bytes + PCI_NSML_AGLI + 4 * (size_t)i);
}

bool PciPacket::IsNsmlAgliEmpty(int i) const
{
    DWORD v = GetNsmlAgliRaw(i);
    // Both 0 and AGLI_NONE mean the angle has no destination.
    return v == 0 || v == AGLI_NONE;
}

int32_t PciPacket::GetNsmlAgli(int i) const
{
    return FromSignMagnitude(GetNsmlAgliRaw(i));
}

void PciPacket::SetNsmlAgli(int i, int32_t offset)
{
    if (!InTable(i, NSML_AGLI_COUNT))
        return;
    PutBE32(bytes + PCI_NSML_AGLI + 4 * (size_t)i, ToSignMagnitude(offset));
}

void PciPacket::ClearNsmlAgli()
{
    memset(bytes + PCI_NSML_AGLI, 0, 4 * NSML_AGLI_COUNT);
}

WORD PciPacket::GetHliStatus() const
{
    // The status is the low two bits; SetHliStatus keeps the other fourteen bits of the word.
    return ReadBigEndian16(bytes + HLI_SS) & 0x03;
}
void PciPacket::SetHliStatus(WORD status)
{
    PutBE16(bytes + HLI_SS, (WORD)((ReadBigEndian16(bytes + HLI_SS) & ~0x03) | (status & 0x03)));
}
DWORD PciPacket::GetHliSPtm() const
{
    return ReadBigEndian32(bytes + HLI_S_PTM);
}
void PciPacket::SetHliSPtm(DWORD pts)
{
    PutBE32(bytes + HLI_S_PTM, pts);
}
DWORD PciPacket::GetHliEPtm() const
{
    return ReadBigEndian32(bytes + HLI_E_PTM);
}
void PciPacket::SetHliEPtm(DWORD pts)
{
    PutBE32(bytes + HLI_E_PTM, pts);
}
DWORD PciPacket::GetBtnSlEPtm() const
{
    return ReadBigEndian32(bytes + HLI_BTN_SL_E_PTM);
}
void PciPacket::SetBtnSlEPtm(DWORD pts)
{
    PutBE32(bytes + HLI_BTN_SL_E_PTM, pts);
}
WORD PciPacket::GetBtnMd() const
{
    return ReadBigEndian16(bytes + HLI_BTN_MD);
}
void PciPacket::SetBtnMd(WORD md)
{
    PutBE16(bytes + HLI_BTN_MD, md);
}

int PciPacket::GetButtonGroupCount() const
{
    // Bits 13..12 of BTN_MD hold the group count, 0 to 3.
    return (GetBtnMd() >> 12) & 0x03;
}

void PciPacket::SetButtonGroupCount(int n)
{
    SetBtnMd((WORD)((GetBtnMd() & ~0x3000) | ((n & 0x03) << 12)));
}

BYTE PciPacket::GetGroupDisplayType(int nGroup) const
{
    if (nGroup < 0 || nGroup >= HLI_MAX_GROUPS)
        return 0;
    // Each group's type is three bits, one nibble lower per group: group 0 at bits 10..8, group 1
    // at 6..4, group 2 at 2..0.
    return (BYTE)((GetBtnMd() >> (8 - 4 * nGroup)) & 0x07);
}

void PciPacket::SetGroupDisplayType(int nGroup, BYTE type)
{
    if (nGroup < 0 || nGroup >= HLI_MAX_GROUPS)
        return;
    int shift = 8 - 4 * nGroup;
    SetBtnMd((WORD)((GetBtnMd() & ~(0x07 << shift)) | ((type & 0x07) << shift)));
}

BYTE PciPacket::GetBtnOfn() const
{
    return bytes[HLI_BTN_OFN];
}
void PciPacket::SetBtnOfn(BYTE n)
{
    bytes[HLI_BTN_OFN] = n;
}
BYTE PciPacket::GetBtnNs() const
{
    return bytes[HLI_BTN_NS];
}
void PciPacket::SetBtnNs(BYTE n)
{
    bytes[HLI_BTN_NS] = n;
}
BYTE PciPacket::GetNslBtnNs() const
{
    return bytes[HLI_NSL_BTN_NS];
}
void PciPacket::SetNslBtnNs(BYTE n)
{
    bytes[HLI_NSL_BTN_NS] = n;
}
BYTE PciPacket::GetFoslBtnn() const
{
    return bytes[HLI_FOSL_BTNN];
}
void PciPacket::SetFoslBtnn(BYTE n)
{
    bytes[HLI_FOSL_BTNN] = n;
}
BYTE PciPacket::GetFoacBtnn() const
{
    return bytes[HLI_FOAC_BTNN];
}
void PciPacket::SetFoacBtnn(BYTE n)
{
    bytes[HLI_FOAC_BTNN] = n;
}

const BYTE* PciPacket::GetColorTable(int n) const
{
    // The index is taken modulo 3, so for example 3 selects table 0.
    return bytes + HLI_BTN_COLIT + BTN_COLIT_SIZE * (size_t)(n % 3);
}

void PciPacket::SetColorTable(int n, const BYTE* p)
{
    memcpy(bytes + HLI_BTN_COLIT + BTN_COLIT_SIZE * (size_t)(n % 3), p, BTN_COLIT_SIZE);
}

int PciPacket::GetButtonsPerGroup() const
{
    int groups = GetButtonGroupCount();
    // The buttons are split evenly across the groups; with no groups this is 0, so GetButtonInfo
    // rejects every button.
    return groups ? HLI_MAX_BUTTONS / groups : 0;
}

int PciPacket::GetButtonCount() const
{
    int n = GetBtnNs();
    int perGroup = GetButtonsPerGroup();
    // BTN_NS is capped at one group's capacity.
    return n < perGroup ? n : perGroup;
}

CButtonInfo PciPacket::GetButtonInfo(int nGroup, int nButton)
{
    int perGroup = GetButtonsPerGroup();
    // Buttons are numbered from 1. Out-of-range requests get a default-constructed view instead of
    // a pointer into the packet.
    if (nGroup < 0 || nGroup >= GetButtonGroupCount() || nButton < 1 || nButton > perGroup)
        return CButtonInfo();
    // Groups are stored one after another. For example, with 18 per group, group 1 button 2 is
    // entry 1*18 + 2 - 1 = 19.
    size_t index = (size_t)(nGroup * perGroup + nButton - 1);
    return CButtonInfo(bytes + HLI_BTN_IT + BTN_INFO_SIZE * index);
}

const CButtonInfo PciPacket::GetButtonInfo(int nGroup, int nButton) const
{
    // The view is handed out const, so only its readers can be called.
    return const_cast<PciPacket*>(this)->GetButtonInfo(nGroup, nButton);
}

void PciPacket::ClearHli()
{
    // Zeroing the whole HLI also sets the group count to 0, so every later GetButtonInfo returns a
    // default view.
    memset(bytes + PCI_HLI, 0, HLI_SIZE);
}

// ---- DsiPacket -----------------------------------------------------------------

DsiPacket::DsiPacket()
{
    // As with PciPacket, a fresh packet reads as all zero until ReadFromSector fills it.
    memset(bytes, 0, sizeof(bytes));
}

void DsiPacket::ReadFromSector(const BYTE* pSector)
{
    // The sector must reach NAV_DSI_OFFSET + DSI_SIZE bytes; edits stay in this copy until
    // WriteToSector.
    memcpy(bytes, pSector + NAV_DSI_OFFSET, DSI_SIZE);
}

void DsiPacket::WriteToSector(BYTE* pSector) const
{
    memcpy(pSector + NAV_DSI_OFFSET, bytes, DSI_SIZE);
}

DsiGeneralInfo DsiPacket::GetGeneralInfo() const
{
    DsiGeneralInfo gi;
    memcpy(gi.bytes, bytes, DSI_GI_SIZE);
    return gi;
}

void DsiPacket::SetGeneralInfo(const DsiGeneralInfo& gi)
{
    memcpy(bytes, gi.bytes, DSI_GI_SIZE);
}

DWORD DsiPacket::GetNvPckScr() const
{
    return ReadBigEndian32(bytes + DSI_NV_PCK_SCR);
}
void DsiPacket::SetNvPckScr(DWORD scr)
{
    PutBE32(bytes + DSI_NV_PCK_SCR, scr);
}
DWORD DsiPacket::GetNvPckLbn() const
{
    return ReadBigEndian32(bytes + DSI_NV_PCK_LBN);
}
void DsiPacket::SetNvPckLbn(DWORD n)
{
    PutBE32(bytes + DSI_NV_PCK_LBN, n);
}
DWORD DsiPacket::GetVobuEa() const
{
    return ReadBigEndian32(bytes + DSI_VOBU_EA);
}
void DsiPacket::SetVobuEa(DWORD n)
{
    PutBE32(bytes + DSI_VOBU_EA, n);
}

DWORD DsiPacket::GetVobuRefEa(int nRef) const
{
    // The index is taken modulo 3 to pick one of three consecutive 4-byte reference end addresses;
    // UpdateDsi treats 0 as absent.
    return ReadBigEndian32(bytes + DSI_VOBU_1STREF_EA + 4 * (size_t)(nRef % 3));
}

void DsiPacket::SetVobuRefEa(int nRef, DWORD n)
{
    PutBE32(bytes + DSI_VOBU_1STREF_EA + 4 * (size_t)(nRef % 3), n);
}

WORD DsiPacket::GetVobuVobIdn() const
{
    return ReadBigEndian16(bytes + DSI_VOBU_VOB_IDN);
}
void DsiPacket::SetVobuVobIdn(WORD id)
{
    PutBE16(bytes + DSI_VOBU_VOB_IDN, id);
}
BYTE DsiPacket::GetVobuCIdn() const
{
    return bytes[DSI_VOBU_C_IDN];
}
void DsiPacket::SetVobuCIdn(BYTE id)
{
    bytes[DSI_VOBU_C_IDN] = id;
}
CDvdTime DsiPacket::GetCEltm() const
{
    return CDvdTime::FromBytes(bytes + DSI_C_ELTM);
}
void DsiPacket::SetCEltm(const CDvdTime& t)
{
    t.ToBytes(bytes + DSI_C_ELTM);
}

BYTE DsiPacket::GetSmlCategory() const
{
    return bytes[SML_CAT];
}
void DsiPacket::SetSmlCategory(BYTE cat)
{
    bytes[SML_CAT] = cat;
}
bool DsiPacket::IsIlvu() const
{
    return (bytes[SML_CAT] & SML_CAT_ILVU) != 0;
}
DWORD DsiPacket::GetIlvuEa() const
{
    return ReadBigEndian32(bytes + SML_ILVU_EA);
}
void DsiPacket::SetIlvuEa(DWORD n)
{
    PutBE32(bytes + SML_ILVU_EA, n);
}
DWORD DsiPacket::GetNxtIlvuSa() const
{
    return ReadBigEndian32(bytes + SML_NXT_ILVU_SA);
}
void DsiPacket::SetNxtIlvuSa(DWORD n)
{
    PutBE32(bytes + SML_NXT_ILVU_SA, n);
}
WORD DsiPacket::GetNxtIlvuSz() const
{
    return ReadBigEndian16(bytes + SML_NXT_ILVU_SZ);
}
void DsiPacket::SetNxtIlvuSz(WORD n)
{
    PutBE16(bytes + SML_NXT_ILVU_SZ, n);
}
DWORD DsiPacket::GetVobVSPtm() const
{
    return ReadBigEndian32(bytes + SML_VOB_V_S_PTM);
}
void DsiPacket::SetVobVSPtm(DWORD pts)
{
    PutBE32(bytes + SML_VOB_V_S_PTM, pts);
}
DWORD DsiPacket::GetVobVEPtm() const
{
    return ReadBigEndian32(bytes + SML_VOB_V_E_PTM);
}
void DsiPacket::SetVobVEPtm(DWORD pts)
{
    PutBE32(bytes + SML_VOB_V_E_PTM, pts);
}

DWORD DsiPacket::GetAudioGap(int nStream, int nField) const
{
    // There are eight 16-byte stream blocks of four 4-byte fields each. Both indices are masked,
    // so any int stays inside the table.
    return ReadBigEndian32(bytes + SML_AUDIO + SML_AUDIO_SIZE * (size_t)(nStream & 7) + 4 * (size_t)(nField & 3));
}

DWORD DsiPacket::GetSmlAgliRaw(int i) const
{
    if (!InTable(i, SML_AGLI_COUNT))
        return 0;
    // Entries are SML_AGLI_ENTRY bytes apart; the raw value is the 4-byte address part only.
    return ReadBigEndian32(bytes + DSI_SML_AGLI + SML_AGLI_ENTRY * (size_t)i);
}

bool DsiPacket::IsSmlAgliEmpty(int i) const
{
    DWORD v = GetSmlAgliRaw(i);
    return v == 0 || v == AGLI_NONE;
}

int32_t DsiPacket::GetSmlAgliAddress(int i) const
{
    return FromSignMagnitude(GetSmlAgliRaw(i));
}

WORD DsiPacket::GetSmlAgliSize(int i) const
{
    if (!InTable(i, SML_AGLI_COUNT))
        return 0;
    // The size is the 2-byte word right after the entry's 4-byte address.
    return ReadBigEndian16(bytes + DSI_SML_AGLI + SML_AGLI_ENTRY * (size_t)i + 4);
}

void DsiPacket::SetSmlAgli(int i, int32_t offset, WORD size)
{
    if (!InTable(i, SML_AGLI_COUNT))
        return;
    BYTE* p = bytes + DSI_SML_AGLI + SML_AGLI_ENTRY * (size_t)i;
    PutBE32(p, ToSignMagnitude(offset));
    PutBE16(p + 4, size);
}

DWORD DsiPacket::GetSri(int nWord) const
{
    // An index outside the table reads as SRI_EMPTY, so callers see no entry.
    if (!InTable(nWord, SRI_WORD_COUNT))
        return SRI_EMPTY;
    return ReadBigEndian32(bytes + DSI_VOBU_SRI + 4 * (size_t)nWord);
}

void DsiPacket::SetSri(int nWord, DWORD value)
{
    if (!InTable(nWord, SRI_WORD_COUNT))
        return;
    PutBE32(bytes + DSI_VOBU_SRI + 4 * (size_t)nWord, value);
}

WORD DsiPacket::GetAudioSyncRaw(int nStream) const
{
    if (!InTable(nStream, NAV_AUDIO_STREAMS))
        return 0;
    return ReadBigEndian16(bytes + DSI_SYNCI_AUDIO + 2 * (size_t)nStream);
}

bool DsiPacket::IsAudioSyncEmpty(int nStream) const
{
    WORD v = GetAudioSyncRaw(nStream);
    return v == 0 || v == AUDIO_SYNC_NONE;
}

int32_t DsiPacket::GetAudioSync(int nStream) const
{
    WORD v = GetAudioSyncRaw(nStream);
    // 16-bit sign magnitude: for example, 0x8005 reads as -5 and 0x0005 as 5.
    return (v & BACKWARD16) ? -(int32_t)(v & ~BACKWARD16) : (int32_t)v;
}

void DsiPacket::SetAudioSync(int nStream, int32_t offset)
{
    if (!InTable(nStream, NAV_AUDIO_STREAMS))
        return;
    // The magnitude is cut to 15 bits: -3 stores 0x8003, and 36864 stores 0x1000. Storing 0 makes
    // the entry read as empty.
    WORD v = offset < 0 ? (WORD)(BACKWARD16 | ((DWORD)-offset & 0x7FFF)) : (WORD)(offset & 0x7FFF);
    PutBE16(bytes + DSI_SYNCI_AUDIO + 2 * (size_t)nStream, v);
}

DWORD DsiPacket::GetSubpictureSyncRaw(int nStream) const
{
    if (!InTable(nStream, NAV_SUBPICTURE_STREAMS))
        return 0;
    return ReadBigEndian32(bytes + DSI_SYNCI_SUBPICTURE + 4 * (size_t)nStream);
}

bool DsiPacket::IsSubpictureSyncEmpty(int nStream) const
{
    DWORD v = GetSubpictureSyncRaw(nStream);
    // Three raw values count as no entry: 0, SUBPICTURE_SYNC_NONE and 0x7FFFFFFF.
    return v == 0 || v == SUBPICTURE_SYNC_NONE || v == 0x7FFFFFFF;
}

int32_t DsiPacket::GetSubpictureSync(int nStream) const
{
    return FromSignMagnitude(GetSubpictureSyncRaw(nStream));
}

void DsiPacket::SetSubpictureSync(int nStream, int32_t offset)
{
    if (!InTable(nStream, NAV_SUBPICTURE_STREAMS))
        return;
    PutBE32(bytes + DSI_SYNCI_SUBPICTURE + 4 * (size_t)nStream, ToSignMagnitude(offset));
}

bool HasSeamlessAngleInfo(const DsiPacket& dsi)
{
    // Any non-zero raw entry counts here, including AGLI_NONE, which IsSmlAgliEmpty would treat as
    // empty.
    for (int i = 0; i < SML_AGLI_COUNT; i++)
        if (dsi.GetSmlAgliRaw(i) != 0)
            return true;
    return false;
}

int GetSmlAngleCount(const DsiPacket& dsi)
{
    // The count is the highest non-zero slot plus one, so gaps are included: slots 0 and 3 in use
    // give 4.
    for (int i = SML_AGLI_COUNT - 1; i >= 0; i--)
        if (dsi.GetSmlAgliRaw(i) != 0)
            return i + 1;
    return 0;
}

// ---- Rewrites ------------------------------------------------------------------

namespace
{

// A signed offset from the NAV pack mapped to the output layout.
int32_t MapSigned(const CSectorMap& map, int32_t v)
{
    // A negative distance is mapped by its size through the backward map and then negated. For
    // example, -10 becomes -MapBackwardOffset(10).
    if (v < 0)
        return -(int32_t)map.MapBackwardOffset((DWORD) - (int64_t)v);
    return (int32_t)map.MapForwardOffset((DWORD)v);
}

void MapSriWord(DsiPacket& dsi, const CSectorMap& map, int nWord, bool bForward)
{
    // Empty words are left alone. The mapped distance is masked back into the offset bits so it
    // cannot spill into the flags.
    DWORD word = dsi.GetSri(nWord);
    if (IsSriEmpty(word))
        return;
    DWORD offset = word & SRI_OFFSET_MASK;
    offset = (bForward ? map.MapForwardOffset(offset) : map.MapBackwardOffset(offset)) & SRI_OFFSET_MASK;
    // The two video words are always rewritten with SRI_VIDEO_FLAG; the other words keep their own
    // flag bits.
    DWORD flags = (nWord == SRI_NEXT_VIDEO || nWord == SRI_PREV_VIDEO) ? SRI_VIDEO_FLAG : (word & SRI_FLAG_MASK);
    dsi.SetSri(nWord, flags | offset);
}

void ClearSriWord(DsiPacket& dsi, int nWord, DWORD nLimit)
{
    DWORD word = dsi.GetSri(nWord);
    // Only words whose distance exceeds nLimit are cleared. The video words take their own empty
    // value.
    if (IsSriEmpty(word) || (word & SRI_OFFSET_MASK) <= nLimit)
        return;
    dsi.SetSri(nWord, (nWord == SRI_NEXT_VIDEO || nWord == SRI_PREV_VIDEO) ? SRI_EMPTY_VIDEO : SRI_EMPTY);
}

} // namespace

// Rewrites the DSI's sector distances through map: end addresses and non-zero references forward,
// the interleave and angle spans as start plus size, search words by direction, and non-empty
// syncs by sign.
void UpdateDsi(DsiPacket& dsi, const CSectorMap& map)
{
    dsi.SetVobuEa(map.MapForwardOffset(dsi.GetVobuEa()));
    // A reference end address of 0 means absent and is not mapped.
    for (int k = 0; k < 3; k++)
        if (DWORD ref = dsi.GetVobuRefEa(k))
            dsi.SetVobuRefEa(k, map.MapForwardOffset(ref));

    dsi.SetIlvuEa(map.MapForwardOffset(dsi.GetIlvuEa()));
    // The last unit of an interleaved block names no next unit; that marker
    // is no distance and stays as it is.
    DWORD nextStart = dsi.GetNxtIlvuSa();
    if (nextStart != AGLI_NONE)
    {
        // The size is turned into an end, both ends are mapped, and the size is taken again. For
        // example, start 100 and size 50 give end 150; if these map to 90 and 130, the size
        // becomes 40.
        DWORD nextEnd = nextStart + dsi.GetNxtIlvuSz();
        DWORD newStart = map.MapForwardOffset(nextStart);
        dsi.SetNxtIlvuSa(newStart);
        dsi.SetNxtIlvuSz((WORD)(map.MapForwardOffset(nextEnd) - newStart));
    }

    for (int i = 0; i < SML_AGLI_COUNT; i++)
    {
        if (dsi.IsSmlAgliEmpty(i))
            continue;
        int32_t start = dsi.GetSmlAgliAddress(i);
        WORD size = dsi.GetSmlAgliSize(i);
        // A forward span maps its start and end. A backward span maps both distances backward,
        // where d1 is the farther one. For example, -100 with size 30 maps 100 and 70; if these
        // give 80 and 55, the result is -80 with size 25.
        if (start >= 0)
        {
            DWORD s = map.MapForwardOffset((DWORD)start);
            DWORD e = map.MapForwardOffset((DWORD)start + size);
            dsi.SetSmlAgli(i, (int32_t)s, (WORD)(e - s));
        }
        else
        {
            DWORD d1 = map.MapBackwardOffset((DWORD) - (int64_t)start);
            DWORD d2 = map.MapBackwardOffset((DWORD)(-((int64_t)start + size)));
            dsi.SetSmlAgli(i, -(int32_t)d1, (WORD)(d1 - d2));
        }
    }

    // Backward words go through the backward map and forward words through the forward map.
    MapSriWord(dsi, map, SRI_PREV_VIDEO, false);
    for (int w = SRI_PREV; w <= SRI_BWD_LAST; w++)
        MapSriWord(dsi, map, w, false);
    MapSriWord(dsi, map, SRI_NEXT_VIDEO, true);
    MapSriWord(dsi, map, SRI_NEXT, true);
    for (int w = SRI_FWD_FIRST; w <= SRI_FWD_LAST; w++)
        MapSriWord(dsi, map, w, true);

    // Sync offsets are signed, so MapSigned picks the direction from each value; empty entries
    // keep their marker.
    for (int i = 0; i < NAV_AUDIO_STREAMS; i++)
        if (!dsi.IsAudioSyncEmpty(i))
            dsi.SetAudioSync(i, MapSigned(map, dsi.GetAudioSync(i)));
    for (int i = 0; i < NAV_SUBPICTURE_STREAMS; i++)
        if (!dsi.IsSubpictureSyncEmpty(i))
            dsi.SetSubpictureSync(i, MapSigned(map, dsi.GetSubpictureSync(i)));
}

// Maps each non-empty non-seamless angle distance by its sign; empty entries keep their 0 or
// AGLI_NONE marker.
void UpdateNsmlAgli(PciPacket& pci, const CSectorMap& map)
{
    for (int i = 0; i < NSML_AGLI_COUNT; i++)
        if (!pci.IsNsmlAgliEmpty(i))
            pci.SetNsmlAgli(i, MapSigned(map, pci.GetNsmlAgli(i)));
}

// Bit i of keptAudio keeps stream i. Every other stream has its 16-byte gap block zeroed and its
// sync set to 0, which reads as empty.
void ClearDeletedAudio(DsiPacket& dsi, BYTE keptAudio)
{
    for (int i = 0; i < NAV_AUDIO_STREAMS; i++)
    {
        if (keptAudio & (1u << i))
            continue;
        memset(dsi.bytes + SML_AUDIO + SML_AUDIO_SIZE * (size_t)i, 0, SML_AUDIO_SIZE);
        dsi.SetAudioSync(i, 0);
    }
}

// Unkept subpicture streams get sync 0, which IsSubpictureSyncEmpty reports as empty.
void ClearDeletedSubpictures(DsiPacket& dsi, DWORD keptSubpictures)
{
    for (int i = 0; i < NAV_SUBPICTURE_STREAMS; i++)
        if (!(keptSubpictures & (1u << i)))
            dsi.SetSubpictureSync(i, 0);
}

void ClearSmlAgli(DsiPacket& dsi)
{
    // After this, HasSeamlessAngleInfo returns false and GetSmlAngleCount returns 0.
    memset(dsi.bytes + DSI_SML_AGLI, 0, SML_AGLI_ENTRY * SML_AGLI_COUNT);
}

// Forces the end address to nVobuLast, zeroes references past it, caps the interleave end, and
// keeps the next interleave span inside nDataEnd. Returns whether anything was changed.
bool ClampToData(DsiPacket& dsi, DWORD nVobuLast, DWORD nIlvuLast, DWORD nDataEnd)
{
    bool bChanged = false;
    if (dsi.GetVobuEa() != nVobuLast)
    {
        dsi.SetVobuEa(nVobuLast);
        bChanged = true;
    }
    for (int k = 0; k < 3; k++)
        if (dsi.GetVobuRefEa(k) > dsi.GetVobuEa())
        {
            dsi.SetVobuRefEa(k, 0);
            bChanged = true;
        }
    if (dsi.GetIlvuEa() > nIlvuLast)
    {
        dsi.SetIlvuEa(nIlvuLast);
        bChanged = true;
    }
    const DWORD nNext = dsi.GetNxtIlvuSa();
    // A missing next unit or a zero size leaves nothing to clamp.
    if (nNext == AGLI_NONE || dsi.GetNxtIlvuSz() == 0)
        return bChanged;
    if (nNext >= nDataEnd)
    {
        dsi.SetNxtIlvuSa(AGLI_NONE);
        dsi.SetNxtIlvuSz(0);
        return true;
    }
    // The sum is taken in 64 bits so it cannot wrap. For example, start 100 and size 50 with
    // nDataEnd 120 trim the size to 20.
    if (uint64_t(nNext) + dsi.GetNxtIlvuSz() > nDataEnd)
    {
        dsi.SetNxtIlvuSz(WORD(nDataEnd - nNext));
        return true;
    }
    return bChanged;
}

// Clears the forward words, next-video and SRI_FWD_FIRST through SRI_NEXT, whose distance exceeds
// nLimit.
void ClearForwardSri(DsiPacket& dsi, DWORD nLimit)
{
    ClearSriWord(dsi, SRI_NEXT_VIDEO, nLimit);
    for (int w = SRI_FWD_FIRST; w <= SRI_NEXT; w++)
        ClearSriWord(dsi, w, nLimit);
}

void ClearBackwardSri(DsiPacket& dsi, DWORD nLimit)
{
    ClearSriWord(dsi, SRI_PREV_VIDEO, nLimit);
    for (int w = SRI_PREV; w <= SRI_BWD_LAST; w++)
        ClearSriWord(dsi, w, nLimit);
}

// The two video words take SRI_EMPTY_VIDEO; the ranges in the loops take SRI_EMPTY.
void ResetSri(DsiPacket& dsi)
{
    dsi.SetSri(SRI_NEXT_VIDEO, SRI_EMPTY_VIDEO);
    dsi.SetSri(SRI_PREV_VIDEO, SRI_EMPTY_VIDEO);
    for (int w = SRI_FWD_FIRST; w < SRI_FWD_LAST; w++)
        dsi.SetSri(w, SRI_EMPTY);
    for (int w = SRI_BWD_FIRST + 1; w <= SRI_BWD_LAST; w++)
        dsi.SetSri(w, SRI_EMPTY);
}

// Each search word's target is dwSector plus or minus its distance; a word whose target is not in
// pVobus is cleared. pVobus must be sorted ascending for binary_search.
void ClearSriOffVobus(DsiPacket& dsi, DWORD dwSector, const DWORD* pVobus, size_t nVobus)
{
    for (int w = SRI_NEXT_VIDEO; w <= SRI_PREV_VIDEO; w++)
    {
        const DWORD word = dsi.GetSri(w);
        if (IsSriEmpty(word))
            continue;
        const DWORD offset = word & SRI_OFFSET_MASK;
        // Words up to SRI_NEXT are forward. For example, sector 1000 with distance 20 looks up
        // 1020 if forward and 980 if backward.
        const bool bForward = w <= SRI_NEXT;
        const uint64_t target = bForward ? uint64_t(dwSector) + offset : uint64_t(dwSector) - offset;
        // A backward distance beyond dwSector would fall below sector 0, so the word is cleared
        // without a lookup.
        if ((!bForward && offset > dwSector) || !std::binary_search(pVobus, pVobus + nVobus, target))
            dsi.SetSri(w, (w == SRI_NEXT_VIDEO || w == SRI_PREV_VIDEO) ? SRI_EMPTY_VIDEO : SRI_EMPTY);
    }
}

// Returns the largest of the end address, each non-empty angle span's end, the forward search
// distances and the positive syncs. Backward values never win, because the start is the end
// address.
DWORD GetFarthestForwardReference(const DsiPacket& dsi)
{
    int64_t farthest = dsi.GetVobuEa();
    for (int i = 0; i < SML_AGLI_COUNT; i++)
        if (!dsi.IsSmlAgliEmpty(i))
        {
            int64_t end = (int64_t)dsi.GetSmlAgliAddress(i) + dsi.GetSmlAgliSize(i);
            if (end > farthest)
                farthest = end;
        }
    for (int w = SRI_NEXT_VIDEO; w <= SRI_NEXT; w++)
    {
        DWORD word = dsi.GetSri(w);
        if (!IsSriEmpty(word) && (int64_t)(word & SRI_OFFSET_MASK) > farthest)
            farthest = word & SRI_OFFSET_MASK;
    }
    for (int i = 0; i < NAV_AUDIO_STREAMS; i++)
        if (!dsi.IsAudioSyncEmpty(i) && dsi.GetAudioSync(i) > farthest)
            farthest = dsi.GetAudioSync(i);
    for (int i = 0; i < NAV_SUBPICTURE_STREAMS; i++)
        if (!dsi.IsSubpictureSyncEmpty(i) && dsi.GetSubpictureSync(i) > farthest)
            farthest = dsi.GetSubpictureSync(i);
    return (DWORD)farthest;
}

// Returns the greatest non-empty entry, which may be negative, or 0 when none is set. For example,
// entries -5 and -2 give -2.
int32_t GetFarthestNsmlReference(const PciPacket& pci)
{
    bool bAny = false;
    int32_t farthest = 0;
    for (int i = 0; i < NSML_AGLI_COUNT; i++)
    {
        if (pci.IsNsmlAgliEmpty(i))
            continue;
        int32_t v = pci.GetNsmlAgli(i);
        if (!bAny || v > farthest)
            farthest = v;
        bAny = true;
    }
    return farthest;
}

// ---- Packs ---------------------------------------------------------------------

uint64_t GetPackScr(const BYTE* pSector)
{
    const BYTE* p = pSector + NAV_SCR_OFFSET;
    // The SCR is base times 300 plus extension: base 1 with extension 5 gives 305.
    return DecodeScr(p) * 300 + DecodeScrExtension(p);
}

BYTE* GetPackScrField(BYTE* pSector)
{
    return pSector + NAV_SCR_OFFSET;
}

bool HasStartCode(const BYTE* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1;
}

bool IsPackHeader(const BYTE* pSector)
{
    // Needs the pack start code 0xBA and '01' in the top bits of byte 4, the MPEG-2 form.
    return pSector[0] == 0 && pSector[1] == 0 && pSector[2] == 1 && pSector[3] == 0xBA && (pSector[4] & 0xC0) == 0x40;
}

bool IsNavPackSector(const BYTE* pSector)
{
    static const BYTE SYSTEM_HEADER[4] = {0x00, 0x00, 0x01, 0xBB};
    static const BYTE PRIVATE_2[4] = {0x00, 0x00, 0x01, 0xBF};
    // The system header is expected at byte 14, with no stuffing. Each private stream 2 packet
    // starts 7 bytes before its block: 4 start-code bytes, 2 length bytes, then a sub-stream byte
    // of 0 for PCI and 1 for DSI.
    return IsPackHeader(pSector) && std::memcmp(pSector + 14, SYSTEM_HEADER, 4) == 0 &&
           std::memcmp(pSector + NAV_PCI_OFFSET - 7, PRIVATE_2, 4) == 0 && pSector[NAV_PCI_OFFSET - 1] == 0 &&
           std::memcmp(pSector + NAV_DSI_OFFSET - 7, PRIVATE_2, 4) == 0 && pSector[NAV_DSI_OFFSET - 1] == 1;
}

void MakePaddingPack(BYTE* pSector, uint64_t scr)
{
    // A pack header without stuffing at 10.08 Mbit/s, then one padding
    // packet over the rest of the sector.
    static const BYTE HEAD[20] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01,
                                  0x01, 0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xBE, 0x07, 0xEC};
    std::memcpy(pSector, HEAD, sizeof HEAD);
    // The table's SCR bytes are replaced by the given clock before the rest of the sector is
    // filled with 0xFF.
    EncodeScr(scr, GetPackScrField(pSector));
    std::memset(pSector + sizeof HEAD, 0xFF, NAV_SECTOR_SIZE - sizeof HEAD);
}

namespace
{

const BYTE STREAM_SYSTEM_HEADER = 0xBB;
const BYTE STREAM_PRIVATE_1 = 0xBD;

// Offset of the first PES packet behind the pack header (and a system header),
// 0 when the sector holds none. Every length read from the sector is checked
// against the sector before it is followed.
size_t FindFirstPacket(const BYTE* pSector)
{
    if (!IsPackHeader(pSector))
        return 0;
    // The low three bits of byte 13 give the stuffing length. For example, 2 stuffing bytes put
    // the first packet at 16.
    size_t pos = 14 + (pSector[13] & 0x07);
    if (pos + 6 > NAV_SECTOR_SIZE || !HasStartCode(pSector + pos))
        return 0;
    if (pSector[pos + 3] == STREAM_SYSTEM_HEADER)
    {
        // A system header is skipped by its own length field, and the next start code must still
        // fit in the sector.
        pos += 6 + ReadBigEndian16(pSector + pos + 4);
        if (pos + 6 > NAV_SECTOR_SIZE || !HasStartCode(pSector + pos))
            return 0;
    }
    return pos;
}

// The sub-stream byte of a private stream 1 packet of which nAvailable bytes
// can be read: the first byte behind its PES header, -1 when there is none.
int GetPrivateSubstream(const BYTE* pPacket, size_t nAvailable)
{
    if (nAvailable < 9 || pPacket[3] != STREAM_PRIVATE_1)
        return -1;
    // The header length sits in byte 8, so with a length of 5 the sub-stream byte is byte 14. It
    // must lie inside both the packet and the readable bytes.
    const size_t nEnd = std::min<size_t>(nAvailable, 6 + ReadBigEndian16(pPacket + 4));
    const size_t sub = 9 + pPacket[8];
    return sub < nEnd ? pPacket[sub] : -1;
}

// Returns a coding code and sets nStream: ids 0xC0-0xC7 give 2, 0xD0-0xD7 give 3, and private
// sub-streams 0x80-0x87, 0x88-0x8F, 0x90-0x97 and 0xA0-0xA7 give 0, 6, 7 and 4. Anything else
// gives 255.
BYTE PacketAudio(const BYTE* pPacket, size_t nAvailable, BYTE& nStream)
{
    nStream = 0;
    const BYTE id = pPacket[3];
    if (id >= 0xC0 && id <= 0xC7)
    {
        nStream = id - 0xC0;
        return 2;
    }
    if (id >= 0xD0 && id <= 0xD7)
    {
        nStream = id - 0xD0;
        return 3;
    }
    int sub = GetPrivateSubstream(pPacket, nAvailable);
    if (sub < 0)
        return 255;
    BYTE coding;
    switch (sub & 0xF8)
    {
    case 0x80: coding = 0; break;
    case 0x88: coding = 6; break;
    case 0x90: coding = 7; break;
    case 0xA0: coding = 4; break;
    default: return 255;
    }
    nStream = (BYTE)(sub & 7);
    return coding;
}

int PacketSubpicture(const BYTE* pPacket, size_t nAvailable)
{
    int sub = GetPrivateSubstream(pPacket, nAvailable);
    // Sub-streams 0x20 to 0x3F give stream 0 to 31; anything else gives -1.
    return sub >= 0x20 && sub <= 0x3F ? (sub & 31) : -1;
}

size_t PacketSize(const BYTE* pPacket)
{
    // This is the 6 header bytes plus the packet's own length field.
    return 6 + ReadBigEndian16(pPacket + 4);
}

} // namespace

BYTE GetAudioStreamInfo(const BYTE* pSector, BYTE& nStream)
{
    nStream = 0;
    size_t pos = FindFirstPacket(pSector);
    // FindFirstPacket returns 0 when no packet is found, so the not-found values 255 and -1 are
    // returned.
    return pos ? PacketAudio(pSector + pos, NAV_SECTOR_SIZE - pos, nStream) : 255;
}

int GetSubpictureStream(const BYTE* pSector)
{
    size_t pos = FindFirstPacket(pSector);
    return pos ? PacketSubpicture(pSector + pos, NAV_SECTOR_SIZE - pos) : -1;
}

// Coding 3 folds into 2, so both id ranges share one family. The bit is family*8 + stream: coding
// 4, stream 1 gives bit 33.
int GetAudioStreamBit(BYTE nCoding, BYTE nStream)
{
    const BYTE nFamily = nCoding == 3 ? 2 : nCoding;
    return (nFamily & 7) * 8 + (nStream & 7);
}

AudioStreamMask GetTrackAudioStreams(BYTE nCoding, BYTE nStream)
{
    switch (nCoding)
    {
    case 0:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7: return AudioStreamMask(1) << GetAudioStreamBit(nCoding, nStream);
    // An unlisted coding sets the stream's bit in all eight families: stream 2 gives bits 2, 10,
    // ... 58.
    default: return AudioStreamMask(0x0101010101010101ull) << (nStream & 7);
    }
}

// ORs the eight family bytes, so bit n is set if stream n appears in any family: bits 1 and 33
// both give 0x02.
BYTE GetAudioStreamNumbers(AudioStreamMask streams)
{
    BYTE nNumbers = 0;
    for (int nFamily = 0; nFamily < 8; ++nFamily)
        nNumbers |= BYTE(streams >> (nFamily * 8));
    return nNumbers;
}

// Unlike FindFirstPacket, a system header is not skipped, and the whole first packet must fit in
// the sector.
const BYTE* GetFirstPacket(const BYTE* pSector)
{
    if (!IsPackHeader(pSector))
        return nullptr;
    const size_t pos = 14 + (pSector[13] & 0x07);
    if (pos + 6 > NAV_SECTOR_SIZE || !HasStartCode(pSector + pos) || pos + PacketSize(pSector + pos) > NAV_SECTOR_SIZE)
        return nullptr;
    return pSector + pos;
}

void AppendVideoPayload(const BYTE* pSector, std::vector<BYTE>& video)
{
    const BYTE* p = GetFirstPacket(pSector);
    const BYTE* pEnd = pSector + NAV_SECTOR_SIZE;
    // The walk stops at the first missing start code or at a packet that runs past the sector.
    while (p != nullptr && p + 9 <= pEnd && HasStartCode(p))
    {
        const BYTE* pNext = p + 6 + ReadBigEndian16(p + 4);
        if (pNext > pEnd)
            break;
        // An MPEG-2 PES header: flags, then its data length.
        const BYTE* pPayload = p + 9 + p[8];
        // Only stream 0xE0 packets whose flags carry the MPEG-2 '10' marker and that have a
        // non-empty payload are appended.
        if (p[3] == 0xE0 && (p[6] & 0xC0) == 0x80 && pPayload < pNext)
            video.insert(video.end(), pPayload, pNext);
        p = pNext;
    }
}

// Counts fields over picture start codes: a field picture counts 1, a frame counts 2, or 3 with
// repeat_first_field. A picture without a readable coding extension counts as 2.
DWORD CountDisplayFields(const std::vector<BYTE>& video)
{
    const size_t n = video.size();
    DWORD nFields = 0;
    for (size_t i = 0; i + 4 <= n; ++i)
    {
        if (video[i] != 0 || video[i + 1] != 0 || video[i + 2] != 1 || video[i + 3] != 0)
            continue;
        // A picture's coding extension is the first start code behind its
        // header: extension id 8, then the f codes, the intra DC precision
        // and the picture structure (1 and 2 a field, 3 a frame) in byte 2,
        // repeat_first_field in bit 1 of byte 3.
        size_t j = i + 4;
        while (j + 3 <= n && (video[j] != 0 || video[j + 1] != 0 || video[j + 2] != 1))
            ++j;
        if (j + 8 <= n && video[j + 3] == 0xB5 && (video[j + 4] >> 4) == 8)
        {
            const BYTE nStructure = video[j + 6] & 0x03;
            nFields += nStructure == 1 || nStructure == 2 ? 1 : (video[j + 7] & 0x02) != 0 ? 3 : 2;
        }
        else
            nFields += 2;
        // The scan resumes at the start code found after the picture, so an extension is never
        // taken for a picture.
        i = j - 1;
    }
    return nFields;
}

BYTE GetPacketAudioStreamInfo(const BYTE* pPacket, BYTE& nStream)
{
    // The readable length is taken from the packet's own length field.
    return PacketAudio(pPacket, PacketSize(pPacket), nStream);
}

int GetPacketSubpictureStream(const BYTE* pPacket)
{
    return PacketSubpicture(pPacket, PacketSize(pPacket));
}

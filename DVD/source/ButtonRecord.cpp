// Project records of menu buttons and their segments.

#include "DVD/source/ProjectStream.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"

#include <memory>

namespace
{
// Load refuses a button record unless its version byte equals this value.
constexpr uint8_t kButtonRecordVersion = 1;
// Store always writes this version, and the constructor accepts any version up to it.
constexpr uint8_t kSegmentRecordVersion = 3;
// The segment stores its node flags from this version on.
constexpr uint8_t kSegmentFlagsVersion = 3;
// Written for readers of earlier versions, which expected it; not read back.
constexpr uint32_t kSegmentConstant = 13;

// A group entry in a record: display type, 3 reserved bytes, four
// neighbours, the rectangle, the command, auto action, 3 reserved bytes and
// the colour table number.
constexpr uint32_t kGroupEntryBytes = 52;
// Version, flags, group count and three entries.
constexpr uint32_t kButtonRecordBytes = 1 + 1 + 4 + BUTTON_MAX_GROUPS * kGroupEntryBytes;

// Writes the low byte first whatever the host's byte order, so 0x11223344 becomes 44 33 22 11.
void PutDword(BYTE* p, DWORD dwValue)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(dwValue >> (8 * i));
}

// Reverses PutDword: bytes 44 33 22 11 give 0x11223344.
DWORD GetDword(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
} // namespace

// Every entry in m_groups is written, including those past m_nGroups, so each record has
// kButtonRecordBytes and Load can read a fixed number of entries. Single writes are not checked;
// the writer's state is asked once at the end.
bool CDvdButton::Store(CDvdLog&, CProjectWriter& writer) const
{
    WriteByte(writer, kButtonRecordVersion);
    WriteByte(writer, GetFlags());
    WriteDword(writer, m_nGroups);
    for (const CButtonGroupEntry& group : m_groups)
    {
        // The reserved bytes carry nothing; they are written as zeros.
        BYTE entry[kGroupEntryBytes] = {};
        entry[0] = group.nDisplayType;
        for (int d = 0; d < BTNDIR_COUNT; ++d)
            PutDword(entry + 4 + 4 * d, DWORD(group.neighbours[d]));
        PutDword(entry + 20, group.dwXStart);
        PutDword(entry + 24, group.dwYStart);
        PutDword(entry + 28, group.dwXEnd);
        PutDword(entry + 32, group.dwYEnd);
        // The command fills the bytes from 36 up to the auto action byte at 44.
        memcpy(entry + 36, group.command, sizeof(group.command));
        entry[44] = group.bAutoAction;
        PutDword(entry + 48, group.nColorTable);
        TransferBytes(writer, entry, sizeof(entry));
    }
    return writer.IsOk();
}

// Entries are read into a local buffer and decoded only after every read and check passes, so a
// refused record leaves the groups, count and flags unchanged. A short read, another version, a
// node that is not a button, or a group count outside 1 to BUTTON_MAX_GROUPS all give the same
// error.
bool CDvdButton::Load(CDvdLog& log, CProjectReader& reader)
{
    uint8_t nVersion = 0;
    uint8_t nFlags = 0;
    uint32_t nGroups = 0;
    BYTE entries[BUTTON_MAX_GROUPS][kGroupEntryBytes];
    bool bOk = ReadByte(reader, nVersion) && nVersion == kButtonRecordVersion && GetKind() == DVDNODE_BUTTON &&
               ReadByte(reader, nFlags) && ReadDword(reader, nGroups);
    for (auto& entry : entries)
        bOk = bOk && TransferBytes(reader, entry, kGroupEntryBytes) == kGroupEntryBytes;
    // A button has one entry per display type it is shown in, at least one.
    if (!bOk || nGroups < 1 || nGroups > BUTTON_MAX_GROUPS)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    m_nGroups = nGroups;
    // Unused entries are decoded as well, so Store writes back what was read, apart from the
    // reserved bytes, which it zeroes.
    for (int g = 0; g < BUTTON_MAX_GROUPS; ++g)
    {
        const BYTE* entry = entries[g];
        CButtonGroupEntry& group = m_groups[g];
        group.nDisplayType = entry[0];
        for (int d = 0; d < BTNDIR_COUNT; ++d)
            group.neighbours[d] = int32_t(GetDword(entry + 4 + 4 * d));
        group.dwXStart = GetDword(entry + 20);
        group.dwYStart = GetDword(entry + 24);
        group.dwXEnd = GetDword(entry + 28);
        group.dwYEnd = GetDword(entry + 32);
        memcpy(group.command, entry + 36, sizeof(group.command));
        group.bAutoAction = entry[44];
        group.nColorTable = GetDword(entry + 48);
    }
    SetFlags(nFlags);
    return true;
}

// The button count is checked before anything is written, so an oversized segment leaves the
// writer untouched. The field order must match the constructor's reads. A failing button stops the
// write at once, leaving a partial record in the writer.
bool CButtonSegment::Store(CDvdLog& log, CProjectWriter& writer) const
{
    if (m_buttons.GetSize() > kMaxButtons)
    {
        log.ReportError(FormatString("Too many buttons (%d).", int(m_buttons.GetSize())), DVD_LOCATION);
        return false;
    }
    WriteByte(writer, kSegmentRecordVersion);
    WriteByte(writer, GetFlags());
    WriteDword(writer, kSegmentConstant);
    WriteDword(writer, m_nFirstVobu);
    WriteDword(writer, m_nVobuCount);
    WriteWord(writer, uint16_t(m_buttons.GetSize()));
    for (uint32_t i = 0; i < m_buttons.GetSize(); ++i)
        if (!m_buttons[i]->Store(log, writer))
            return false;
    TransferBytes(writer, m_colors, sizeof(m_colors));
    WriteDword(writer, m_dwHliStartPtm);
    WriteDword(writer, m_dwHliEndPtm);
    WriteDword(writer, m_dwSelectEndPtm);
    WriteDword(writer, m_dwButtonOffset);
    WriteDword(writer, m_dwNumericCount);
    WriteDword(writer, uint32_t(m_nForcedSelect));
    WriteDword(writer, uint32_t(m_nForcedAction));
    return writer.IsOk();
}

// Errors go to the log and the constructor returns early, leaving a partly filled object; only the
// static Load turns that into a null result. Records older than kSegmentFlagsVersion have no flags
// byte, so their flags end up 0.
CButtonSegment::CButtonSegment(CDvdLog& log, CProjectReader& reader, CVobCell* pParent)
    : CDvdObject(DVDNODE_BUTTON_SEGMENT, pParent)
{
    uint8_t nVersion = 0;
    uint8_t nFlags = 0;
    uint32_t dwConstant = 0;
    uint16_t nButtons = 0;
    bool bOk = ReadByte(reader, nVersion) && nVersion <= kSegmentRecordVersion;
    if (bOk && nVersion >= kSegmentFlagsVersion)
        bOk = ReadByte(reader, nFlags);
    bOk = bOk && ReadDword(reader, dwConstant) && ReadDword(reader, m_nFirstVobu) && ReadDword(reader, m_nVobuCount) &&
          ReadWord(reader, nButtons);
    if (!bOk)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return;
    }
    if (nButtons > kMaxButtons)
    {
        log.ReportError(FormatString("Too many buttons (%d).", int(nButtons)), DVD_LOCATION);
        return;
    }
    // Before any button is created, the reader is asked whether it still holds nButtons records of
    // kButtonRecordBytes.
    if (!reader.CanHold(nButtons, kButtonRecordBytes))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return;
    }
    for (uint16_t i = 0; i < nButtons; ++i)
    {
        // The button joins the list before loading, so the segment holds it even when Load fails;
        // that Load reports its own error.
        CDvdButton* pButton = new CDvdButton(this);
        m_buttons.Add(pButton);
        if (!pButton->Load(log, reader))
            return;
    }
    bOk = TransferBytes(reader, m_colors, sizeof(m_colors)) == sizeof(m_colors);
    // Older versions end after the colours, and the timing and forced-button fields keep the
    // values they had.
    if (bOk && nVersion >= kRecordTimesVersion)
    {
        uint32_t values[7] = {};
        for (uint32_t& dwValue : values)
            bOk = bOk && ReadDword(reader, dwValue);
        m_dwHliStartPtm = values[0];
        m_dwHliEndPtm = values[1];
        m_dwSelectEndPtm = values[2];
        m_dwButtonOffset = values[3];
        m_dwNumericCount = values[4];
        m_nForcedSelect = int32_t(values[5]);
        m_nForcedAction = int32_t(values[6]);
    }
    if (!bOk)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return;
    }
    SetFlags(nFlags);
}

// A segment is returned only when the log shows no cancel and no error and the reader is still
// fine. Because the whole log is checked, an error reported before this call also gives nullptr.
// Otherwise the unique_ptr deletes the partly built segment.
CButtonSegment* CButtonSegment::Load(CDvdLog& log, CProjectReader& reader, CVobCell* pParent)
{
    std::unique_ptr<CButtonSegment> pSegment(new CButtonSegment(log, reader, pParent));
    if (log.IsCancelled() || log.HasError() || !reader.IsOk())
        return nullptr;
    return pSegment.release();
}

// Project records of PGC tables, PGCs, their command tables and cell lists,
// and the menu language units that hold menu PGC tables.
//
// A cell entry names its block by the number under which the domain's record
// stored it: its index in the domain's blocks, handed in as a plain array.

#include "DVD/source/AngleBlock.h"
#include "DVD/source/Menu.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/ProjectStream.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

namespace
{
// CPgcTable::Load accepts only this exact version, while PGC records are read from version 1 up to
// kPgcRecordVersion.
constexpr uint8_t kTableRecordVersion = 1;
// CLanguageUnits::Load also accepts only this exact version.
constexpr uint8_t kUnitsRecordVersion = 1;

// PGC record versions and what each added.
constexpr uint8_t kPgcRecordVersion = 5;
constexpr uint8_t kPgcFixedControls = 2; // fixed-size stream control tables
constexpr uint8_t kPgcCellCommands = 3;  // the cell-command table
constexpr uint8_t kPgcStillTime = 4;     // the PGC's still time
constexpr uint8_t kPgcMenuEntryBit = 5;  // menu PGCs carry the entry bit themselves

// CPgcCommands::Load takes any version up to this one. A record below kCommandMarks has no mark
// bytes, and its commands get mark 0.
constexpr uint8_t kCommandsRecordVersion = 2;
constexpr uint8_t kCommandMarks = 2; // a mark byte after each command

// Store writes only kCellSeamless or kCellAngleSeamless; the older versions are met only when
// reading.
constexpr uint8_t kCellsRecordVersion = 5;
constexpr uint8_t kCellAngles = 3;        // the angles an entry plays
constexpr uint8_t kCellSeamless = 4;      // the seamless flag
constexpr uint8_t kCellAngleSeamless = 5; // angles whose seamless flag differs

// An entry plays at most this many angles.
constexpr uint32_t kMaxAngles = 9;

// Smallest records, to hold counts against the bytes left: a PGC of
// version 1 is 100 bytes; a unit is its code and an empty table's 5 bytes.
constexpr uint32_t kMinPgcRecordBytes = 100;
// The 5 bytes of an empty table are its version, flags and menu bytes and its count word, as
// CPgcTable::Store writes them.
constexpr uint32_t kMinUnitBytes = 2 + 5;

// The smallest cell entry of a cell list's version: restricted, still time,
// cell command and block number; then an angle count; then the seamless flag;
// then the angles whose seamless flag differs.
constexpr uint32_t MinCellBytes(uint8_t nVersion)
{
    // Three single bytes plus the block word give 5. Version 3 adds the angle count for 6, version
    // 4 adds the seamless byte for 7, and version 5 adds the exception word for 9. Load multiplies
    // this by the entry count to refuse counts the remaining bytes cannot hold.
    return nVersion < kCellAngles ? 5 : nVersion < kCellSeamless ? 6 : nVersion < kCellAngleSeamless ? 7 : 9;
}

// Compares pointers and returns the first index that matches, leaving nNumber unchanged when none
// does.
bool FindBlockNumber(const CBlockIndex& blocks, const CAngleBlock* pBlock, uint16_t& nNumber)
{
    // Only the first 0x10000 entries are searched, so every index found fits the 16-bit number a
    // cell entry stores. A block at index 70000 is not found, and the cell list refuses to store.
    const int32_t nCount = blocks.GetSize() < 0x10000 ? blocks.GetSize() : 0x10000;
    for (int32_t i = 0; i < nCount; ++i)
    {
        if (blocks[i] == pBlock)
        {
            nNumber = uint16_t(i);
            return true;
        }
    }
    return false;
}
} // namespace

// ---- Command tables ---------------------------------------------------------------

bool CPgcCommands::Store(CProjectWriter& writer) const
{
    // The loader takes at most PGC_MAX_COMMANDS: a larger table (read from a
    // damaged disc) written here would make a project that does not open.
    if (GetCount() > uint32_t(PGC_MAX_COMMANDS))
        return false;
    // Layout: version, flags, a count word, then each command's bytes followed by its mark byte.
    WriteByte(writer, kCommandsRecordVersion);
    WriteByte(writer, GetFlags());
    WriteWord(writer, uint16_t(GetCount()));
    for (uint32_t i = 0; i < GetCount(); ++i)
    {
        TransferBytes(writer, m_commands[i]->bytes, PGC_COMMAND_SIZE);
        WriteByte(writer, GetMark(i));
    }
    return writer.IsOk();
}

bool CPgcCommands::Load(CProjectReader& reader, CDvdLog& log)
{
    // Nothing of the old table outlives a read, also not a refused one.
    Empty();
    uint8_t nVersion = 0;
    if (!ReadByte(reader, nVersion) || nVersion > kCommandsRecordVersion)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    // Version 2 entries are a command plus one mark byte. Older entries are the command alone.
    const uint32_t nEntryBytes = PGC_COMMAND_SIZE + (nVersion >= kCommandMarks ? 1 : 0);
    // The count and its bytes are checked before the loop, so a damaged count fails before any
    // command is added.
    if (!ReadByte(reader, nFlags) || !ReadWord(reader, nCount) || nCount > PGC_MAX_COMMANDS ||
        !reader.CanHold(nCount, nEntryBytes))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    for (uint16_t i = 0; i < nCount; ++i)
    {
        CPgcCommand command;
        uint8_t nMark = 0;
        if (TransferBytes(reader, command.bytes, PGC_COMMAND_SIZE) != PGC_COMMAND_SIZE ||
            (nVersion >= kCommandMarks && !ReadByte(reader, nMark)))
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
        // Add returns the new command's index, and the mark is stored at that same index.
        m_marks[int32_t(Add(command.bytes))] = nMark;
    }
    // Reached only when every entry has been read.
    SetFlags(nFlags);
    return true;
}

// ---- Cell list ------------------------------------------------------------------------

bool CPgcBlockList::Store(CDvdLog& log, CProjectWriter& writer, const CBlockIndex& blocks) const
{
    // A list with no parent PGC writes zero entries.
    const CPgc* pPgc = static_cast<const CPgc*>(GetParent());
    const uint32_t nCells = pPgc != nullptr ? pPgc->GetCellCount() : 0;
    // Only a list whose angles disagree about seamless playback needs the
    // newest record: any other stays readable by the versions before it.
    uint8_t nVersion = kCellSeamless;
    // One entry with exception bits raises the version for the whole list.
    for (uint32_t i = 0; i < nCells; ++i)
        if (pPgc->GetCell(i)->m_wSeamlessExceptions != 0)
            nVersion = kCellAngleSeamless;
    WriteByte(writer, nVersion);
    WriteByte(writer, GetFlags());
    if (nCells > 0xFFFF)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    WriteWord(writer, uint16_t(nCells));
    for (uint32_t i = 0; i < nCells; ++i)
    {
        const CPgcCell* pCell = pPgc->GetCell(i);
        uint16_t nBlock = 0;
        // The whole store fails for an entry whose block is not in the index or that plays more
        // than kMaxAngles angles.
        if (!FindBlockNumber(blocks, pCell->GetBlock(), nBlock) || uint32_t(pCell->GetAngleCount()) > kMaxAngles)
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
        // These fields go out in the order Load reads them: restricted, still time, cell command,
        // seamless, block number, angle count, the angles, and the exception word for version 5.
        WriteByte(writer, pCell->m_bRestricted);
        WriteByte(writer, pCell->m_nStillTime);
        WriteByte(writer, pCell->m_nCellCommand);
        WriteByte(writer, pCell->m_bSeamless);
        WriteWord(writer, nBlock);
        WriteByte(writer, uint8_t(pCell->GetAngleCount()));
        for (int a = 0; a < pCell->GetAngleCount(); ++a)
            WriteByte(writer, pCell->GetAngle(a));
        if (nVersion >= kCellAngleSeamless)
            WriteWord(writer, pCell->m_wSeamlessExceptions);
    }
    return writer.IsOk();
}

bool CPgcBlockList::Load(CProjectReader& reader, CDvdLog& log, const CBlockIndex& blocks)
{
    // Each entry is added to the parent PGC, so a list without one is refused.
    CPgc* pPgc = static_cast<CPgc*>(GetParent());
    uint8_t nVersion = 0;
    if (pPgc == nullptr || !ReadByte(reader, nVersion) || nVersion > kCellsRecordVersion)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    if (!ReadByte(reader, nFlags) || !ReadWord(reader, nCount) || !reader.CanHold(nCount, MinCellBytes(nVersion)))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    for (uint16_t i = 0; i < nCount; ++i)
    {
        // bSeamless starts at 1, so entries from records before kCellSeamless load as seamless.
        uint8_t bRestricted = 0, nStillTime = 0, nCellCommand = 0, bSeamless = 1;
        uint16_t nBlock = 0;
        bool bOk = ReadByte(reader, bRestricted) && ReadByte(reader, nStillTime) && ReadByte(reader, nCellCommand);
        if (nVersion >= kCellSeamless)
            bOk = bOk && ReadByte(reader, bSeamless);
        // The block number must index a non-null entry of the block index handed in.
        bOk = bOk && ReadWord(reader, nBlock) && nBlock < uint32_t(blocks.GetSize()) && blocks[nBlock] != nullptr;
        CGrowArray<BYTE> angles;
        if (bOk && nVersion >= kCellAngles)
        {
            uint8_t nAngles = 0;
            bOk = ReadByte(reader, nAngles) && nAngles <= kMaxAngles;
            for (uint8_t a = 0; bOk && a < nAngles; ++a)
            {
                uint8_t nAngle = 0;
                bOk = ReadByte(reader, nAngle);
                angles.Add(nAngle);
            }
        }
        else if (bOk)
        {
            // Older entries play every angle of their block.
            const uint32_t nIlvus = blocks[nBlock]->GetIlvuCount();
            // With more ILVUs than kMaxAngles, only the first nine are used; a block with 12
            // ILVUs, for example, gives angles 0 to 8.
            for (uint32_t a = 0; a < nIlvus && a < kMaxAngles; ++a)
                angles.Add(BYTE(a));
        }
        uint16_t wSeamlessExceptions = 0;
        if (nVersion >= kCellAngleSeamless)
            bOk = bOk && ReadWord(reader, wSeamlessExceptions);
        if (!bOk)
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
        CPgcCell* pCell = new CPgcCell(bSeamless, bRestricted, nStillTime, nCellCommand, blocks[nBlock], angles, pPgc);
        // Only the angles after the first that the entry plays can differ.
        pCell->m_wSeamlessExceptions = WORD(wSeamlessExceptions & ((1u << angles.GetSize()) - 1) & ~1u);
        pPgc->AddCell(pCell);
    }
    SetFlags(nFlags);
    return true;
}

// ---- PGC ---------------------------------------------------------------------------------

bool CPgc::Store(CDvdLog& log, CProjectWriter& writer, const CBlockIndex& blocks) const
{
    // The record keeps a program's first entry in one byte: a chain edited
    // beyond it cannot be stored faithfully.
    for (int i = 0; i < GetProgramCount(); ++i)
    {
        // A program starting at cell index 256 is reported as cell 257 and stops the store before
        // anything is written.
        if (GetProgramStart(i) > 0xFF || GetProgramCount() > 0xFFFF)
        {
            log.ReportError(FormatString("Program %d starts at cell %u, beyond what a project holds.", i + 1,
                                         unsigned(GetProgramStart(i)) + 1),
                            DVD_LOCATION);
            return false;
        }
    }
    WriteByte(writer, kPgcRecordVersion);
    WriteByte(writer, GetFlags());
    // Only the rate bits of the playback time decide the byte: 25 for DVDTIME_RATE_25, 30 for any
    // other value.
    const BYTE nRateBits = GetPlaybackTime().frames & DVDTIME_RATE_MASK;
    WriteByte(writer, nRateBits == DVDTIME_RATE_25 ? 25 : 30);
    WriteByte(writer, m_nMenu);
    WriteByte(writer, m_nCategory);
    WriteWord(writer, m_wParentalMask);
    WriteDword(writer, m_uops.GetMask());
    // Each audio control is written as its stream byte and its enabled byte. Each sub-picture
    // control is written as its stream bytes and its enabled byte.
    for (const CAudioControl& audio : m_audio)
    {
        WriteByte(writer, audio.nStream);
        WriteByte(writer, audio.bEnabled);
    }
    for (const CSubpictureControl& subpicture : m_subpictures)
    {
        TransferBytes(writer, subpicture.nStreams, sizeof(subpicture.nStreams));
        WriteByte(writer, subpicture.bEnabled);
    }
    WriteWord(writer, m_wNextPgc);
    WriteWord(writer, m_wPrevPgc);
    WriteWord(writer, m_wGoUpPgc);
    WriteByte(writer, m_nPlaybackMode);
    WriteByte(writer, m_nStillTime);
    TransferBytes(writer, m_colours.colours, sizeof(m_colours.colours));
    // The tables are listed in the order Load reads them: pre, post, cell.
    const struct
    {
        const CPgcCommands& table;
        const char* pszName;
    } tables[] = {{m_preCommands, "pre"}, {m_postCommands, "post"}, {m_cellCommands, "cell"}};
    for (const auto& t : tables)
    {
        if (t.table.Store(writer))
            continue;
        // Only an oversized table gets a message here; a write failure just returns false.
        if (t.table.GetCount() > uint32_t(PGC_MAX_COMMANDS))
            log.ReportError(FormatString("The %s-command table of a PGC holds %u commands, beyond the %d a project "
                                         "holds.",
                                         t.pszName, unsigned(t.table.GetCount()), PGC_MAX_COMMANDS),
                            DVD_LOCATION);
        return false;
    }
    if (!m_blockList.Store(log, writer, blocks))
        return false;
    // A count word, then one byte per program for its first cell index, which the check above kept
    // within a byte.
    WriteWord(writer, uint16_t(GetProgramCount()));
    for (int i = 0; i < GetProgramCount(); ++i)
        WriteByte(writer, uint8_t(GetProgramStart(i)));
    return writer.IsOk();
}

bool CPgc::Load(CProjectReader& reader, CDvdLog& log, const CBlockIndex& blocks, CDvdProgress* pProgress)
{
    // Nothing of the old chain outlives a read, also not a refused one.
    Clear();
    uint8_t nVersion = 0;
    // Versions 1 to kPgcRecordVersion are read; version 0 is refused.
    if (!ReadByte(reader, nVersion) || nVersion < 1 || nVersion > kPgcRecordVersion)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    uint8_t nFlags = 0, nRate = 0;
    uint32_t dwUops = 0;
    // These reads are not checked one by one. The IsOk call after the colours is what refuses a
    // short record before the command tables are read.
    ReadByte(reader, nFlags);
    ReadByte(reader, nRate);
    ReadByte(reader, m_nMenu);
    ReadByte(reader, m_nCategory);
    ReadWord(reader, m_wParentalMask);
    ReadDword(reader, dwUops);
    m_uops.SetMask(dwUops);
    if (nVersion >= kPgcFixedControls)
    {
        for (CAudioControl& audio : m_audio)
        {
            ReadByte(reader, audio.nStream);
            ReadByte(reader, audio.bEnabled);
        }
        for (CSubpictureControl& subpicture : m_subpictures)
        {
            TransferBytes(reader, subpicture.nStreams, sizeof(subpicture.nStreams));
            ReadByte(reader, subpicture.bEnabled);
        }
    }
    else
    {
        // The first records kept only the enabled entries, each with a count.
        uint16_t nCount = 0;
        // A version-1 count may not exceed the control table. Entries past the count keep what
        // Clear left in them.
        if (!ReadWord(reader, nCount) || nCount > PGC_AUDIO_CONTROLS)
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
        for (uint16_t i = 0; i < nCount; ++i)
        {
            ReadByte(reader, m_audio[i].nStream);
            m_audio[i].bEnabled = 1;
        }
        if (!ReadWord(reader, nCount) || nCount > PGC_SUBPICTURE_CONTROLS)
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
        for (uint16_t i = 0; i < nCount; ++i)
        {
            TransferBytes(reader, m_subpictures[i].nStreams, sizeof(m_subpictures[i].nStreams));
            m_subpictures[i].bEnabled = 1;
        }
    }
    ReadWord(reader, m_wNextPgc);
    ReadWord(reader, m_wPrevPgc);
    ReadWord(reader, m_wGoUpPgc);
    ReadByte(reader, m_nPlaybackMode);
    // Records before kPgcStillTime leave the PGC's still time as Clear left it.
    if (nVersion >= kPgcStillTime)
        ReadByte(reader, m_nStillTime);
    TransferBytes(reader, m_colours.colours, sizeof(m_colours.colours));
    if (!reader.IsOk())
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    // The tables are read in storage order: pre, post, cell commands from version 3 on, then the
    // cell list. Each of these logs its own error.
    if (!m_preCommands.Load(reader, log) || !m_postCommands.Load(reader, log) ||
        (nVersion >= kPgcCellCommands && !m_cellCommands.Load(reader, log)) || !m_blockList.Load(reader, log, blocks))
        return false;

    uint16_t nPrograms = 0;
    // Each program takes one byte, so the count is checked against one byte per entry.
    if (!ReadWord(reader, nPrograms) || !reader.CanHold(nPrograms, 1))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    for (uint16_t i = 0; i < nPrograms; ++i)
    {
        uint8_t nFirstCell = 0;
        ReadByte(reader, nFirstCell);
        AddProgram(nFirstCell);
    }
    if (!reader.IsOk())
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    // Menu PGCs in records before kPgcMenuEntryBit get bit 0x80 set in their category, so that
    // older projects match what newer ones store.
    if (nVersion < kPgcMenuEntryBit && m_nMenu != 0 && GetMenuType() != 0)
        m_nCategory |= 0x80;
    SetFlags(nFlags);
    // Progress moves once per PGC, to the number of bytes read so far.
    if (pProgress != nullptr)
        pProgress->SetPosition(reader.GetTransferred());
    return true;
}

// ---- PGC table ---------------------------------------------------------------------------

bool CPgcTable::Store(CProjectWriter& writer, CDvdLog& log, const CBlockIndex& blocks) const
{
    // The count goes out as a 16-bit word, so larger tables are refused before anything is
    // written.
    if (m_pgcs.GetSize() > 0xFFFF)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    WriteByte(writer, kTableRecordVersion);
    WriteByte(writer, GetFlags());
    WriteByte(writer, m_nMenu);
    WriteWord(writer, uint16_t(m_pgcs.GetSize()));
    for (uint32_t i = 0; i < m_pgcs.GetSize(); ++i)
    {
        if (!m_pgcs[i]->Store(log, writer, blocks))
        {
            log.ReportInfo(FormatString("Can't write PGC (%d)", int(i + 1)), DVD_LOCATION);
            return false;
        }
    }
    return writer.IsOk();
}

bool CPgcTable::Load(CProjectReader& reader, CDvdLog& log, const CBlockIndex& blocks, CDvdProgress* pProgress)
{
    uint8_t nVersion = 0;
    if (!ReadByte(reader, nVersion) || nVersion != kTableRecordVersion)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    // The table is marked modified and emptied before the rest is read, so a failed read leaves
    // only the PGCs read up to that point.
    SetModified();
    RemoveAll();
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    // The menu byte is read before any PGC is created, because each new PGC takes it at
    // construction.
    if (!ReadByte(reader, nFlags) || !ReadByte(reader, m_nMenu) || !ReadWord(reader, nCount) ||
        !reader.CanHold(nCount, kMinPgcRecordBytes))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    for (uint16_t i = 0; i < nCount; ++i)
    {
        CPgc* pPgc = new CPgc(m_nMenu, this);
        // The PGC joins the table before its read, so one that fails to load still stays in the
        // table.
        AddPgc(pPgc);
        if (!pPgc->Load(reader, log, blocks, pProgress))
        {
            log.ReportInfo(FormatString("Can't read PGC (%d)", int(i) + 1), DVD_LOCATION);
            return false;
        }
    }
    // Flags are applied only after every PGC has been read.
    SetFlags(nFlags);
    return true;
}

// ---- Language units ----------------------------------------------------------------------

bool CLanguageUnits::Store(CDvdLog& log, CProjectWriter& writer, const CBlockIndex& blocks) const
{
    if (m_units.GetSize() > 0xFFFF)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    WriteByte(writer, kUnitsRecordVersion);
    WriteByte(writer, GetFlags());
    WriteWord(writer, uint16_t(m_units.GetSize()));
    for (uint32_t i = 0; i < m_units.GetSize(); ++i)
    {
        // Each unit's two language bytes come before its PGC table.
        BYTE code[2];
        m_units[i]->GetLanguageBytes(code);
        TransferBytes(writer, code, sizeof(code));
        // The qualified call runs CPgcTable's Store rather than any override in the unit's class.
        if (!m_units[i]->CPgcTable::Store(writer, log, blocks))
        {
            log.ReportInfo(FormatString("Can't write LU (%d)", int(i + 1)), DVD_LOCATION);
            return false;
        }
    }
    return writer.IsOk();
}

bool CLanguageUnits::Load(CDvdLog& log, CProjectReader& reader, const CBlockIndex& blocks, CDvdProgress* pProgress)
{
    uint8_t nVersion = 0;
    if (!ReadByte(reader, nVersion) || nVersion != kUnitsRecordVersion)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    // The flags byte is not checked on its own and is applied before the units are removed. A
    // failed read shows up when the count word is read.
    ReadByte(reader, nFlags);
    SetFlags(nFlags);
    RemoveAll();
    if (!ReadWord(reader, nCount) || !reader.CanHold(nCount, kMinUnitBytes))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    for (uint16_t i = 0; i < nCount; ++i)
    {
        // The code is zeroed before the read.
        BYTE code[2] = {};
        TransferBytes(reader, code, sizeof(code));
        // The unit is added before its table is read, so a unit that fails to load stays in the
        // list.
        CLanguageUnit* pUnit = AddUnit();
        pUnit->SetLanguageBytes(code);
        if (!pUnit->CPgcTable::Load(reader, log, blocks, pProgress))
        {
            log.ReportInfo(FormatString("Can't read LU (%d)", int(i) + 1), DVD_LOCATION);
            return false;
        }
    }
    return true;
}

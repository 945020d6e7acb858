#include "DVD/source/title.h"

#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/VTS.h"
#include "DVD/source/Validator.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

namespace
{

// The header holds the title count as 16 bits at offset 0 and the offset of the table's last byte
// as 32 bits at offset 4.
const size_t PTT_HEADER_SIZE = 8;
// A chapter record is a 16-bit PGC number, then a 16-bit program number, both 1-based.
const size_t CHAPTER_SIZE = 4;
// Leads every title and title-list record in the project; Load refuses any other value.
const BYTE TITLE_RECORD_VERSION = 1;

// The title PGCs whose programs the chapters name: those of the title set
// that owns the node, or none for titles outside a title set.
CPgcTable* GetTitleSetPgcs(const CDvdObject& node)
{
    // A null result makes ResolveChapter report the PGC as out of range, and makes WriteIfo write
    // chapters unchanged.
    CDvdObject* pOwner = node.GetDomainOwner();
    if (pOwner == nullptr || pOwner->GetKind() != DVDNODE_VTS)
        return nullptr;
    return &static_cast<CVts*>(pOwner)->GetPgcTable();
}

} // namespace

// ---- CVtsTitle ------------------------------------------------------------------

CVtsTitle::CVtsTitle(CVtsTitles* pParent) : CDvdObject(DVDNODE_VTS_TITLE, pParent)
{
}

// Deep copy: each chapter entry is copied, so editing one title leaves the other alone.
CVtsTitle::CVtsTitle(const CVtsTitle& src, CVtsTitles* pParent) : CDvdObject(src, pParent)
{
    for (uint32_t i = 0; i < src.m_chapters.GetSize(); ++i)
        m_chapters.Add(new CChapterEntry(*src.m_chapters[i]));
}

bool CVtsTitle::ReadIfo(uint32_t nCount, const CIfoView& bytes)
{
    SetModified();
    m_chapters.RemoveAll();
    // The list has already been cleared, so a title whose records lie outside the bytes ends up
    // with no chapters.
    if (!bytes.Contains(0, size_t(nCount) * CHAPTER_SIZE))
        return false;
    for (uint32_t i = 0; i < nCount; ++i)
    {
        const BYTE* p = bytes.GetData() + size_t(i) * CHAPTER_SIZE;
        CChapterEntry* pChapter = new CChapterEntry;
        // A stored 0 names nothing; it wraps to the invalid index on purpose.
        pChapter->m_wPgc = WORD(GetBE16(p) - 1);
        // The program is read the same way: a stored 1 becomes program index 0.
        pChapter->m_wProgram = WORD(GetBE16(p + 2) - 1);
        m_chapters.Add(pChapter);
    }
    return true;
}

bool CVtsTitle::WriteIfo(CDvdLog& log, BYTE* pDest, uint32_t nTitle) const
{
    // Without a title set table, every chapter is written as it stands.
    const CPgcTable* pTable = GetTitleSetPgcs(*this);
    bool bStandIn = false;
    CChapterEntry standIn;
    for (uint32_t i = 0; i < m_chapters.GetSize(); ++i)
    {
        CChapterEntry chapter = *m_chapters[i];
        CString strMessage;
        if (pTable == nullptr || ResolveChapter(i, strMessage).pNode != nullptr)
        {
            standIn = chapter;
            bStandIn = true;
        }
        else
        {
            // A chapter of a damaged source that names no program: readers
            // refuse it. The chapter stays, so that every chapter number
            // the commands use still holds, and plays where the one before
            // it does (or the title's first program, or a later one). A title
            // with no program at all has nothing to play: the disc can't be
            // written so that readers take it.
            bStandIn = bStandIn || FindStandIn(i, nTitle, standIn);
            if (!bStandIn)
            {
                log.ReportError(FormatString("Chapter %u of title %u names no program (%s), and the title has no "
                                             "program to play in its place",
                                             i + 1, nTitle + 1, LPCSTR(strMessage)),
                                DVD_LOCATION);
                return false;
            }
            log.ReportWarning(FormatString("Chapter %u of title %u names no program (%s): written as program %u "
                                           "of PGC %u",
                                           i + 1, nTitle + 1, LPCSTR(strMessage), unsigned(standIn.m_wProgram + 1),
                                           unsigned(standIn.m_wPgc + 1)),
                              DVD_LOCATION);
            chapter = standIn;
        }
        // Written 1-based, so index 0 becomes 1, and an index of 0xFFFF wraps back to 0.
        PutBE16(pDest + CHAPTER_SIZE * i, WORD(chapter.m_wPgc + 1));
        PutBE16(pDest + CHAPTER_SIZE * i + 2, WORD(chapter.m_wProgram + 1));
    }
    return true;
}

bool CVtsTitle::FindStandIn(uint32_t nChapter, uint32_t nTitle, CChapterEntry& standIn) const
{
    const CPgcTable* pTable = GetTitleSetPgcs(*this);
    // First choice: program 1 of the first PGC that has programs and whose title number is this
    // title's 1-based number.
    for (uint32_t p = 0; pTable != nullptr && p < pTable->GetPgcCount(); ++p)
        if (pTable->GetPgc(p)->GetTitleNumber() == nTitle + 1 && pTable->GetPgc(p)->GetProgramCount() > 0)
        {
            standIn.m_wPgc = WORD(p);
            standIn.m_wProgram = 0;
            return true;
        }
    CString strMessage;
    // Otherwise, the first later chapter that resolves. Earlier chapters are not searched here;
    // WriteIfo carries those along itself.
    for (uint32_t k = nChapter + 1; k < m_chapters.GetSize(); ++k)
        if (ResolveChapter(k, strMessage).pNode != nullptr)
        {
            standIn = *m_chapters[k];
            return true;
        }
    return false;
}

bool CVtsTitle::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    // Each check runs before the ||, so every chapter is checked even after a report.
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_chapters.GetSize(); ++i)
        bReported = validator.Check(GetChapterReference(i), messages) || bReported;
    return bReported;
}

uint32_t CVtsTitle::AddChapter(const CChapterEntry& chapter)
{
    SetModified();
    const uint32_t nIndex = m_chapters.Add(new CChapterEntry(chapter));
    // Only the title's first chapter marks its PGC as the entry.
    UpdatePgcTitleNumber(chapter.m_wPgc, m_chapters.GetSize() == 1, false);
    return nIndex;
}

bool CVtsTitle::UpdatePgcTitleNumber(uint32_t nPgc, bool bEntry, bool bForce)
{
    const CVtsTitles* pTitles = static_cast<const CVtsTitles*>(GetParent());
    CPgcTable* pTable = GetTitleSetPgcs(*this);
    if (!pTable || !pTitles || nPgc >= pTable->GetPgcCount())
        return false;
    CPgc* pPgc = pTable->GetPgc(nPgc);
    BYTE nCategory = pPgc->m_nCategory;
    // The low seven bits of the category hold the title number and the top bit the entry flag. A
    // PGC that already has a title number keeps it unless forced.
    if ((nCategory & 0x7F) != 0 && !bForce)
        return true;
    // The title number is this title's 1-based position in the parent. For example, the third
    // title writes 3, or 0x83 with the entry flag.
    nCategory = BYTE((nCategory & 0x80) | ((pTitles->GetChildIndex(this) + 1) & 0x7F));
    if (bEntry)
        nCategory |= 0x80;
    pPgc->m_nCategory = nCategory;
    pPgc->SetModified();
    return true;
}

// Checks in order: chapter in range, PGC not invalid, PGC in the table, program not invalid,
// program within the PGC. The first failure fills strMessage and returns an empty reference.
CDvdReference CVtsTitle::ResolveChapter(uint32_t nChapter, CString& strMessage) const
{
    const uint32_t nCount = m_chapters.GetSize();
    if (nChapter >= nCount)
    {
        strMessage = FormatString("Chapter %d is requested while there are only %d Chapters in the Title.",
                                  int(nChapter + 1), int(nCount));
        return CDvdReference();
    }
    const CChapterEntry* pChapter = m_chapters[nChapter];
    if (pChapter->m_wPgc == INVALID_CHAPTER_INDEX)
    {
        strMessage = "Reference to invalid PGC. Was it deleted?";
        return CDvdReference();
    }
    const CPgcTable* pTable = GetTitleSetPgcs(*this);
    const uint32_t nPgcs = pTable ? pTable->GetPgcCount() : 0;
    if (pChapter->m_wPgc >= nPgcs)
    {
        strMessage = FormatString("Reference to PGC %d while there are only %d PGC(s) available in the VTS.",
                                  pChapter->m_wPgc + 1, int(nPgcs));
        return CDvdReference();
    }
    if (pChapter->m_wProgram == INVALID_CHAPTER_INDEX)
    {
        strMessage = "Reference to invalid Program. Was it deleted?";
        return CDvdReference();
    }
    CPgc* pPgc = pTable->GetPgc(pChapter->m_wPgc);
    if (pChapter->m_wProgram >= pPgc->GetProgramCount())
    {
        strMessage = FormatString("Reference to Program %d while there are only %d Program(s) available in PGC %d.",
                                  pChapter->m_wProgram + 1, pPgc->GetProgramCount(), pChapter->m_wPgc + 1);
        return CDvdReference();
    }
    return CDvdReference(pPgc, PGCFIELD_PROGRAM, pChapter->m_wProgram);
}

CDvdReference CVtsTitle::GetChapterReference(uint32_t nChapter) const
{
    if (nChapter >= m_chapters.GetSize())
        return CDvdReference();
    return CDvdReference(const_cast<CVtsTitle*>(this), 1, nChapter);
}

// Chapters are stored 0-based as held. Write errors surface through the writer, which
// CVtsTitles::Store checks.
bool CVtsTitle::Store(CProjectWriter& writer) const
{
    WriteByte(writer, TITLE_RECORD_VERSION);
    WriteByte(writer, GetFlags());
    WriteWord(writer, WORD(m_chapters.GetSize()));
    for (uint32_t i = 0; i < m_chapters.GetSize(); ++i)
    {
        WriteWord(writer, m_chapters[i]->m_wPgc);
        WriteWord(writer, m_chapters[i]->m_wProgram);
    }
    return true;
}

bool CVtsTitle::Load(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress)
{
    uint8_t nVersion = 0;
    // The version is checked before anything is cleared, so a wrong record leaves the title as it
    // was.
    if (!ReadByte(reader, nVersion) || nVersion != TITLE_RECORD_VERSION)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    SetModified();
    m_chapters.RemoveAll();
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    // CanHold refuses a count whose chapters can't fit in what the reader has left, before any
    // entry is allocated.
    if (!ReadByte(reader, nFlags) || !ReadWord(reader, nCount) || !reader.CanHold(nCount, CHAPTER_SIZE))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    SetFlags(nFlags);
    for (uint16_t i = 0; i < nCount; ++i)
    {
        CChapterEntry* pChapter = new CChapterEntry;
        // Each entry is added before it is read, so a short record leaves the chapters read so far
        // in place.
        m_chapters.Add(pChapter);
        if (!ReadWord(reader, pChapter->m_wPgc) || !ReadWord(reader, pChapter->m_wProgram))
        {
            log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
            return false;
        }
    }
    if (pProgress)
        pProgress->SetPosition(reader.GetTransferred());
    return true;
}

// ---- CVtsTitles -----------------------------------------------------------------

CVtsTitles::CVtsTitles(CDvdObject* pParentVts) : CDvdObject(DVDNODE_VTS_TITLES, pParentVts)
{
}

int CVtsTitles::GetChildIndex(const CDvdObject* pChild) const
{
    // Compares against the child's Self(). A null child, or one this list does not hold, gives -1.
    const CDvdObject* pNode = pChild ? pChild->Self() : nullptr;
    for (uint32_t i = 0; i < m_titles.GetSize(); ++i)
        if (m_titles[i] == pNode)
            return int(i);
    return -1;
}

bool CVtsTitles::IsModified() const
{
    // The list counts as modified when it or any of its titles is.
    if (CDvdObject::IsModified())
        return true;
    for (uint32_t i = 0; i < m_titles.GetSize(); ++i)
        if (m_titles[i]->IsModified())
            return true;
    return false;
}

void CVtsTitles::ClearModified()
{
    CDvdObject::ClearModified();
    for (uint32_t i = 0; i < m_titles.GetSize(); ++i)
        m_titles[i]->ClearModified();
}

bool CVtsTitles::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    for (uint32_t i = 0; i < m_titles.GetSize(); ++i)
        bReported = m_titles[i]->Validate(validator, messages) || bReported;
    return bReported;
}

uint32_t CVtsTitles::AddTitle(const CChapterEntry& chapter)
{
    CVtsTitle* pTitle = new CVtsTitle(this);
    // The title is added before its chapter, so GetChildIndex finds it when AddChapter writes the
    // PGC's title number.
    const uint32_t nIndex = m_titles.Add(pTitle);
    pTitle->AddChapter(chapter);
    return nIndex;
}

CDvdReference CVtsTitles::GetEntryPgc(uint32_t nTitle, CString& strMessage) const
{
    if (nTitle >= m_titles.GetSize())
    {
        strMessage = FormatString("Title %d is requested while there are only %d Titles in the VTS.", int(nTitle + 1),
                                  int(m_titles.GetSize()));
        return CDvdReference();
    }
    const CPgcTable* pTable = GetTitleSetPgcs(*this);
    CGrowArray<WORD> pgcs;
    // Without a title set table the list stays empty, and the title reports no entry PGC.
    if (pTable)
        pTable->GetPgcsOfTitle(nTitle, pgcs);
    CPgc* pEntry = nullptr;
    // Exactly one of the title's PGCs may be an entry; a second one fails at once.
    for (int32_t i = 0; i < pgcs.GetSize(); ++i)
    {
        CPgc* pPgc = pTable->GetPgc(pgcs[i]);
        if (!pPgc->IsEntry())
            continue;
        if (pEntry)
        {
            strMessage = FormatString("Title %d has more than one entry PGC.", int(nTitle + 1));
            return CDvdReference();
        }
        pEntry = pPgc;
    }
    if (!pEntry)
    {
        strMessage = FormatString("Title %d has no entry PGC set.", int(nTitle + 1));
        return CDvdReference();
    }
    return CDvdReference(pEntry, 0, 0);
}

bool CVtsTitles::ReadIfo(CDvdLog& log, const CIfoView& bytes)
{
    SetModified();
    m_titles.RemoveAll();

    WORD nCount = 0;
    DWORD dwEnd = 0;
    // The count is at offset 0 and the last-byte offset at 4; a header that doesn't fit is
    // refused.
    if (!bytes.Get16(0, nCount) || !bytes.Get32(4, dwEnd))
    {
        log.ReportError("Chapter table is truncated", DVD_LOCATION);
        return false;
    }
    // Offsets and counts are taken as they stand, as players take them; only
    // a list that would be read past the bytes of the image is refused.
    if (!bytes.Contains(PTT_HEADER_SIZE, 4 * size_t(nCount)))
    {
        log.ReportError("Chapter table is truncated", DVD_LOCATION);
        return false;
    }

    m_titles.SetSize(nCount);
    for (WORD i = 0; i < nCount; ++i)
    {
        const DWORD dwStart = GetBE32(bytes.GetData() + PTT_HEADER_SIZE + 4 * size_t(i));
        // Each title's chapters run to the next title's offset, and the last title's run to one
        // past the end field. For example, two titles at 16 and 24 with end 31 get (24 - 16) / 4 =
        // 2 and (32 - 24) / 4 = 2 chapters.
        const DWORD dwNext =
            i + 1 < nCount ? GetBE32(bytes.GetData() + PTT_HEADER_SIZE + 4 * size_t(i + 1)) : DWORD(dwEnd + 1);
        const WORD nChapters = WORD((dwNext - dwStart) / CHAPTER_SIZE);
        CVtsTitle* pTitle = new CVtsTitle(this);
        m_titles.SetAt(i, pTitle);
        // Offsets count from the start of the table.
        if (!pTitle->ReadIfo(nChapters, bytes.From(dwStart)))
        {
            log.ReportError(FormatString("Chapter list of title %d lies outside the table", i + 1), DVD_LOCATION);
            return false;
        }
    }
    return true;
}

uint32_t CVtsTitles::GetIfoSize() const
{
    // The header, plus a 4-byte offset per title, plus each title's chapter list.
    uint32_t nSize = PTT_HEADER_SIZE;
    for (uint32_t i = 0; i < m_titles.GetSize(); ++i)
        nSize += 4 + m_titles[i]->GetIfoSize();
    return nSize;
}

bool CVtsTitles::WriteIfo(CDvdLog& log, BYTE* pDest) const
{
    const uint32_t nCount = m_titles.GetSize();
    PutBE16(pDest, WORD(nCount));
    // Chapter lists follow the offset array: with two titles, the first list starts at 8 + 4 * 2 =
    // 16.
    uint32_t nOffset = PTT_HEADER_SIZE + 4 * nCount;
    for (uint32_t i = 0; i < nCount; ++i)
    {
        PutBE32(pDest + PTT_HEADER_SIZE + 4 * i, nOffset);
        if (!m_titles[i]->WriteIfo(log, pDest + nOffset, i))
            return false;
        nOffset += m_titles[i]->GetIfoSize();
    }
    // The end field holds the offset of the last byte written, which ReadIfo turns back with + 1.
    PutBE32(pDest + 4, nOffset - 1);
    // A layout whose size differs from GetIfoSize is refused.
    if (nOffset != GetIfoSize())
    {
        log.ReportError("bad size", DVD_LOCATION);
        return false;
    }
    return true;
}

void CVtsTitles::GiveChaptersToEmptyTitles(CDvdLog& log, uint32_t nVts)
{
    // Only titles inside a title set can resolve programs.
    if (GetTitleSetPgcs(*this) == nullptr)
        return;
    for (uint32_t t = 0; t < m_titles.GetSize(); ++t)
    {
        CChapterEntry chapter;
        // With no chapters, FindStandIn can only find a PGC of the title, giving program 1 of the
        // first such PGC. Titles with no such PGC stay empty.
        if (m_titles[t]->GetChapterCount() > 0 || !m_titles[t]->FindStandIn(0, t, chapter))
            continue;
        // As the title's first chapter, it also marks that PGC as entry when the PGC's title
        // number isn't set yet.
        m_titles[t]->AddChapter(chapter);
        log.ReportWarning(FormatString("Title %u of VTS %u has no chapter: written with one, program 1 of PGC %u",
                                       t + 1, nVts, unsigned(chapter.m_wPgc + 1)),
                          DVD_LOCATION);
    }
}

CVtsTitles& CVtsTitles::operator=(const CVtsTitles& src)
{
    // Self-assignment guard: without it, clearing first would delete the source's titles.
    if (&src == this)
        return *this;
    m_titles.RemoveAll();
    for (uint32_t i = 0; i < src.m_titles.GetSize(); ++i)
    {
        const CVtsTitle* pSource = src.m_titles[i];
        // Titles are deep copied and reparented to this list. The base part is assigned last.
        CVtsTitle* pTitle = new CVtsTitle(*pSource, this);
        m_titles.Add(pTitle);
    }
    CDvdObject::operator=(src);
    return *this;
}

bool CVtsTitles::Store(CDvdLog& log, CProjectWriter& writer) const
{
    WriteByte(writer, TITLE_RECORD_VERSION);
    WriteByte(writer, GetFlags());
    // Title results are not checked one by one; writer.IsOk reports any failure.
    WriteWord(writer, WORD(m_titles.GetSize()));
    for (uint32_t i = 0; i < m_titles.GetSize(); ++i)
        m_titles[i]->Store(writer);
    return writer.IsOk();
}

bool CVtsTitles::Load(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress)
{
    uint8_t nVersion = 0;
    if (!ReadByte(reader, nVersion) || nVersion != TITLE_RECORD_VERSION)
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    SetModified();
    m_titles.RemoveAll();
    uint8_t nFlags = 0;
    uint16_t nCount = 0;
    // A title record is at least its version, flags and chapter count.
    if (!ReadByte(reader, nFlags) || !ReadWord(reader, nCount) || !reader.CanHold(nCount, 4))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        return false;
    }
    SetFlags(nFlags);
    m_titles.SetSize(nCount);
    for (uint16_t i = 0; i < nCount; ++i)
    {
        CVtsTitle* pTitle = new CVtsTitle(this);
        m_titles.SetAt(i, pTitle);
        // When a title fails, an info line with its 1-based number follows the title's own error.
        if (!pTitle->Load(log, reader, pProgress))
        {
            log.ReportInfo(FormatString("Can't read Title (%d)", i + 1), DVD_LOCATION);
            return false;
        }
    }
    return true;
}

#include "DVD/source/DVD.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/IfoWrite.h"
#include "DVD/source/PGC.h"
#include "DVD/source/ProjectStream.h"
#include "DVD/source/Validator.h"
#include "DVD/source/title.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/StockCells.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/DvdProgress.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The project record of the disc: version byte, then (from version 2 on) a
// marker byte that must not be 0.
constexpr uint8_t kDvdRecordVersion = 2;
constexpr uint8_t kDvdRecordMarker = 1;
// A disc holds at most 99 title sets.
constexpr uint16_t kMaxTitleSets = 99;
// Each field of the disc record that moved whole sets the stream's ok flag
// again: a short transfer inside a record below it was that record's to
// judge, and the flag then tells of the disc's own fields.
template <class Stream>
bool SetOkWhenWhole(Stream& stream, bool bWhole)
{
    if (bWhole)
        stream.SetOk(true);
    return bWhole;
}

// The folder of a read or a write, with its separator, is held in a buffer
// of this many bytes, its NUL included. A longer one is refused rather than
// cut: a project stores the folder of every source VOB set in as many bytes,
// and a disc read from a longer one could be saved but not loaded again.
constexpr size_t kFolderBufferSize = 1024;

// What a DVD-Video file name says: its title set (0 for VIDEO_TS), its file
// number (0 for the IFO, its backup and the menu VOB) and whether it is a
// VOB; false for any other name, which an export never touches.
bool ParseDvdVideoName(const std::string& name, unsigned& nVts, unsigned& nFile, bool& bVob)
{
    const auto isDigit = [&](size_t i) { return name[i] >= '0' && name[i] <= '9'; };
    size_t nDot = 0;
    if (name.size() == 12 && name.compare(0, 9, "VIDEO_TS.") == 0)
    {
        nVts = 0;
        nFile = 0;
        nDot = 8;
    }
    else if (name.size() == 12 && name.compare(0, 4, "VTS_") == 0 && isDigit(4) && isDigit(5) && name[6] == '_' &&
             isDigit(7) && name[8] == '.')
    {
        nVts = unsigned(name[4] - '0') * 10 + unsigned(name[5] - '0');
        nFile = unsigned(name[7] - '0');
        nDot = 8;
        if (nVts == 0)
            return false;
    }
    else
        return false;
    const std::string ext = name.substr(nDot + 1);
    bVob = ext == "VOB";
    return bVob || ext == "IFO" || ext == "BUP";
}

// After a whole write, the DVD-Video files of the folder inside the VMG
// and the title sets the disc has that it does not use (a menu VOB it has
// no menus for, title VOB files behind its own) are removed, each named in
// the log: such a leftover of an earlier disc would be taken for part of
// this one, and would move the sectors of every later title set in an image
// of the folder. The files of title sets beyond the disc's are another
// disc's to keep or remove. A file that cannot be removed is a warning. An
// update export leaves the title VOB files of a domain it did not write as
// they were: the files numbered without a gap from 1 are the domain's.
void RemoveFilesOutsideLayout(CDvdLog& log, const std::string& folder, bool bVmgMenus,
                              const std::vector<bool>& vtsMenus)
{
    std::vector<std::string> names;
    if (!kx::ListFiles(folder, names))
        return;
    std::vector<unsigned> titleFiles(vtsMenus.size() + 1, 0);
    for (size_t n = 1; n < titleFiles.size(); ++n)
        while (titleFiles[n] < 9 &&
               kx::FileExists(folder + LPCSTR(FormatString("VTS_%02u_%u.VOB", unsigned(n), titleFiles[n] + 1))))
            ++titleFiles[n];
    for (const std::string& name : names)
    {
        unsigned nVts = 0;
        unsigned nFile = 0;
        bool bVob = false;
        if (!ParseDvdVideoName(name, nVts, nFile, bVob) || nVts > vtsMenus.size())
            continue;
        bool bKept = true;
        if (nFile == 0 && bVob)
            bKept = nVts == 0 ? bVmgMenus : bool(vtsMenus[nVts - 1]);
        else if (nFile > 0)
            bKept = bVob && nFile <= titleFiles[nVts];
        if (bKept)
            continue;
        RemoveExportedFile(log, folder, name, "which the written disc does not have");
    }
}

// A domain whose every cell is blank (its VOBs lost, or every block hidden)
// plays only the stock cells' video, MPEG-2 at 4:3 and the blank cells'
// picture size: its attributes say so, whatever the source domain's video
// was, so that a player sets up for what it gets.
void DescribeBlankVideo(CDvdLog& log, CAngleBlockList& domain, const CString& name)
{
    int nFrameRate = 0;
    int nWidth = 0;
    int nHeight = 0;
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
    {
        const CAngleBlock& block = *domain.GetBlock(b);
        for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
        {
            const CVobCell* pIlvu = block.GetIlvu(a);
            if (pIlvu == nullptr || !pIlvu->IsStock())
                return;
            if (nFrameRate == 0 && !GetStockPictureSize(*pIlvu, nWidth, nHeight))
                nWidth = 0;
            nFrameRate = pIlvu->GetFrameRate();
        }
    }
    if (nFrameRate == 0)
        return;
    const BYTE nStandard = nFrameRate == 25 ? 1 : 0;
    if (nWidth == 0)
    {
        nWidth = 720;
        nHeight = nStandard == 1 ? 576 : 480;
    }
    CVideoAttributes video;
    video.bytes[0] = BYTE(0x40 | nStandard << 4 | 0x03); // 4:3, no display modes
    video.bytes[1] = 0;
    video.SetPictureSize(nWidth, nHeight);
    const CVideoAttributes& stated = domain.GetStreams().GetVideo();
    if (stated.bytes[0] == video.bytes[0] && stated.bytes[1] == video.bytes[1])
        return;
    CStreamSet streams(domain.GetStreams(), nullptr);
    streams.SetVideo(video);
    domain.SetStreams(streams);
    log.ReportWarning(FormatString("Every cell of %s is blank: its video attributes are written as the blank cells' "
                                   "(MPEG-2, %dx%d, 4:3)",
                                   LPCSTR(name), nWidth, nHeight),
                      DVD_LOCATION);
}

// The folder with a separator at its end, or false when it does not fit the
// folder buffer.
bool MakeFolderPath(const char* pszFolder, std::string& path)
{
    path = pszFolder != nullptr ? pszFolder : "";
    if (path.empty() || !kx::IsPathSeparator(path.back()))
        path += kx::NativePathSeparator();
    return path.size() < kFolderBufferSize;
}

const char kPathTooLong[] = "Path to DVD is too long.";
} // namespace

CDvdObserver::~CDvdObserver() = default;

CDvd::CDvd() : CDvdObject(DVDNODE_DVD, nullptr), m_vmg(this)
{
    Reset();
}

CDvd::CDvd(const CDvd& src) : CDvdObject(src, nullptr), m_vmg(this)
{
    *this = src;
}

CDvd& CDvd::operator=(const CDvd& src)
{
    if (this == &src)
        return *this;
    Clear();
    m_vmg = src.m_vmg;
    for (uint32_t i = 0; i < src.m_titleSets.GetSize(); ++i)
    {
        if (const CVts* pVts = src.m_titleSets[i])
            AddVtsCopy(*pVts);
    }
    CDvdObject::operator=(src);
    return *this;
}

CDvd::~CDvd()
{
    Clear();
}

int CDvd::GetChildIndex(const CDvdObject* pChild) const
{
    if (pChild == nullptr)
        return -1;
    const CDvdObject* pSelf = pChild->Self();
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        if (m_titleSets[i] == pSelf)
            return static_cast<int>(i);
    }
    return -1;
}

bool CDvd::IsModified() const
{
    if (CDvdObject::IsModified() || m_vmg.IsModified())
        return true;
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        if (m_titleSets[i] != nullptr && m_titleSets[i]->IsModified())
            return true;
    }
    return false;
}

void CDvd::ClearModified()
{
    CDvdObject::ClearModified();
    m_vmg.ClearModified();
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        if (m_titleSets[i] != nullptr)
            m_titleSets[i]->ClearModified();
    }
}

bool CDvd::Validate(CDvdValidator& validator, CDvdValidationMessages& messages)
{
    messages.RemoveAll();
    bool bReported = validator.Check(CDvdReference(this, 0, 0), messages);
    bReported = m_vmg.Validate(validator, messages) || bReported;
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        if (m_titleSets[i] != nullptr)
            bReported = m_titleSets[i]->Validate(validator, messages) || bReported;
    }
    return bReported;
}

void CDvd::Invalidate()
{
    m_vmg.Invalidate();
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        if (m_titleSets[i] != nullptr)
            m_titleSets[i]->Invalidate();
    }
}

void CDvd::Notify(CDvdObject* pSender, int nCode, intptr_t a, intptr_t b)
{
    if (nCode == DVDNOTICE_CLEAR_MARKS)
        SetFlags(static_cast<uint8_t>(GetFlags() & ~DVDFLAG_MARK));
    m_vmg.Notify(pSender, nCode, a, b);
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        if (m_titleSets[i] != nullptr)
            m_titleSets[i]->Notify(pSender, nCode, a, b);
    }
}

unsigned CDvd::GetChildCount() const
{
    return m_titleSets.GetSize() + 1;
}

CDvdObject* CDvd::GetChild(unsigned nIndex) const
{
    if (nIndex == 0)
        return const_cast<CVmg*>(&m_vmg);
    return m_titleSets.GetAt(nIndex - 1);
}

CString CDvd::GetChildName(unsigned nIndex) const
{
    if (nIndex == 0)
        return CString("Video Manager");
    if (nIndex <= m_titleSets.GetSize())
        return FormatString("Video Title Set %d", int(nIndex));
    return CString();
}

CVts* CDvd::AddVtsCopy(const CVts& src)
{
    CVts* pVts = new CVts(src, this);
    m_titleSets.Add(pVts);
    return pVts;
}

void CDvd::Clear()
{
    SetModified();
    m_vmg.Clear();
    m_titleSets.RemoveAll();
}

void CDvd::Reset()
{
    Clear();
    // The VMG keeps its parental records through a clear; a reset disc has
    // none, so that the next read cannot add to stale ones.
    m_vmg.RemoveParentalRecords();
    m_titleSets.Add(new CVts(this));
}

void CDvd::NotifyAction(CDvdObject* pNode, const char* pszAction, const char* pszPath)
{
    if (m_pObserver == nullptr)
        return;
    CDvdChange change;
    change.nKind = DVDCHANGE_ACTION;
    change.pNode = pNode;
    change.strAction = pszAction;
    change.strPath = pszPath;
    m_pObserver->OnChange(change);
}

void CDvd::NotifyNodeChanged(CDvdObject* pNode)
{
    if (pNode != nullptr)
    {
        if (CDvdObject* pOwner = pNode->GetDomainOwner())
            pOwner->Invalidate();
    }
    if (m_pObserver == nullptr)
        return;
    CDvdChange change;
    change.nKind = DVDCHANGE_NODE_CHANGED;
    change.pNode = pNode;
    m_pObserver->OnChange(change);
}

bool CDvd::Read(CDvdLog& log, const char* pszFolder, CDvdProgress* pProgress)
{
    Clear();
    log.ReportInfo(FormatString("Read DVD from: %s", pszFolder != nullptr ? pszFolder : ""), DVD_LOCATION);

    std::string folder;
    if (!MakeFolderPath(pszFolder, folder))
    {
        log.ReportError(kPathTooLong, DVD_LOCATION);
        Reset();
        return false;
    }
    if (!kx::FolderExists(folder))
    {
        log.ReportError("Path to DVD does not exist.", DVD_LOCATION);
        Reset();
        return false;
    }

    if (pProgress != nullptr)
        pProgress->SetText("Reading VMG.");
    uint16_t nTitleSets = 0;
    CParentalTableArray parentalTables;
    if (!m_vmg.ReadIfo(log, folder.c_str(), nTitleSets, parentalTables, pProgress))
    {
        log.ReportInfo("can't load VMG.", DVD_LOCATION);
        Reset();
        return false;
    }
    if (parentalTables.GetSize() > 0 && parentalTables.GetSize() < nTitleSets)
        log.ReportWarning("Parental Management Info is not available for some Title Sets.", DVD_LOCATION);

    if (pProgress != nullptr)
    {
        pProgress->SetRange(nTitleSets);
        pProgress->Advance(0);
    }
    const CParentalRecordArray noParentalRecords;
    for (unsigned n = 1; n <= nTitleSets; ++n)
    {
        PrintfToSink(pProgress, "Reading VTS %d.", int(n));
        CVts* pVts = new CVts(this);
        m_titleSets.Add(pVts);
        const CParentalRecordArray* pParental = parentalTables.GetAt(n - 1u);
        if (!pVts->ReadIfo(log, pParental != nullptr ? *pParental : noParentalRecords, folder.c_str(),
                           static_cast<uint8_t>(n), pProgress))
        {
            log.ReportInfo(FormatString("can't load VTS %d", int(n)), DVD_LOCATION);
            Reset();
            return false;
        }
        if (pProgress != nullptr)
        {
            pProgress->Advance(1);
            if (pProgress->IsCancelled())
            {
                log.ReportCancel();
                Reset();
                return false;
            }
        }
    }

    // A title table that lost every entry (a damaged source) leaves every
    // title out of reach, and readers refuse it: the title sets' titles are
    // listed in their order.
    CVmgTitles& titles = m_vmg.GetTitles();
    if (titles.GetEntryCount() == 0)
    {
        for (uint32_t v = 0; v < m_titleSets.GetSize() && v < VMGTITLE_UNDEFINED; ++v)
            for (uint32_t t = 0; t < m_titleSets[v]->GetTitles().GetTitleCount() && t < VMGTITLE_UNDEFINED; ++t)
            {
                CVmgTitleEntry entry;
                entry.nVts = BYTE(v);
                entry.nTitle = BYTE(t);
                titles.AddEntry(entry);
            }
        if (titles.GetEntryCount() > 0)
            log.ReportWarning(FormatString("The disc's title table lists no title: the title sets' %u title(s) are "
                                           "listed in their order",
                                           unsigned(titles.GetEntryCount())),
                              DVD_LOCATION);
    }

    // A disc whose First Play was lost (its offset zeroed) starts nowhere:
    // players and readers find no cell to play. It gets one that jumps to
    // title 1. So does a First Play that lost its commands (a damaged
    // command-table offset) and has no cell to play and no VMG menu to end
    // in.
    CPgc* pFirstPlay = m_vmg.GetFirstPlayPgc();
    if (pFirstPlay == nullptr && titles.GetEntryCount() > 0)
    {
        m_vmg.CreateFirstPlayPgc();
        BYTE jump[PGC_COMMAND_SIZE];
        WriteFirstTitleJump(jump);
        m_vmg.GetFirstPlayPgc()->m_preCommands.Add(jump);
        log.ReportWarning("The disc has no First Play PGC: one that jumps to title 1 is given to it", DVD_LOCATION);
    }
    else if (pFirstPlay != nullptr && titles.GetEntryCount() > 0 && pFirstPlay->m_preCommands.GetCount() == 0 &&
             pFirstPlay->m_postCommands.GetCount() == 0 && pFirstPlay->m_cellCommands.GetCount() == 0 &&
             pFirstPlay->GetCellCount() == 0 && pFirstPlay->m_wNextPgc == 0 &&
             m_vmg.GetLanguageUnits().GetUnitCount() == 0)
    {
        BYTE jump[PGC_COMMAND_SIZE];
        WriteFirstTitleJump(jump);
        pFirstPlay->m_preCommands.Add(jump);
        log.ReportWarning("The disc's First Play PGC leads nowhere: a jump to title 1 is given to it", DVD_LOCATION);
    }

    RemoveOrphanBlocks();
    return true;
}

void CDvd::RemoveOrphanBlocks()
{
    m_vmg.RemoveOrphanMenuBlocks();
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        m_titleSets[i]->RemoveOrphanMenuBlocks();
        m_titleSets[i]->RemoveOrphanTitleBlocks();
    }
}

bool CDvd::IsPal() const
{
    auto statesVideo = [](const CAngleBlockList& domain) { return domain.GetStreams().GetVideo().IsStated(); };
    const CAngleBlockList* pDomain = statesVideo(m_vmg.GetMenuDomain()) ? &m_vmg.GetMenuDomain() : nullptr;
    for (uint32_t i = 0; pDomain == nullptr && i < m_titleSets.GetSize(); ++i)
    {
        if (statesVideo(m_titleSets[i]->GetMenuDomain()))
            pDomain = &m_titleSets[i]->GetMenuDomain();
        else if (statesVideo(m_titleSets[i]->GetTitleDomain()))
            pDomain = &m_titleSets[i]->GetTitleDomain();
    }
    return pDomain != nullptr && pDomain->IsPal();
}

bool CDvd::Write(CDvdLog& log, const char* pszFolder, bool bModifiedOnly, CDvdProgress* pProgress, bool bWriteIfo)
{
    std::string folder;
    if (!MakeFolderPath(pszFolder, folder))
    {
        log.ReportError(kPathTooLong, DVD_LOCATION);
        return false;
    }
    if (pProgress != nullptr)
    {
        pProgress->SetRange(GetSourceSize());
        pProgress->Advance(0);
    }

    DescribeBlankVideo(log, m_vmg.GetMenuDomain(), "the VMG menus");
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        DescribeBlankVideo(log, m_titleSets[i]->GetMenuDomain(), FormatString("the VTS %u menus", unsigned(i + 1)));
        DescribeBlankVideo(log, m_titleSets[i]->GetTitleDomain(), FormatString("the VTS %u titles", unsigned(i + 1)));
        m_titleSets[i]->GetTitles().GiveChaptersToEmptyTitles(log, i + 1);
    }
    // A failed write leaves every file as it is: those it wrote, and those
    // of an earlier disc that the user chose to keep, but for the IFO and
    // BUP of a title set or the VMG whose VOB files it had begun to replace.
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        const unsigned n = i + 1;
        if (m_titleSets[i]->Write(log, folder.c_str(), bModifiedOnly, static_cast<uint8_t>(n), pProgress, bWriteIfo) ==
            0)
        {
            log.ReportInfo(FormatString("Can't write VTS %d.", int(n)), DVD_LOCATION);
            return false;
        }
    }
    if (m_vmg.Write(log, folder.c_str(), bModifiedOnly, m_titleSets, pProgress, bWriteIfo) == 0)
    {
        log.ReportInfo("Can't write VMG.", DVD_LOCATION);
        return false;
    }
    std::vector<bool> vtsMenus;
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
        vtsMenus.push_back(m_titleSets[i]->GetMenuDomain().GetBlockCount() > 0);
    RemoveFilesOutsideLayout(log, folder, m_vmg.GetMenuDomain().GetBlockCount() > 0, vtsMenus);
    return true;
}

uint32_t CDvd::ReportStructureMessages(CDvdLog& log)
{
    const std::vector<CString> lines = CDvdStructureValidator::CheckDisc(*this);
    for (const CString& line : lines)
        log.ReportWarning(line, DVD_LOCATION);
    return static_cast<uint32_t>(lines.size());
}

std::vector<const CAngleBlockList*> CDvd::GetDomains() const
{
    std::vector<const CAngleBlockList*> domains;
    domains.push_back(&m_vmg.GetMenuDomain());
    for (uint32_t i = 0; i < m_titleSets.GetSize(); ++i)
    {
        domains.push_back(&m_titleSets[i]->GetMenuDomain());
        domains.push_back(&m_titleSets[i]->GetTitleDomain());
    }
    return domains;
}

std::vector<CAngleBlockList*> CDvd::GetDomains()
{
    std::vector<CAngleBlockList*> domains;
    for (const CAngleBlockList* pDomain : static_cast<const CDvd*>(this)->GetDomains())
        domains.push_back(const_cast<CAngleBlockList*>(pDomain));
    return domains;
}

bool CDvd::TakeWrittenAddresses(const CDvd& written)
{
    const std::vector<CAngleBlockList*> own = GetDomains();
    const std::vector<const CAngleBlockList*> other = written.GetDomains();
    const auto pairs = [&](const std::function<void(CVobCell&, const CVobCell&)>& take)
    {
        if (own.size() != other.size())
            return false;
        for (size_t d = 0; d < own.size(); ++d)
        {
            if (own[d]->GetBlockCount() != other[d]->GetBlockCount())
                return false;
            for (uint32_t b = 0; b < own[d]->GetBlockCount(); ++b)
            {
                const CAngleBlock& block = *own[d]->GetBlock(b);
                const CAngleBlock& counterpart = *other[d]->GetBlock(b);
                if (block.GetIlvuCount() != counterpart.GetIlvuCount())
                    return false;
                for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
                    if (block.GetIlvu(a) != nullptr && counterpart.GetIlvu(a) != nullptr)
                        take(*block.GetIlvu(a), *counterpart.GetIlvu(a));
            }
        }
        return true;
    };
    // Half the addresses of one export and half of another would be worse
    // than none: the pairing is checked whole before anything is taken.
    if (!pairs([](CVobCell&, const CVobCell&) {}))
        return false;
    pairs([](CVobCell& ilvu, const CVobCell& counterpart) { ilvu.TakeWrittenAddresses(counterpart); });
    return true;
}

bool CDvd::Store(CDvdLog& log, CProjectWriter& writer, CDvdProgress* pProgress)
{
    const uint32_t nTitleSets = m_titleSets.GetSize();
    if (pProgress != nullptr)
    {
        pProgress->SetRange(uint64_t(nTitleSets) + 1);
        pProgress->Advance(0);
    }
    // A writer that comes short stays short (a full disk; the archive
    // throws), so the flag a short field leaves cleared fails the record
    // after it, which names itself.
    SetOkWhenWhole(writer, WriteByte(writer, kDvdRecordVersion));
    SetOkWhenWhole(writer, WriteByte(writer, kDvdRecordMarker));
    SetOkWhenWhole(writer, WriteByte(writer, GetFlags()));

    if (pProgress != nullptr)
        pProgress->SetText("Writing VMG.");
    if (!m_vmg.Store(log, writer, pProgress))
        return false;
    if (pProgress != nullptr)
        pProgress->Advance(1);
    SetOkWhenWhole(writer, WriteWord(writer, static_cast<uint16_t>(nTitleSets)));

    for (uint32_t i = 0; i < nTitleSets; ++i)
    {
        const unsigned n = i + 1;
        PrintfToSink(pProgress, "Writing VTS %d.", int(n));
        if (!m_titleSets[i]->Store(log, writer))
        {
            if (!log.IsCancelled())
                log.ReportInfo(FormatString("Can't write VTS %d", int(n)), DVD_LOCATION);
            return false;
        }
        if (pProgress != nullptr)
            pProgress->Advance(1);
    }
    // Without a title set nothing after the count would have met a short
    // write of it.
    return writer.IsOk();
}

bool CDvd::Load(CDvdLog& log, CProjectReader& reader, CDvdProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->SetRange(reader.GetSize());

    uint8_t nVersion = 0;
    const bool bVersion = SetOkWhenWhole(reader, ReadByte(reader, nVersion));
    Clear();
    uint8_t nMarker = kDvdRecordMarker;
    if (bVersion && nVersion >= 2)
        SetOkWhenWhole(reader, ReadByte(reader, nMarker));
    if (!bVersion || nVersion == 0 || nVersion > kDvdRecordVersion || nMarker == 0 || !reader.IsOk())
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        Reset();
        return false;
    }
    uint8_t nFlags = 0;
    if (!SetOkWhenWhole(reader, ReadByte(reader, nFlags)))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        Reset();
        return false;
    }
    SetFlags(nFlags);

    if (pProgress != nullptr)
        pProgress->SetText("Reading VMG.");
    if (!m_vmg.Load(log, reader, pProgress))
    {
        Reset();
        return false;
    }

    uint16_t nTitleSets = 0;
    if (!SetOkWhenWhole(reader, ReadWord(reader, nTitleSets)))
    {
        log.ReportError(kUnexpectedArchiveContent, DVD_LOCATION);
        Reset();
        return false;
    }
    if (nTitleSets > kMaxTitleSets)
    {
        log.ReportError(FormatString("Too many titlesets (%d)", nTitleSets), DVD_LOCATION);
        Reset();
        return false;
    }
    m_titleSets.SetSize(nTitleSets);
    for (uint16_t i = 0; i < nTitleSets; ++i)
    {
        const int n = i + 1;
        PrintfToSink(pProgress, "Reading VTS %d of %d.", n, nTitleSets);
        CVts* pVts = new CVts(this);
        m_titleSets.SetAt(i, pVts);
        if (!pVts->Load(log, reader, pProgress))
        {
            log.ReportInfo(FormatString("Can't read VTS %d.", n), DVD_LOCATION);
            Reset();
            return false;
        }
    }
    return true;
}

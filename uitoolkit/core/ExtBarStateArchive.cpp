/*
 * Reads and writes a saved bar layout as a CArchive byte stream, and prunes loaded bar records
 * that no frame position can take. InternalDockStateSite::Serialize drives the stream: a head with
 * signature, version words and a placement string, then the dock-state block, the outer items and,
 * only when m_bIncludeResizable is set, the bar records and auto-hide ids. Each bar record writes
 * and reads itself and its children recursively through SerializeAtDepth, which bounds nesting on
 * load. Every stated count goes through ReadCount, so a damaged stream ends in a
 * CArchiveException. DropUnusableRecords then removes top-level records and children whose flags
 * and dock ids fit nowhere.
 */
#include "uitoolkit/core/ExtBarStateArchive.h"

#include "framework/core/CArchive.h"
#include "framework/core/DockState.h"
#include "uitoolkit/core/ExtRegistryArchiver.h"

#include <climits>

namespace kxdock
{

namespace
{

// A stated count: 0 or less reads nothing; above the cap or above what the
// bytes left could hold at nMinSize bytes each, the stream is damaged.
int ReadCount(CArchive& ar, int nCap, ULONGLONG nMinSize)
{
    // The count is read as a signed LONG, so negative values fall into the "none" branch instead
    // of becoming huge unsigned numbers.
    LONG n;
    ar >> n;
    if (n <= 0)
        return 0;
    // The byte bound uses integer division. With 8 bytes left and 128-byte records, 8 / 128 is 0,
    // so even a count of 1 throws badIndex before any record is read.
    if (n > nCap || (ULONGLONG)n > ar.GetBytesLeft() / nMinSize)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return (int)n;
}

// One decimal number within LONG range, after any white space and an
// optional sign, as "%d" reads it; advances psz.
bool ParseLong(const char*& psz, LONG& nOut)
{
    // Skips the space and the characters from tab to carriage return, as isspace does in the C
    // locale.
    while (*psz == ' ' || (*psz >= '\t' && *psz <= '\r'))
        ++psz;
    bool bNegative = false;
    if (*psz == '-' || *psz == '+')
        bNegative = *psz++ == '-';
    if (*psz < '0' || *psz > '9')
        return false;
    long long n = 0;
    while (*psz >= '0' && *psz <= '9')
    {
        n = n * 10 + (*psz++ - '0');
        // Stops once the magnitude passes 2147483648, the magnitude of INT_MIN, so the long long
        // never overflows. "99999999999" fails on its tenth digit.
        if (n > (long long)INT_MAX + 1)
            return false;
    }
    if (bNegative)
        n = -n;
    // Checked after the sign is applied: "-2147483648" passes, but "2147483648" fails here.
    if (n < INT_MIN || n > INT_MAX)
        return false;
    nOut = (LONG)n;
    return true;
}

bool IsSideDockBarId(UINT nId)
{
    // The range is inclusive over the four side ids (top, left, right, bottom). The float id lies
    // just above it and is excluded.
    return nId >= BarStateFormat::kDockBarTop && nId <= BarStateFormat::kDockBarBottom;
}

// Whether a child's flags fit under a parent of the given kind.
bool IsChildAcceptable(const InternalDockStateBar& child, DWORD nParentKind)
{
    const DWORD dwFlags = child.m_dwStateFlags;
    // Whatever its parent, a child must carry the child flag and must never carry the
    // floating-container flag.
    if ((dwFlags & InternalDockStateBar::StateChild) == 0 ||
        (dwFlags & InternalDockStateBar::StateFloatingContainer) != 0)
        return false;
    const bool bPage = (dwFlags & InternalDockStateBar::StateTabPage) != 0;
    // Under a tabbed container only pages that are plain bars fit. The selected-tab bit is allowed
    // there, so 0x391 is kept.
    if (nParentKind == InternalDockStateBar::StateKindTabbed)
        return bPage && child.GetKind() == InternalDockStateBar::StateKindBar;
    // containers nest: any kind may sit in a container
    return !bPage && (dwFlags & InternalDockStateBar::StateSelectedTab) == 0 &&
           child.GetKind() >= InternalDockStateBar::StateKindBar &&
           child.GetKind() <= InternalDockStateBar::StateKindTabbed;
}

int DropUnusableChildren(InternalDockStateBar& record)
{
    int nDropped = 0;
    // Walks backwards, so RemoveAt only shifts entries already visited. A plain-bar record fails
    // the first test, so all of its children go.
    for (INT_PTR i = record.m_arrChildren.GetSize() - 1; i >= 0; --i)
    {
        InternalDockStateBar* pChild = record.m_arrChildren[i];
        if (record.GetKind() != InternalDockStateBar::StateKindBar && IsChildAcceptable(*pChild, record.GetKind()))
        {
            // An accepted child keeps its place and is pruned in turn, and the count adds whatever
            // went below it.
            nDropped += DropUnusableChildren(*pChild);
            continue;
        }
        // A dropped child counts once. Its own children are freed by its destructor, through
        // Clear, without being counted.
        record.m_arrChildren.RemoveAt(i);
        delete pChild;
        ++nDropped;
    }
    return nDropped;
}

bool IsTopLevelAcceptable(const InternalDockStateBar& record)
{
    const DWORD nKind = record.GetKind();
    if (nKind < InternalDockStateBar::StateKindBar || nKind > InternalDockStateBar::StateKindTabbed)
        return false;
    // The child and page flags mark records that only make sense inside a parent.
    if ((record.m_dwStateFlags & (InternalDockStateBar::StateChild | InternalDockStateBar::StateTabPage)) != 0)
        return false;
    const bool bFloatingContainer = (record.m_dwStateFlags & InternalDockStateBar::StateFloatingContainer) != 0;
    // A floating record must be a container or tabbed container flagged as a floating container.
    // For example, 0x31 at the float id is a plain bar and goes.
    if (record.m_nDockBarID == BarStateFormat::kDockBarFloat)
        return bFloatingContainer && nKind != InternalDockStateBar::StateKindBar;
    // A docked record needs a side id, no floating-container flag and a nonzero circle number;
    // circle 0 is refused.
    return IsSideDockBarId(record.m_nDockBarID) && !bFloatingContainer && record.m_nCircleNo != 0;
}

} // namespace

CString BarStateFormat::Signature()
{
    CString sVersion, sOut;
    // The signature text carries the library version string. The reader never compares it, so
    // streams from other versions load as long as the short version matches.
    CExtRegistryArchiver::GetLibraryVersionString(sVersion);
    sOut.Format("Quorbis (v. %s) control bar state", (LPCSTR)sVersion);
    return sOut;
}

CString BarStateFormat::FormatPlacement(const WINDOWPLACEMENT& wp)
{
    CString s;
    // Written without spaces, holding only the normal rectangle, the show command and the flags;
    // the minimized and maximized positions are not stored. Example: "10,20,30,40,3,2".
    s.Format("%d,%d,%d,%d,%d,%d", (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.top,
             (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.bottom, (int)wp.showCmd, (int)wp.flags);
    return s;
}

bool BarStateFormat::ParsePlacement(const char* psz, WINDOWPLACEMENT& wp)
{
    LONG n[6];
    for (int i = 0; i < 6; ++i)
    {
        // The comma must follow the previous number at once, because ParseLong skips white space
        // only before a number; "10 ,20" fails here.
        if (i > 0 && *psz++ != ',')
            return false;
        if (!ParseLong(psz, n[i]))
            return false;
    }
    // SW_HIDE (0) to SW_FORCEMINIMIZE (11); placement flags 1, 2 and 4.
    if (n[4] < 0 || n[4] > 11 || n[0] > n[2] || n[1] > n[3])
        return false;
    // wp is overwritten only after every check has passed, which is what leaves it untouched when
    // the result is false.
    wp = WINDOWPLACEMENT();
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.rcNormalPosition = {n[0], n[1], n[2], n[3]};
    wp.showCmd = (UINT)n[4];
    // The mask keeps the three known flag bits, so 255 becomes 7.
    wp.flags = (UINT)n[5] & 0x7;
    return true;
}

void OuterItemData::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The fields here take 38 bytes (WORD floating flag, DWORD id, a point and three sizes).
        // The marker WORD below brings the total to 40, and a stored position adds 32 more.
        ar << (WORD)(m_bFloating ? 1 : 0) << (DWORD)m_nBarID << m_ptFloatPos << m_sizeDockedH << m_sizeDockedV
           << m_sizeFloated;
        // A marker of 1 means no position follows.
        ar << (WORD)(m_posOuter.IsEmpty() ? 1 : 0);
        if (!m_posOuter.IsEmpty())
            ar << (DWORD)m_posOuter.m_nOrder << m_posOuter.m_rcBar << (LONG)m_posOuter.m_nExtentH
               << (LONG)m_posOuter.m_nExtentV << (DWORD)m_posOuter.m_dwExtra;
        return;
    }
    // Positions and sizes start from zero and m_posOuter from Reset, so they carry nothing from
    // before the read.
    m_nBarID = 0;
    m_ptFloatPos = {0, 0};
    m_sizeDockedH = m_sizeDockedV = m_sizeFloated = {0, 0};
    m_posOuter.Reset();
    WORD wFlags;
    DWORD nBarID;
    ar >> wFlags >> nBarID >> m_ptFloatPos >> m_sizeDockedH >> m_sizeDockedV >> m_sizeFloated;
    m_nBarID = nBarID;
    m_bFloating = (wFlags & 1) != 0;
    WORD wEmpty;
    ar >> wEmpty;
    // Only the low bit is tested. When it is set, m_posOuter keeps the state Reset gave it.
    if ((wEmpty & 1) != 0)
        return;
    ar >> m_posOuter.m_nOrder >> m_posOuter.m_rcBar >> m_posOuter.m_nExtentH >> m_posOuter.m_nExtentV >>
        m_posOuter.m_dwExtra;
}

InternalDockStateBar::~InternalDockStateBar()
{
    // Clear deletes the children, and each child's destructor does the same, so a whole tree goes
    // with its root.
    Clear();
}

void InternalDockStateBar::SetDefaults()
{
    m_nBarID = BarStateFormat::kDockBarFloat;
    m_nDockBarID = BarStateFormat::kDockBarFloat;
    m_nCircleNo = 0;
    m_nMRUWidth = 50;
    m_dwBarStyle = 0;
    m_dwStateFlags = 0;
    m_dwMRUFloatStyle = 0;
    m_dwFloatFrameStyle = 0x40000000; // WS_CHILD
    m_nSavedExtent = 0;
    m_ptFloatPos = {0, 0};
    m_ptMRUFloatPos = {0, 0};
    m_rcMRUDockPos = {0, 0, 0, 0};
    m_rcFloatFrame = {0, 0, 200, 200};
    m_rcBar = {0, 0, 200, 200};
    m_sizeDockedH = {200, 200};
    m_sizeDockedV = {200, 200};
    m_sizeFloated = {200, 200};
    m_nSelectedChild = -1;
    m_pBar = nullptr;
}

void InternalDockStateBar::Clear()
{
    SetDefaults();
    // Children are owned: each one is deleted before the pointers are dropped.
    for (INT_PTR i = 0; i < m_arrChildren.GetSize(); ++i)
        delete m_arrChildren[i];
    m_arrChildren.RemoveAll();
}

void InternalDockStateBar::Serialize(CArchive& ar)
{
    // Top-level records start at depth 1, which counts against kMaxNestingDepth on load.
    SerializeAtDepth(ar, 1);
}

void InternalDockStateBar::SerializeAtDepth(CArchive& ar, int nDepth)
{
    if (ar.IsStoring())
    {
        // The fields take 124 bytes, and the 4-byte child count brings the record to the 128 bytes
        // of kBarRecordMinSize. This order must match the read below field for field.
        ar << (DWORD)m_nBarID << (DWORD)m_nDockBarID << (DWORD)m_nCircleNo << (DWORD)m_nMRUWidth << m_dwBarStyle
           << m_dwStateFlags << m_dwMRUFloatStyle << m_ptFloatPos << m_ptMRUFloatPos << m_rcMRUDockPos << m_rcFloatFrame
           << m_dwFloatFrameStyle << m_nSavedExtent << m_rcBar << m_sizeDockedH << m_sizeDockedV << m_sizeFloated
           << (LONG)m_arrChildren.GetSize();
        for (INT_PTR i = 0; i < m_arrChildren.GetSize(); ++i)
            m_arrChildren[i]->SerializeAtDepth(ar, nDepth + 1);
        return;
    }
    // Checked before any read, so a stream nesting deeper than 16 levels throws badSchema instead
    // of recursing without bound.
    if (nDepth > BarStateFormat::kMaxNestingDepth)
        AfxThrowArchiveException(CArchiveException::badSchema);
    // Clear frees any earlier children before new ones are added.
    Clear();
    DWORD nBarID, nDockBarID, nCircleNo, nMRUWidth;
    ar >> nBarID >> nDockBarID >> nCircleNo >> nMRUWidth >> m_dwBarStyle >> m_dwStateFlags >> m_dwMRUFloatStyle >>
        m_ptFloatPos >> m_ptMRUFloatPos >> m_rcMRUDockPos >> m_rcFloatFrame >> m_dwFloatFrameStyle >> m_nSavedExtent >>
        m_rcBar >> m_sizeDockedH >> m_sizeDockedV >> m_sizeFloated;
    m_nBarID = nBarID;
    m_nDockBarID = nDockBarID;
    m_nCircleNo = nCircleNo;
    m_nMRUWidth = nMRUWidth;
    const int nChildren = ReadCount(ar, BarStateFormat::kMaxChildren, BarStateFormat::kBarRecordMinSize);
    for (int i = 0; i < nChildren; ++i)
    {
        auto* pChild = new InternalDockStateBar;
        // The child joins the array before it is read, so if the read throws it is still owned and
        // freed with its parent.
        m_arrChildren.Add(pChild);
        pChild->SerializeAtDepth(ar, nDepth + 1);
    }
}

// The site owns the CDockState it allocates here; the destructor deletes it.
InternalDockStateSite::InternalDockStateSite(CFrameWnd* pDockSite, bool bIncludeFixed, bool bIncludeResizable)
    : m_pDockSite(pDockSite), m_wp(), m_pDockState(new CDockState), m_bIncludeFixed(bIncludeFixed),
      m_bIncludeResizable(bIncludeResizable)
{
}

InternalDockStateSite::~InternalDockStateSite()
{
    Clear();
    delete m_pDockState;
}

void InternalDockStateSite::Clear()
{
    // The length is set again after zeroing, so the placement stays a well-formed record.
    m_wp = WINDOWPLACEMENT();
    m_wp.length = sizeof(WINDOWPLACEMENT);
    m_pDockState->Clear();
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        delete m_arrBars[i];
    m_arrBars.RemoveAll();
    m_arrAutoHideIDs.RemoveAll();
    m_arrOuterItems.RemoveAll();
}

void InternalDockStateSite::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Four reserved zero DWORDs follow the two version words. m_bIncludeFixed plays no part in
        // what is written.
        ar << BarStateFormat::Signature() << BarStateFormat::kVersionWord << BarStateFormat::kShortVersion << (DWORD)0
           << (DWORD)0 << (DWORD)0 << (DWORD)0 << BarStateFormat::FormatPlacement(m_wp);
        m_pDockState->Serialize(ar);
        ar << (LONG)m_arrOuterItems.GetSize();
        for (INT_PTR i = 0; i < m_arrOuterItems.GetSize(); ++i)
            m_arrOuterItems[i].Serialize(ar);
        // Nothing in the stream marks whether this part follows, so the reader must be built with
        // the same setting.
        if (m_bIncludeResizable)
        {
            ar << (LONG)m_arrBars.GetSize();
            for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
                m_arrBars[i]->SerializeAtDepth(ar, 1);
            ar << (LONG)m_arrAutoHideIDs.GetSize();
            for (INT_PTR i = 0; i < m_arrAutoHideIDs.GetSize(); ++i)
                ar << (DWORD)m_arrAutoHideIDs[i];
        }
        return;
    }
    Clear();
    // The signature's text is not looked at.
    CString sText;
    ar >> sText;
    DWORD dwVersion, dwShortVersion, dwReserved;
    ar >> dwVersion >> dwShortVersion;
    // The version word is read but never checked. Only the short version decides, and a mismatch
    // throws generic before the placement is read.
    if (dwShortVersion != BarStateFormat::kShortVersion)
        AfxThrowArchiveException(CArchiveException::generic);
    for (int i = 0; i < 4; ++i)
        ar >> dwReserved;
    ar >> sText;
    // On failure the placement is reset to zero with its length set, and then generic is thrown.
    if (!BarStateFormat::ParsePlacement(sText, m_wp))
    {
        m_wp = WINDOWPLACEMENT();
        m_wp.length = sizeof(WINDOWPLACEMENT);
        AfxThrowArchiveException(CArchiveException::generic);
    }
    m_pDockState->Serialize(ar);
    // Each outer item takes at least 40 bytes, so the count is bounded by the bytes left as well
    // as by kMaxOuterItems.
    const int nOuter = ReadCount(ar, BarStateFormat::kMaxOuterItems, BarStateFormat::kOuterItemMinSize);
    for (int i = 0; i < nOuter; ++i)
    {
        OuterItemData item;
        item.Serialize(ar);
        m_arrOuterItems.Add(item);
    }
    // Without resizable bars the read stops here, and any bar part present stays unread.
    if (!m_bIncludeResizable)
        return;
    const int nBars = ReadCount(ar, BarStateFormat::kMaxBars, BarStateFormat::kBarRecordMinSize);
    for (int i = 0; i < nBars; ++i)
    {
        auto* pBar = new InternalDockStateBar;
        // The record is added before it is read, so a throw leaves it owned by the site.
        m_arrBars.Add(pBar);
        pBar->SerializeAtDepth(ar, 1);
    }
    // Each auto-hide id is one DWORD, so 4 bytes is the minimum per entry.
    const int nIds = ReadCount(ar, BarStateFormat::kMaxAutoHideIds, sizeof(DWORD));
    for (int i = 0; i < nIds; ++i)
    {
        DWORD nId;
        ar >> nId;
        m_arrAutoHideIDs.Add(nId);
    }
}

int InternalDockStateSite::DropUnusableRecords()
{
    int nDropped = 0;
    // Walks backwards as DropUnusableChildren does, so kept records keep their relative order. A
    // dropped top-level record counts as one, however many children it held.
    for (INT_PTR i = m_arrBars.GetSize() - 1; i >= 0; --i)
    {
        InternalDockStateBar* pRecord = m_arrBars[i];
        if (IsTopLevelAcceptable(*pRecord))
        {
            nDropped += DropUnusableChildren(*pRecord);
            continue;
        }
        m_arrBars.RemoveAt(i);
        delete pRecord;
        ++nDropped;
    }
    return nDropped;
}

} // namespace kxdock

/*
 * Finds and loads resources (strings, menus, accelerator tables, bitmaps and raw bytes) from the
 * module that AfxGetResourceHandle reports. With the own-language flag clear, each loader hands
 * the work to the plain Windows loader for that module. With the flag set, lookups ask for an
 * exact language and then, if it differs, one fallback language, and raw bytes are parsed here
 * into strings, menus or accelerator tables. Every lookup first resets its out-pointers, then
 * fills in the language and module it used on success. A global holder creates one manager on
 * first use and deletes it on destruction.
 */
#include "uitoolkit/commands/ExtResourceManager.h"

#include "framework/win/Menu.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Shared instance; GetOrCreate builds its manager on first request.
CExtResourceManagerHolder g_ResourceManager;

namespace
{

// Passed to GetLocaleInfoA and to plain buffer loads as the user-default language.
const WORD kUserDefaultLanguage = 0x0400;
// Tried after the user default when GetLocaleInfo looks up locale data.
const WORD kSystemDefaultLanguage = 0x0800;

// Languages written right to left: Arabic in all its regions, Hebrew, Urdu,
// Farsi, Syriac, Sindhi and Kashmiri.
const WORD kRightToLeftLanguages[] = {0x0401, 0x040D, 0x0420, 0x0429, 0x0446, 0x0459, 0x0460, 0x0801,
                                      0x0820, 0x0860, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001,
                                      0x2401, 0x2801, 0x2C01, 0x3001, 0x3401, 0x3801, 0x3C01, 0x4001};

// Sets the out-pointers to what they report after a failure.
void ResetOut(WORD* pnLanguageOut, HRSRC* phResourceOut, HINSTANCE* phModuleOut)
{
    // After a failure the language reads kFallbackLanguage, not zero, so callers cannot tell a
    // failure from the language alone; they must check the return value.
    if (pnLanguageOut != nullptr)
        *pnLanguageOut = CExtResourceManager::kFallbackLanguage;
    if (phResourceOut != nullptr)
        *phResourceOut = nullptr;
    if (phModuleOut != nullptr)
        *phModuleOut = nullptr;
}

// A plain lookup searches the current resource module and reports it
// whether or not the resource is there.
HINSTANCE ResetPlainOut(WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    // The module is reported even if the resource later proves missing, so callers see where the
    // search happened.
    ResetOut(pnLanguageOut, nullptr, phModuleOut);
    HINSTANCE hModule = AfxGetResourceHandle();
    if (phModuleOut != nullptr)
        *phModuleOut = hModule;
    return hModule;
}

LPCTSTR IdName(UINT nID)
{
    // Only the low 16 bits of the ID are kept, e.g. 0x10065 becomes resource 0x65 (101).
    return MAKEINTRESOURCEA(LOWORD(nID));
}

} // namespace

// ---- CExtResourceBuffer -----------------------------------------------------

CExtResourceBuffer::~CExtResourceBuffer()
{
    Free();
}

void CExtResourceBuffer::Free()
{
    // The pointer is nulled afterwards, so Free may run repeatedly, as the destructor and every
    // loader do.
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
}

bool CExtResourceBuffer::Alloc(DWORD nSize, bool bZeroMemory)
{
    Free();
    // A zero size leaves the buffer empty and reports false.
    if (nSize == 0)
        return false;
    // The trailing () value-initializes the bytes to zero; without it the contents are undefined.
    m_pData = bZeroMemory ? new BYTE[nSize]() : new BYTE[nSize];
    m_nSize = nSize;
    return true;
}

bool CExtResourceBuffer::Load(HINSTANCE hModule, HRSRC hResource)
{
    Free();
    if (hResource == nullptr)
        return false;
    DWORD nSize = ::SizeofResource(hModule, hResource);
    // A zero-length resource counts as loaded but leaves the buffer empty; menu loading checks
    // IsEmpty for this case.
    if (nSize == 0)
        return true;
    HGLOBAL hData = ::LoadResource(hModule, hResource);
    const void* pData = hData != nullptr ? ::LockResource(hData) : nullptr;
    if (pData == nullptr)
        return false;
    // nSize is nonzero here, so Alloc succeeds and the copy has room.
    Alloc(nSize);
    std::memcpy(m_pData, pData, nSize);
    return true;
}

bool CExtResourceBuffer::FindAndLoad(HINSTANCE hModule, LPCTSTR sResourceType, LPCTSTR sResourceName, WORD nLanguage)
{
    // Freed first, so any failure below leaves the buffer empty rather than holding stale data.
    Free();
    if (hModule == nullptr || sResourceType == nullptr || sResourceName == nullptr)
        return false;
    HRSRC hResource = ::FindResourceExA(hModule, sResourceType, sResourceName, nLanguage);
    return hResource != nullptr && Load(hModule, hResource);
}

// ---- CExtResourceManager ----------------------------------------------------

CExtResourceManager::CExtResourceManager(bool bOwnLanguage, WORD nLanguage)
    : m_nFlags(bOwnLanguage ? kOwnLanguage : 0), m_nLanguage(nLanguage)
{
}

CExtResourceManager::~CExtResourceManager() = default;

// The base class handles no dialog requests and always returns null.
HGLOBAL CExtResourceManager::HandleDialogRequest(LPVOID, CWnd*, bool, LPARAM)
{
    return nullptr;
}

bool CExtResourceManager::IsOwnLanguage() const
{
    return (m_nFlags & kOwnLanguage) != 0;
}

BYTE CExtResourceManager::SetOwnLanguage(bool bOwnLanguage)
{
    // Returns the whole previous flag byte, not just the own-language bit.
    BYTE nOld = m_nFlags;
    if (bOwnLanguage)
        m_nFlags |= kOwnLanguage;
    else
        m_nFlags &= ~kOwnLanguage;
    return nOld;
}

int CExtResourceManager::IsRTL() const
{
    // An explicit mode wins; SetRTLMode(-1) returns to the automatic choice below.
    if (m_nRTLMode != -1)
        return m_nRTLMode;
    // In own-language mode only language 0x0401 gives right to left; other languages in the table
    // give 0 here.
    if (IsOwnLanguage())
        return m_nLanguage == 0x0401 ? 1 : 0;
    // Otherwise the user's default UI language is checked against the right-to-left table.
    LANGID nUser = ::GetUserDefaultLangID();
    return std::find(std::begin(kRightToLeftLanguages), std::end(kRightToLeftLanguages), nUser) !=
                   std::end(kRightToLeftLanguages)
               ? 1
               : 0;
}

int CExtResourceManager::GetRTLMode() const
{
    return m_nRTLMode;
}

int CExtResourceManager::SetRTLMode(int nRTLMode)
{
    int nOld = m_nRTLMode;
    m_nRTLMode = nRTLMode;
    return nOld;
}

WORD CExtResourceManager::GetLanguage() const
{
    return m_nLanguage;
}

WORD CExtResourceManager::SetLanguage(WORD nLanguage)
{
    WORD nOld = m_nLanguage;
    m_nLanguage = nLanguage;
    return nOld;
}

WORD CExtResourceManager::GetDefaultLanguage() const
{
    return kFallbackLanguage;
}

int CExtResourceManager::GetLocaleInfo(LCTYPE nType, LPTSTR pBuffer, int nBufferSize)
{
    // Languages are tried in order: own and default language (only in own-language mode), then
    // user default, system default and neutral 0; the first call that returns a nonzero character
    // count wins, and 0 means all failed.
    std::vector<WORD> languages;
    if (IsOwnLanguage())
        languages = {GetLanguage(), GetDefaultLanguage()};
    languages.insert(languages.end(), {kUserDefaultLanguage, kSystemDefaultLanguage, 0});
    for (WORD nLanguage : languages)
    {
        int n = ::GetLocaleInfoA(MAKELCID(nLanguage, SORT_DEFAULT), nType, pBuffer, nBufferSize);
        if (n != 0)
            return n;
    }
    return 0;
}

HINSTANCE CExtResourceManager::FindResourceHandle(LPCTSTR sResourceType, LPCTSTR sResourceName, WORD nLanguage,
                                                  WORD* pnLanguageOut, HRSRC* phResourceOut)
{
    // Outputs are reset before anything can fail, so every early return leaves them in the failure
    // state.
    ResetOut(pnLanguageOut, phResourceOut, nullptr);
    HINSTANCE hModule = AfxGetResourceHandle();
    if (hModule == nullptr || sResourceType == nullptr || sResourceName == nullptr)
        return nullptr;
    // Own-language mode needs the exact language; otherwise FindResourceA lets Windows choose, and
    // its arguments run name first, then type.
    HRSRC hResource = IsOwnLanguage() ? ::FindResourceExA(hModule, sResourceType, sResourceName, nLanguage)
                                      : ::FindResourceA(hModule, sResourceName, sResourceType);
    if (hResource == nullptr)
        return nullptr;
    // In plain mode the language output stays at kFallbackLanguage, since the language Windows
    // picked is not known here.
    if (pnLanguageOut != nullptr && IsOwnLanguage())
        *pnLanguageOut = nLanguage;
    if (phResourceOut != nullptr)
        *phResourceOut = hResource;
    return hModule;
}

HINSTANCE CExtResourceManager::FindResourceHandleEx(LPCTSTR sResourceType, LPCTSTR sResourceName, WORD nLanguage,
                                                    WORD nFallbackLanguage, WORD* pnLanguageOut, HRSRC* phResourceOut)
{
    HINSTANCE hModule = FindResourceHandle(sResourceType, sResourceName, nLanguage, pnLanguageOut, phResourceOut);
    // The fallback runs only in own-language mode and only if it differs from the first language;
    // the second call resets the outputs again, so they describe the attempt that succeeded.
    if (hModule == nullptr && IsOwnLanguage() && nFallbackLanguage != nLanguage)
        hModule = FindResourceHandle(sResourceType, sResourceName, nFallbackLanguage, pnLanguageOut, phResourceOut);
    return hModule;
}

HINSTANCE CExtResourceManager::FindResourceHandleAuto(LPCTSTR sResourceType, LPCTSTR sResourceName, WORD* pnLanguageOut,
                                                      HRSRC* phResourceOut)
{
    return FindResourceHandleEx(sResourceType, sResourceName, GetLanguage(), GetDefaultLanguage(), pnLanguageOut,
                                phResourceOut);
}

bool CExtResourceManager::LoadResourceBuffer(CExtResourceBuffer& buffer, LPCTSTR sResourceType, LPCTSTR sResourceName,
                                             WORD nLanguage, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    // Plain mode searches only under the user-default language, and reports the module even when
    // nothing is found.
    if (!IsOwnLanguage())
        return buffer.FindAndLoad(ResetPlainOut(pnLanguageOut, phModuleOut), sResourceType, sResourceName,
                                  kUserDefaultLanguage);
    ResetOut(pnLanguageOut, nullptr, phModuleOut);
    HINSTANCE hModule = AfxGetResourceHandle();
    // FindAndLoad frees the buffer first, so a failed load leaves it empty.
    if (!buffer.FindAndLoad(hModule, sResourceType, sResourceName, nLanguage))
        return false;
    if (pnLanguageOut != nullptr)
        *pnLanguageOut = nLanguage;
    if (phModuleOut != nullptr)
        *phModuleOut = hModule;
    return true;
}

bool CExtResourceManager::LoadResourceBufferEx(CExtResourceBuffer& buffer, LPCTSTR sResourceType, LPCTSTR sResourceName,
                                               WORD nLanguage, WORD nFallbackLanguage, WORD* pnLanguageOut,
                                               HINSTANCE* phModuleOut)
{
    if (LoadResourceBuffer(buffer, sResourceType, sResourceName, nLanguage, pnLanguageOut, phModuleOut))
        return true;
    // Same fallback rule as FindResourceHandleEx; the second load overwrites the outputs.
    return IsOwnLanguage() && nFallbackLanguage != nLanguage &&
           LoadResourceBuffer(buffer, sResourceType, sResourceName, nFallbackLanguage, pnLanguageOut, phModuleOut);
}

bool CExtResourceManager::LoadResourceBufferAuto(CExtResourceBuffer& buffer, LPCTSTR sResourceType,
                                                 LPCTSTR sResourceName, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadResourceBufferEx(buffer, sResourceType, sResourceName, GetLanguage(), GetDefaultLanguage(),
                                pnLanguageOut, phModuleOut);
}

bool CExtResourceManager::LoadStringEx(CString& sText, UINT nID, WORD nLanguage, WORD nFallbackLanguage,
                                       WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    sText.Empty();
    // Plain mode succeeds only if a non-empty string was loaded.
    if (!IsOwnLanguage())
    {
        // from the module the lookup reports, which a program may have set
        // to another than itself
        return sText.LoadString(ResetPlainOut(pnLanguageOut, phModuleOut), nID) && !sText.IsEmpty();
    }
    // A string-table block holds 16 strings, each a length and that many
    // UTF-16 characters.
    CExtResourceBuffer block;
    // Strings sit in blocks of 16 under string-table type 6; for nID 35 the block is (35 >> 4) + 1
    // = 3 and the entry is 35 & 15 = 3.
    if (!LoadResourceBufferEx(block, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA((nID >> 4) + 1), nLanguage,
                              nFallbackLanguage, pnLanguageOut, phModuleOut))
        return false;
    const BYTE* p = block.GetBuffer();
    const BYTE* pEnd = p + block.GetSize();
    for (UINT nEntry = 0;; ++nEntry)
    {
        // Each entry's length word and characters are bounds-checked, so a short or damaged block
        // ends with false instead of reading past the buffer.
        if (pEnd - p < 2)
            return false;
        // The length is read byte by byte as little-endian, so the data needs no alignment.
        WORD nLength = WORD(p[0] | p[1] << 8);
        p += 2;
        if ((size_t)(pEnd - p) < nLength * 2u)
            return false;
        if (nEntry == (nID & 15))
        {
            // An empty entry counts as success in own-language mode, unlike plain mode, which
            // reports it as false.
            if (nLength == 0)
                return true;
            // Copied into an aligned wchar_t array before converting, since the block bytes may
            // not be aligned.
            std::vector<wchar_t> wide(nLength);
            std::memcpy(wide.data(), p, nLength * 2u);
            // First call measures the ANSI size, second call writes into the string; ReleaseBuffer
            // sets the exact length because the text has no terminator.
            int nBytes = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), nLength, nullptr, 0, nullptr, nullptr);
            if (nBytes > 0)
            {
                ::WideCharToMultiByte(CP_ACP, 0, wide.data(), nLength, sText.GetBuffer(nBytes), nBytes, nullptr,
                                      nullptr);
                sText.ReleaseBuffer(nBytes);
            }
            return true;
        }
        // Skips the characters of entries before the one wanted.
        p += nLength * 2u;
    }
}

bool CExtResourceManager::LoadString(CString& sText, UINT nID, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadStringEx(sText, nID, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

bool CExtResourceManager::LoadMenuEx(CMenu& menu, UINT nID, WORD nLanguage, WORD nFallbackLanguage, WORD* pnLanguageOut,
                                     HINSTANCE* phModuleOut)
{
    return LoadMenuByName(menu, IdName(nID), nLanguage, nFallbackLanguage, pnLanguageOut, phModuleOut);
}

bool CExtResourceManager::LoadMenu(CMenu& menu, UINT nID, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadMenuEx(menu, nID, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

bool CExtResourceManager::LoadMenu(CMenu& menu, LPCTSTR sResourceName, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadMenuByName(menu, sResourceName, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

bool CExtResourceManager::LoadMenuByName(CMenu& menu, LPCTSTR sResourceName, WORD nLanguage, WORD nFallbackLanguage,
                                         WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    // Any menu already attached is destroyed first, so on failure the object holds no menu.
    if (menu.GetSafeHmenu() != nullptr)
        menu.DestroyMenu();
    if (!IsOwnLanguage())
    {
        HINSTANCE hModule = ResetPlainOut(pnLanguageOut, phModuleOut);
        return hModule != nullptr && sResourceName != nullptr && menu.Attach(::LoadMenuA(hModule, sResourceName));
    }
    CExtResourceBuffer buffer;
    // Type 4 is the menu resource type; an empty menu resource is treated as a failure.
    if (!LoadResourceBufferEx(buffer, MAKEINTRESOURCEA(4), sResourceName, nLanguage, nFallbackLanguage, pnLanguageOut,
                              phModuleOut) ||
        buffer.IsEmpty())
        return false;
    // Attach fails if LoadMenuIndirectA returned null.
    return menu.Attach(::LoadMenuIndirectA(buffer.GetBuffer()));
}

HACCEL CExtResourceManager::LoadAcceleratorsEx(UINT nID, WORD nLanguage, WORD nFallbackLanguage, WORD* pnLanguageOut,
                                               HINSTANCE* phModuleOut)
{
    return LoadAcceleratorsByName(IdName(nID), nLanguage, nFallbackLanguage, pnLanguageOut, phModuleOut);
}

HACCEL CExtResourceManager::LoadAccelerators(LPCTSTR sResourceName, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadAcceleratorsByName(sResourceName, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

HACCEL CExtResourceManager::LoadAccelerators(UINT nID, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadAcceleratorsEx(nID, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

HACCEL CExtResourceManager::LoadAcceleratorsByName(LPCTSTR sResourceName, WORD nLanguage, WORD nFallbackLanguage,
                                                   WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    if (!IsOwnLanguage())
    {
        HINSTANCE hModule = ResetPlainOut(pnLanguageOut, phModuleOut);
        // Plain mode gives null if there is no module or name.
        return hModule != nullptr && sResourceName != nullptr ? ::LoadAcceleratorsA(hModule, sResourceName) : nullptr;
    }
    CExtResourceBuffer buffer;
    // Type 9 is the accelerator resource type.
    if (!LoadResourceBufferEx(buffer, MAKEINTRESOURCEA(9), sResourceName, nLanguage, nFallbackLanguage, pnLanguageOut,
                              phModuleOut))
        return nullptr;
    // Resource entries: flags (the low byte counts), key, command, padding.
    std::vector<ACCEL> table(buffer.GetSize() / 8);
    // Entries are 8 bytes, so leftover bytes are dropped; a 20-byte resource yields 2 entries.
    // Words are assembled little-endian from bytes, so the data needs no alignment.
    const BYTE* p = buffer.GetBuffer();
    for (ACCEL& accel : table)
    {
        // Only the low flag byte is kept, since ACCEL stores fVirt as a byte.
        accel.fVirt = p[0];
        accel.key = WORD(p[2] | p[3] << 8);
        accel.cmd = WORD(p[4] | p[5] << 8);
        p += 8;
    }
    // A resource smaller than one entry yields null rather than an empty table.
    return table.empty() ? nullptr : ::CreateAcceleratorTableA(table.data(), (int)table.size());
}

HBITMAP CExtResourceManager::LoadBitmapEx(UINT nID, WORD nLanguage, WORD nFallbackLanguage, WORD* pnLanguageOut,
                                          HINSTANCE* phModuleOut)
{
    return LoadBitmapByName(IdName(nID), nLanguage, nFallbackLanguage, pnLanguageOut, phModuleOut);
}

HBITMAP CExtResourceManager::LoadBitmap(LPCTSTR sResourceName, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadBitmapByName(sResourceName, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

HBITMAP CExtResourceManager::LoadBitmap(UINT nID, WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    return LoadBitmapEx(nID, GetLanguage(), GetDefaultLanguage(), pnLanguageOut, phModuleOut);
}

HBITMAP CExtResourceManager::LoadBitmapByName(LPCTSTR sResourceName, WORD nLanguage, WORD nFallbackLanguage,
                                              WORD* pnLanguageOut, HINSTANCE* phModuleOut)
{
    if (!IsOwnLanguage())
    {
        HINSTANCE hModule = ResetPlainOut(pnLanguageOut, phModuleOut);
        return hModule != nullptr && sResourceName != nullptr ? ::LoadBitmapA(hModule, sResourceName) : nullptr;
    }
    // Clears the module output before the search, which only fills the language and resource
    // handle.
    ResetOut(pnLanguageOut, nullptr, phModuleOut);
    HRSRC hResource = nullptr;
    HINSTANCE hModule =
        FindResourceHandleEx(RT_BITMAP, sResourceName, nLanguage, nFallbackLanguage, pnLanguageOut, &hResource);
    if (hModule == nullptr)
        return nullptr;
    // The module is reported only once the bitmap resource has been found.
    if (phModuleOut != nullptr)
        *phModuleOut = hModule;
    // Decoding the found bitmap data is left to the paint manager.
    return CExtPaintManager::LoadBitmapFromResourceData(hModule, hResource);
}

// ---- CExtResourceManagerHolder ---------------------------------------------

CExtResourceManagerHolder::~CExtResourceManagerHolder()
{
    // The holder owns the manager and deletes it with itself.
    delete m_pManager;
    m_pManager = nullptr;
}

CExtResourceManager* CExtResourceManagerHolder::GetOrCreate()
{
    // Created with default arguments on first call; later calls return the same object.
    if (m_pManager == nullptr)
        m_pManager = new CExtResourceManager();
    return m_pManager;
}

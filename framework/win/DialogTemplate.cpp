/*
 * Parses, copies and rewrites in-memory dialog templates in both the standard layout and the
 * extended one that begins with version 1 and signature 0xFFFF. ParseLayout reads the header
 * through a bounds-checked little-endian Reader and records where the font fields and first item
 * lie; TemplateEnd then walks every item to find the template's byte length. CDialogTemplate keeps
 * its own copy of exactly those bytes in m_bytes, with m_dwTemplateSize following its size, and
 * SetFont rebuilds that copy with new font fields and the items moved to their new position.
 * WantsSystemFont decides whether a template should use the stock GUI font, and SetSystemFont
 * applies it.
 */
#include "framework/win/DialogTemplate.h"

#include "framework/win/WinThread.h"

#include <cstring>

namespace
{

// Where the parts of a template lie, as parsed from its bytes.
struct TemplateLayout
{
    // True for the extended layout, whose header fields sit at different offsets and whose items
    // have a larger fixed part.
    bool bExtended = false;
    DWORD dwStyle = 0;
    // Item count from the header; TemplateEnd walks exactly this many items.
    WORD nItems = 0;
    size_t fontOffset = 0;  // where the font fields start (or would start)
    size_t fontEnd = 0;     // just after them (= fontOffset without a font)
    size_t itemsOffset = 0; // the first item, DWORD aligned
    bool bHasFont = false;
};

// Reads little-endian values at byte offsets and fails rather than read past the cb bytes it was
// given; only the Skip methods move an offset.
class Reader
{
public:
    Reader(const BYTE* p, size_t cb) : m_p(p), m_cb(cb) {}
    bool Word(size_t off, WORD& w) const
    {
        // Rejects a read whose second byte would lie past the end: with cb 5, offset 3 is the last
        // readable word.
        if (off + 2 > m_cb)
            return false;
        w = static_cast<WORD>(m_p[off] | (m_p[off + 1] << 8));
        return true;
    }
    bool Dword(size_t off, DWORD& d) const
    {
        WORD lo, hi;
        if (!Word(off, lo) || !Word(off + 2, hi))
            return false;
        d = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    // A zero-terminated UTF-16 string; off moves past it.
    bool SkipString(size_t& off) const
    {
        WORD w;
        do
        {
            if (!Word(off, w))
                return false;
            // The terminator's two bytes are consumed too, so off ends just past it.
            off += 2;
        } while (w != 0);
        return true;
    }
    // 0x0000 (none), 0xFFFF and an ordinal, or a string.
    bool SkipSzOrOrd(size_t& off) const
    {
        WORD w;
        if (!Word(off, w))
            return false;
        if (w == 0x0000)
        {
            off += 2;
            return true;
        }
        if (w == 0xFFFF)
        {
            // The marker and its ordinal take four bytes; only the end is checked because the
            // ordinal's value is not needed.
            off += 4;
            return off <= m_cb;
        }
        return SkipString(off);
    }
    size_t Size() const { return m_cb; }

private:
    const BYTE* m_p;
    size_t m_cb;
};

size_t AlignDword(size_t off)
{
    // Rounds up to a multiple of 4: 18 becomes 20, 20 stays 20.
    return (off + 3) & ~static_cast<size_t>(3);
}

bool ParseLayout(const BYTE* p, size_t cb, TemplateLayout& layout)
{
    Reader r(p, cb);
    WORD w0, w1;
    if (!r.Word(0, w0) || !r.Word(2, w1))
        return false;
    // Extended templates begin with version 1 and signature 0xFFFF in their first two words.
    layout.bExtended = w0 == 1 && w1 == 0xFFFF;
    size_t off;
    if (layout.bExtended)
    {
        // Extended header: style at 12, item count at 16, variable part at 26 after the
        // coordinates; the standard header has style at 0, count at 8 and its variable part at 18.
        if (!r.Dword(12, layout.dwStyle) || !r.Word(16, layout.nItems))
            return false;
        off = 26;
    }
    else
    {
        if (!r.Dword(0, layout.dwStyle) || !r.Word(8, layout.nItems))
            return false;
        off = 18;
    }
    // Menu and class may be ordinals or absent; the title is always a string.
    if (!r.SkipSzOrOrd(off) || !r.SkipSzOrOrd(off) || !r.SkipString(off))
        return false; // menu, class, title
    layout.fontOffset = off;
    layout.bHasFont = (layout.dwStyle & DS_SETFONT) != 0;
    if (layout.bHasFont)
    {
        // Standard font fields are a point size and then the face; extended ones put weight,
        // italic and charset between them, 6 bytes before the face.
        off += layout.bExtended ? 6 : 2; // size (and weight, italic, charset)
        if (!r.SkipString(off))
            return false;
    }
    layout.fontEnd = off;
    layout.itemsOffset = AlignDword(off);
    // Items start on a DWORD boundary; a template with no items may end before that padding.
    return layout.itemsOffset <= cb || layout.nItems == 0;
}

// Walks the items to the end of the template.
bool TemplateEnd(const BYTE* p, size_t cb, const TemplateLayout& layout, size_t& end)
{
    Reader r(p, cb);
    size_t off = layout.fontEnd;
    for (WORD i = 0; i < layout.nItems; ++i)
    {
        // Each item starts DWORD aligned with a fixed part of 18 bytes (standard) or 24 (extended)
        // before its class and title.
        off = AlignDword(off);
        off += layout.bExtended ? 24 : 18; // fixed part of an item
        if (off > cb || !r.SkipSzOrOrd(off) || !r.SkipSzOrOrd(off))
            return false; // class, title
        WORD cbExtra;
        if (!r.Word(off, cbExtra))
            return false;
        // The extra-data count word is followed by that many bytes; the check after it catches a
        // count that runs past cb.
        off += 2 + cbExtra;
        if (off > cb)
            return false;
    }
    // With no items the end is fontEnd itself, before any alignment padding.
    end = off;
    return true;
}

} // namespace

CDialogTemplate::CDialogTemplate(const DLGTEMPLATE* pTemplate, UINT cbTemplate)
{
    SetTemplate(pTemplate, cbTemplate);
}

BOOL CDialogTemplate::SetTemplate(const DLGTEMPLATE* pTemplate, UINT cbTemplate)
{
    // The old copy goes first, so a failed parse leaves the object empty.
    m_bytes.clear();
    m_dwTemplateSize = 0;
    if (!pTemplate)
        return FALSE;
    const BYTE* p = reinterpret_cast<const BYTE*>(pTemplate);
    TemplateLayout layout;
    size_t end = 0;
    if (!ParseLayout(p, cbTemplate, layout) || !TemplateEnd(p, cbTemplate, layout, end))
        return FALSE;
    // Only the parsed length is kept; any bytes after the last item are left out.
    m_bytes.assign(p, p + end);
    m_dwTemplateSize = static_cast<DWORD>(end);
    // A freshly set template has not had the system font applied.
    m_bSystemFont = FALSE;
    return TRUE;
}

BOOL CDialogTemplate::Load(LPCTSTR lpszResource)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRsrc = ::FindResourceA(hInst, lpszResource, MAKEINTRESOURCEA(5));
    if (!hRsrc)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    if (!hGlobal)
        return FALSE;
    // SizeofResource bounds the parse, so reading cannot run past the resource.
    return SetTemplate(static_cast<const DLGTEMPLATE*>(::LockResource(hGlobal)), ::SizeofResource(hInst, hRsrc));
}

UINT CDialogTemplate::GetTemplateSize(const DLGTEMPLATE* pTemplate, UINT cbMax)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(pTemplate);
    TemplateLayout layout;
    size_t end = 0;
    // Returns 0 when the pointer is null or the template does not parse within cbMax bytes.
    if (!p || !ParseLayout(p, cbMax, layout) || !TemplateEnd(p, cbMax, layout, end))
        return 0;
    return static_cast<UINT>(end);
}

HGLOBAL CDialogTemplate::Detach()
{
    if (m_bytes.empty())
        return nullptr;
    // The bytes move into a new movable global block that the caller then owns and the object is
    // left empty; if allocation fails the object keeps its bytes.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, m_bytes.size());
    if (!h)
        return nullptr;
    memcpy(::GlobalLock(h), m_bytes.data(), m_bytes.size());
    ::GlobalUnlock(h);
    m_bytes.clear();
    m_dwTemplateSize = 0;
    return h;
}

BOOL CDialogTemplate::HasFont() const
{
    TemplateLayout layout;
    return !m_bytes.empty() && ParseLayout(m_bytes.data(), m_bytes.size(), layout) && layout.bHasFont;
}

BOOL CDialogTemplate::GetFont(const DLGTEMPLATE* pTemplate, UINT cbTemplate, CString& strFaceName, WORD& nFontSize)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(pTemplate);
    TemplateLayout layout;
    if (!p || !ParseLayout(p, cbTemplate, layout) || !layout.bHasFont)
        return FALSE;
    Reader r(p, cbTemplate);
    // The point size is the first font word in both layouts; the face follows after 2 or 6 bytes.
    r.Word(layout.fontOffset, nFontSize);
    size_t off = layout.fontOffset + (layout.bExtended ? 6 : 2);
    // The face name, as UTF-16 up to its terminator (checked by the parse).
    std::vector<wchar_t> face;
    WORD w;
    while (r.Word(off, w) && w != 0)
    {
        face.push_back(static_cast<wchar_t>(w));
        off += 2;
    }
    // The face is converted to the ANSI code page twice, first to learn the length and then into
    // the string's buffer; an empty face gives an empty string.
    int n = ::WideCharToMultiByte(CP_ACP, 0, face.data(), static_cast<int>(face.size()), nullptr, 0, nullptr, nullptr);
    LPSTR pOut = strFaceName.GetBuffer(n);
    ::WideCharToMultiByte(CP_ACP, 0, face.data(), static_cast<int>(face.size()), pOut, n, nullptr, nullptr);
    strFaceName.ReleaseBuffer(n);
    return TRUE;
}

bool CDialogTemplate::WantsSystemFont(const DLGTEMPLATE* pTemplate, UINT cbTemplate, bool bDbcsSystem, WORD& nFontSize)
{
    // nFontSize stays 0 on every false return and whenever the caller should derive the size from
    // the stock font.
    nFontSize = 0;
    const BYTE* p = reinterpret_cast<const BYTE*>(pTemplate);
    TemplateLayout layout;
    if (!p || !ParseLayout(p, cbTemplate, layout))
        return false;
    // A template without a font always takes the system font; one with a font changes only on a
    // DBCS system and only when its face is one of the three listed below.
    if (!layout.bHasFont)
        return true;
    if (!bDbcsSystem)
        return false;
    CString sFace;
    WORD nSize = 0;
    if (!GetFont(pTemplate, cbTemplate, sFace, nSize))
        return false;
    if (sFace != "MS Shell Dlg" && sFace != "MS Sans Serif" && sFace != "Helv")
        return false;
    // Size 8 is reported as 0 so SetSystemFont uses the stock font's own size; any other size is
    // kept, so 9 stays 9.
    nFontSize = nSize == 8 ? 0 : nSize;
    return true;
}

BOOL CDialogTemplate::GetFont(CString& strFaceName, WORD& nFontSize) const
{
    return GetFont(GetTemplate(), static_cast<UINT>(m_bytes.size()), strFaceName, nFontSize);
}

BOOL CDialogTemplate::SetFont(LPCTSTR lpFaceName, WORD nFontSize)
{
    TemplateLayout layout;
    if (m_bytes.empty() || !lpFaceName || !ParseLayout(m_bytes.data(), m_bytes.size(), layout))
        return FALSE;
    // The count includes the terminator, which is written into the template too, and LF_FACESIZE
    // bounds it including that terminator.
    int nWide = ::MultiByteToWideChar(CP_ACP, 0, lpFaceName, -1, nullptr, 0);
    if (nWide <= 0 || nWide > LF_FACESIZE)
        return FALSE;
    std::vector<wchar_t> face(static_cast<size_t>(nWide));
    ::MultiByteToWideChar(CP_ACP, 0, lpFaceName, -1, face.data(), nWide);

    // Head up to the font, the new font fields, then the items realigned.
    std::vector<BYTE> out(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(layout.fontOffset));
    auto putWord = [&out](WORD w)
    {
        out.push_back(static_cast<BYTE>(w & 0xFF));
        out.push_back(static_cast<BYTE>(w >> 8));
    };
    putWord(nFontSize);
    if (layout.bExtended)
    {
        // Weight, italic and character set stay as they were, else normal.
        Reader r(m_bytes.data(), m_bytes.size());
        // Defaults for a template that had no font: normal weight, and in the word whose low byte
        // is italic and high byte charset, not italic with DEFAULT_CHARSET.
        WORD weight = FW_NORMAL, italicCharset = (DEFAULT_CHARSET << 8);
        if (layout.bHasFont)
        {
            r.Word(layout.fontOffset + 2, weight);
            r.Word(layout.fontOffset + 4, italicCharset);
        }
        putWord(weight);
        putWord(italicCharset);
    }
    for (wchar_t ch : face)
        putWord(static_cast<WORD>(ch));
    // The head starts at offset 0, so padding out to a multiple of 4 puts the first item on a
    // DWORD boundary as the parse expects.
    while (out.size() % 4)
        out.push_back(0);
    // Items are copied unchanged from the old first item to the end; both old and new starts are
    // DWORD aligned, so each item's own alignment still holds.
    if (layout.nItems > 0 && layout.itemsOffset < m_bytes.size())
        out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(layout.itemsOffset), m_bytes.end());

    // The style says there is a font now.
    DWORD dwStyle = layout.dwStyle | DS_SETFONT;
    // The style DWORD is rewritten little-endian at 12 (extended) or 0 (standard) with DS_SETFONT
    // set, so later parses see the new font fields.
    size_t styleOffset = layout.bExtended ? 12 : 0;
    for (int i = 0; i < 4; ++i)
        out[styleOffset + static_cast<size_t>(i)] = static_cast<BYTE>(dwStyle >> (8 * i));
    m_bytes.swap(out);
    m_dwTemplateSize = static_cast<DWORD>(m_bytes.size());
    return TRUE;
}

BOOL CDialogTemplate::SetSystemFont(WORD nFontSize)
{
    LOGFONTA lf = {};
    // The stock GUI font supplies both the new face and, when no size is given, its height.
    HFONT hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!hFont || !::GetObjectA(hFont, sizeof(lf), &lf))
        return FALSE;
    if (nFontSize == 0)
    {
        // The stock font's height in points at the screen's resolution.
        HDC hDC = ::GetDC(nullptr);
        int nLogPixels = ::GetDeviceCaps(hDC, LOGPIXELSY);
        ::ReleaseDC(nullptr, hDC);
        int nHeight = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
        // Points are pixels times 72 over dots per inch: lfHeight -11 at 96 dpi gives MulDiv(11,
        // 72, 96) = 8 after rounding; an unknown resolution or a zero result falls back to 8.
        nFontSize = static_cast<WORD>(nLogPixels > 0 ? ::MulDiv(nHeight, 72, nLogPixels) : 8);
        if (nFontSize == 0)
            nFontSize = 8;
    }
    if (!SetFont(lf.lfFaceName, nFontSize))
        return FALSE;
    // Marked only after the rewrite has succeeded.
    m_bSystemFont = TRUE;
    return TRUE;
}

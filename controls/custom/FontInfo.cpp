/*
 * Implements CFontInfo, a CFont that keeps its LOGFONTA description in m_lf and a colour in
 * m_crColor, and CXFontDialog, the font chooser it runs. Every CFontInfo change writes m_lf and
 * then calls Recreate, so the GDI handle always matches the description. The text form goes
 * through FONT_RECORD, which is byte-copied to and from m_lf. CXFontDialog registers itself in
 * g_pHookTarget at construction and again in DoModal. HookProc uses that pointer to route the
 * chooser's WM_INITDIALOG to face filtering and its WM_COMMAND to the monospaced mark and to
 * recording the chosen face's metrics.
 */
#include "controls/custom/FontInfo.h"

#include "controls/core/FontRecord.h"
#include "framework/win/Dc.h"
#include "framework/win/WinThread.h"

#include <cstring>

// The memcpy calls between FONT_RECORD and m_lf depend on these sizes matching.
static_assert(sizeof(FONT_RECORD) == sizeof(LOGFONTA), "the portable record is a LOGFONTA");

namespace
{
constexpr UINT kFaceList = 1136;
constexpr UINT kSampleText = 1092;
// The template's five label controls, subclassed into m_labels in this order.
constexpr UINT kLabelIds[5] = {1088, 1089, 1090, 1091, 1094};
constexpr UINT kEffectsGroup = 1072;
// no vertical faces ("@" names) offered
constexpr DWORD kExtraFlags = 0x2000000;

// The hook procedure has no pointer back to its dialog, so the dialog most recently constructed or
// run is found here.
CXFontDialog* g_pHookTarget = nullptr;
} // namespace

// ---- CFontInfo --------------------------------------------------------------

CFontInfo::CFontInfo()
{
    const FONT_RECORD record = DefaultFontRecord();
    std::memcpy(&m_lf, &record, sizeof(m_lf));
    // A CFontInfo therefore holds a usable handle from construction on.
    Recreate();
}

CFontInfo::~CFontInfo()
{
    DeleteObject();
}

void CFontInfo::Recreate()
{
    // A CFont holds one handle, so the old one is released before the new one is made from m_lf.
    DeleteObject();
    CreateFontIndirect(&m_lf);
}

void CFontInfo::CopyFrom(CFont& font)
{
    font.GetLogFont(&m_lf);
    // Only the description is copied, because a plain CFont carries no colour.
    m_crColor = 0;
    Recreate();
}

void CFontInfo::Assign(const CFontInfo& other)
{
    m_lf = other.m_lf;
    m_crColor = other.m_crColor;
    Recreate();
}

bool CFontInfo::CreateStockFont(int nStockIndex)
{
    // A stock brush or pen answers GetObject too, with a description that
    // is no LOGFONT.
    const HGDIOBJ hStock = ::GetStockObject(nStockIndex);
    LOGFONTA lf = {};
    // The type check rejects brushes and pens before GetObjectA could fill lf with a structure of
    // another kind; an unknown index gives a null handle.
    if (hStock == nullptr || ::GetObjectType(hStock) != OBJ_FONT || ::GetObjectA(hStock, sizeof(lf), &lf) == 0)
        return false;
    m_lf = lf;
    Recreate();
    return true;
}

// Example: at -10, SetHeight(14) stores 14, rebuilds the font and returns -10.
int CFontInfo::SetHeight(int nHeight)
{
    const int nOld = m_lf.lfHeight;
    m_lf.lfHeight = nHeight;
    Recreate();
    return nOld;
}

void CFontInfo::Grow(int n)
{
    // With the default -12, Grow(-2) gives -10; with 14, Grow(2) gives 16.
    SetHeight(GrowFontHeight(m_lf.lfHeight, n));
}

CString CFontInfo::ToString() const
{
    FONT_RECORD record;
    std::memcpy(&record, &m_lf, sizeof(record));
    return FontRecordToString(record, m_crColor);
}

void CFontInfo::FromString(LPCSTR pszText)
{
    FONT_RECORD record;
    // The record starts as the current description and colour; on a false return nothing is
    // written back and the font is not rebuilt.
    std::memcpy(&record, &m_lf, sizeof(record));
    uint32_t crColor = m_crColor;
    if (!FontRecordFromString(pszText, record, crColor))
        return;
    std::memcpy(&m_lf, &record, sizeof(m_lf));
    m_crColor = crColor;
    Recreate();
}

bool CFontInfo::DoFontDialog(CFont* pStartFont, CWnd* pParentWnd)
{
    // The dialog starts from the object's own description unless the caller supplies a font with a
    // live handle.
    LOGFONTA lf = m_lf;
    if (pStartFont != nullptr && pStartFont->GetSafeHandle() != nullptr)
        pStartFont->GetLogFont(&lf);
    CXFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS, nullptr, pParentWnd);
    dlg.m_cf.rgbColors = m_crColor;
    dlg.m_nFilter = CXFontDialog::FILTER_NO_SYMBOL;
    // Any answer but OK leaves the object untouched.
    if (dlg.DoModal() != IDOK)
        return false;
    m_lf = dlg.m_lf;
    m_crColor = dlg.GetColor();
    Recreate();
    return true;
}

// ---- CXFontDialog -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CXFontDialog, CFontDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(CXFontDialog::WM_XFONT_MONOSPACED, OnMonospaced)
END_MESSAGE_MAP()

CXFontDialog::CXFontDialog(LPLOGFONTA lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CFontDialog(lplfInitial, dwFlags | kExtraFlags, pdcPrinter, pParentWnd)
{
    // The initial face name is also kept in m_strFace.
    if (lplfInitial != nullptr)
        m_strFace = lplfInitial->lfFaceName;
    g_pHookTarget = this;
}

CXFontDialog::~CXFontDialog()
{
    // Cleared only if it still points here, so destroying an older dialog does not detach a newer
    // one.
    if (g_pHookTarget == this)
        g_pHookTarget = nullptr;
}

INT_PTR CXFontDialog::DoModal()
{
    // The hook and the program's template are switched on here, just before running, so they apply
    // whatever m_cf the caller set up.
    m_cf.Flags |= CF_ENABLEHOOK | CF_ENABLETEMPLATE;
    m_cf.hInstance = AfxGetResourceHandle();
    m_cf.lpTemplateName = "IDD_XFONTDIALOG";
    m_cf.lpfnHook = &CXFontDialog::HookProc;
    // Set again because another dialog constructed after this one would have taken the pointer.
    g_pHookTarget = this;
    return CFontDialog::DoModal();
}

BOOL CXFontDialog::OnInitDialog()
{
    // The base runs first so the template's controls exist before they are subclassed.
    const BOOL bResult = CFontDialog::OnInitDialog();
    for (int i = 0; i < 5; ++i)
        m_labels[i].SubclassDlgItem(kLabelIds[i], this);
    m_groupEffects.SubclassDlgItem(kEffectsGroup, this);
    m_buttonOK.SubclassDlgItem(IDOK, this);
    m_buttonCancel.SubclassDlgItem(IDCANCEL, this);
    return bResult;
}

UINT_PTR CALLBACK CXFontDialog::HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM)
{
    CXFontDialog* pDlg = g_pHookTarget;
    // Messages for any other window are ignored, and the hook always returns 0 so the chooser's
    // default handling still runs.
    if (pDlg == nullptr || pDlg->m_hWnd != hWnd)
        return 0;
    if (message == WM_INITDIALOG)
        pDlg->OnHookInitDialog();
    else if (message == WM_COMMAND)
        pDlg->OnHookCommand(wParam);
    return 0;
}

bool CXFontDialog::GetFaceMetrics(const CString& sFace, TEXTMETRICA& tm)
{
    CWnd* pSample = GetDlgItem(kSampleText);
    // The sample control's DC is used when it exists, otherwise the dialog's; the same window
    // releases it at the end.
    CDC* pDC = pSample != nullptr ? pSample->GetDC() : GetDC();
    if (pDC == nullptr)
        return false;
    CFont font;
    bool bRead = false;
    // Height 0 and FW_NORMAL, so the metrics describe the face at its default size and regular
    // weight, whatever the dialog has selected.
    if (font.CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, sFace))
    {
        CFont* pOld = pDC->SelectObject(&font);
        bRead = ::GetTextMetricsA(pDC->GetSafeHdc(), &tm) != FALSE;
        // The previous font goes back before font is destroyed at the end of the scope.
        pDC->SelectObject(pOld);
    }
    if (pSample != nullptr)
        pSample->ReleaseDC(pDC);
    else
        ReleaseDC(pDC);
    return bRead;
}

bool CXFontDialog::GetSelectedFaceMetrics(TEXTMETRICA& tm)
{
    const HWND hList = ::GetDlgItem(m_hWnd, kFaceList);
    const int nSel = static_cast<int>(::SendMessageA(hList, CB_GETCURSEL, 0, 0));
    if (nSel < 0)
        return false;
    const int nLen = static_cast<int>(::SendMessageA(hList, CB_GETLBTEXTLEN, nSel, 0));
    // A failed length query returns a negative value, which is treated as having no face.
    if (nLen < 0)
        return false;
    CString sFace;
    ::SendMessageA(hList, CB_GETLBTEXT, nSel, reinterpret_cast<LPARAM>(sFace.GetBuffer(nLen + 1)));
    sFace.ReleaseBuffer();
    return GetFaceMetrics(sFace, tm);
}

bool CXFontDialog::IsFaceFiltered(const TEXTMETRICA& tm) const
{
    const bool bSymbol = tm.tmCharSet == SYMBOL_CHARSET;
    // the bit set means variable pitch
    const bool bVariable = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
    // Italic faces and those heavier than 500 are dropped under any filter. Example: with
    // FILTER_NO_SYMBOL, a SYMBOL_CHARSET face is removed, while a regular fixed-pitch face stays.
    return tm.tmItalic != 0 || tm.tmWeight > 500 || ((m_nFilter & FILTER_SYMBOL_ONLY) != 0 && !bSymbol) ||
           ((m_nFilter & FILTER_NO_SYMBOL) != 0 && bSymbol) ||
           ((m_nFilter & FILTER_FIXED_PITCH_ONLY) != 0 && bVariable) ||
           ((m_nFilter & FILTER_VARIABLE_PITCH_ONLY) != 0 && !bVariable);
}

void CXFontDialog::ShowMonospacedMark()
{
    TEXTMETRICA tm = {};
    // The mark shows only when the metrics could be read and the pitch bit is clear; otherwise it
    // is hidden.
    const bool bFixed = GetSelectedFaceMetrics(tm) && (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    // wParam gives the state and lParam stays 0, which tells OnMonospaced this is the mark's
    // request.
    SendMessage(WM_XFONT_MONOSPACED, bFixed ? TRUE : FALSE, 0);
}

void CXFontDialog::OnHookInitDialog()
{
    SetWindowText(m_strCaption);
    const HWND hList = ::GetDlgItem(m_hWnd, kFaceList);
    if (m_nFilter != 0)
    {
        // Walks backward so that deleting an item shifts only entries already visited.
        for (int i = static_cast<int>(::SendMessageA(hList, CB_GETCOUNT, 0, 0)) - 1; i >= 0; --i)
        {
            const int nLen = static_cast<int>(::SendMessageA(hList, CB_GETLBTEXTLEN, i, 0));
            if (nLen < 0)
                continue;
            CString sFace;
            ::SendMessageA(hList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(sFace.GetBuffer(nLen + 1)));
            sFace.ReleaseBuffer();
            TEXTMETRICA tm = {};
            // A face whose metrics cannot be read stays in the list.
            if (GetFaceMetrics(sFace, tm) && IsFaceFiltered(tm))
                ::SendMessageA(hList, CB_DELETESTRING, i, 0);
        }
    }
    // Filtering can delete the selected face; the first remaining face is then selected and
    // announced with CBN_SELCHANGE, as a click would be, so the dialog reacts to it.
    if (::SendMessageA(hList, CB_GETCURSEL, 0, 0) < 0 && ::SendMessageA(hList, CB_GETCOUNT, 0, 0) > 0)
    {
        ::SendMessageA(hList, CB_SETCURSEL, 0, 0);
        SendMessage(WM_COMMAND, MAKEWPARAM(kFaceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
    }
    const LRESULT nSel = ::SendMessageA(hList, CB_GETCURSEL, 0, 0);
    if (nSel >= 0)
        ::SendMessageA(hList, CB_SETTOPINDEX, static_cast<WPARAM>(nSel), 0);
    ShowMonospacedMark();
}

void CXFontDialog::OnHookCommand(WPARAM wParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    // Each face change updates the mark.
    if (nId == kFaceList && nCode == CBN_SELCHANGE)
        ShowMonospacedMark();
    else if (nId == IDOK && nCode == BN_CLICKED)
    {
        TEXTMETRICA tm = {};
        // OK stores the selected face's charset, pitch and height; if they cannot be read, the
        // three fields stay zero, as after Cancel.
        if (GetSelectedFaceMetrics(tm))
        {
            m_nCharSet = tm.tmCharSet;
            m_nPitchAndFamily = tm.tmPitchAndFamily;
            m_nHeight = tm.tmHeight;
        }
        else
        {
            m_nCharSet = m_nPitchAndFamily = 0;
            m_nHeight = 0;
        }
    }
    else if (nId == IDCANCEL && nCode == BN_CLICKED)
    {
        m_nCharSet = m_nPitchAndFamily = 0;
        m_nHeight = 0;
    }
}

HBRUSH CXFontDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const HBRUSH hBrush = CFontDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Only the mark's text turns blue; every control keeps the brush the base returns.
    if (pWnd != nullptr && pWnd->GetDlgCtrlID() == static_cast<int>(IDC_XFONT_MONOSPACED))
        pDC->SetTextColor(RGB(0, 0, 255));
    return hBrush;
}

LRESULT CXFontDialog::OnMonospaced(WPARAM wParam, LPARAM lParam)
{
    // The chooser uses the same message number with a pointer in lParam, so those requests go to
    // its default handling.
    if (lParam != 0)
        return Default();
    if (CWnd* pMark = GetDlgItem(IDC_XFONT_MONOSPACED))
        pMark->ShowWindow(wParam != 0 ? SW_SHOW : SW_HIDE);
    return 0;
}

#include "controls/custom/CustomWnd.h"

// ---- CBufferedWnd ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CBufferedWnd, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

void CBufferedWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    const HGDIOBJ hGiven = pFont != nullptr ? pFont->GetSafeHandle() : nullptr;
    // The window's own font given back (to send it again, or to redraw) is
    // kept: deleting the copy first would leave nothing to copy from.
    if (pFont == &m_font || (hGiven != nullptr && hGiven == m_font.GetSafeHandle()))
    {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), bRedraw);
        return;
    }
    LOGFONTA lf;
    const bool bCopy = hGiven != nullptr && pFont->GetLogFont(&lf);
    m_font.DeleteObject();
    if (bCopy)
        m_font.CreateFontIndirect(&lf);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hGiven), bRedraw);
}

CFont* CBufferedWnd::GetFont() const
{
    HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (hFont)
        return CFont::FromHandle(hFont);
    return const_cast<CFont*>(&m_font);
}

void CBufferedWnd::MakeBuffers(int cx, int cy)
{
    m_bmFront.DeleteObject();
    m_bmBack.DeleteObject();
    if (cx <= 0 || cy <= 0)
        return;
    CClientDC dc(this);
    m_bmBack.CreateCompatibleBitmap(&dc, cx, cy);
    m_bmFront.CreateCompatibleBitmap(&dc, cx, cy);
}

int CBufferedWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // a framed window's first WM_SIZE brings them to its client size
    MakeBuffers(lpCreateStruct->cx, lpCreateStruct->cy);
    return 0;
}

BOOL CBufferedWnd::OnEraseBkgnd(CDC* pDC)
{
    // the back buffer is the background
    return TRUE;
}

void CBufferedWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CBufferedDC back(this, FALSE);
    CBufferedDC front(this, TRUE);
    front.BitBlt(0, 0, rc.Width(), rc.Height(), &back, 0, 0, SRCCOPY);
    Draw(&front);
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &front, 0, 0, SRCCOPY);
}

void CBufferedWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    MakeBuffers(cx, cy);
}

// ---- CBufferedDC -----------------------------------------------------------

CBufferedDC::CBufferedDC(CBufferedWnd* pWnd, BOOL bFront)
{
    CClientDC dc(pWnd);
    CreateCompatibleDC(&dc);
    CBitmap& bitmap = bFront ? pWnd->m_bmFront : pWnd->m_bmBack;
    if (bitmap.GetSafeHandle())
        m_hOldBitmap = SelectObject(bitmap.GetSafeHandle());
}

CBufferedDC::~CBufferedDC()
{
    // the buffer goes back to its window unselected
    if (m_hOldBitmap)
        SelectObject(m_hOldBitmap);
    DeleteDC();
}

// ---- CCustomWnd ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCustomWnd, CBufferedWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ENABLE()
ON_NOTIFY_REFLECT_EX(CWN_DRAW, OnDrawNotifyReflect)
END_MESSAGE_MAP()

CCustomWnd::CCustomWnd(CString& strClassName) : m_pClassName(&strClassName)
{
    if (!strClassName.IsEmpty())
        return;
    try
    {
        // A name from the parameters alone would give every subclass the
        // same system class; the address of the subclass's own string tells
        // them apart.
        CString strName;
        strName.Format("Kx:CustomWnd:%p", static_cast<void*>(&strClassName));
        WNDCLASSA wc = {};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = strName;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
        strClassName = strName;
    }
    catch (CResourceException* e)
    {
        AfxMessageBox("Couldn't register class! (Already registered?)");
        e->Delete();
    }
}

BOOL CCustomWnd::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext)
{
    return CreateEx(0, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CCustomWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                          UINT nID, CCreateContext* pContext)
{
    BOOL bCreated = CWnd::CreateEx(dwExStyle, *m_pClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect,
                                   pParentWnd, nID, pContext);
    if (bCreated)
        OnLayout();
    return bCreated;
}

LRESULT CCustomWnd::NotifyParentDraw(DWORD dwStage, CDC* pDC)
{
    HWND hParent = ::GetParent(m_hWnd);
    if (!hParent)
        return 0;
    NMCUSTOMWNDDRAW nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = CWN_DRAW;
    nm.pDC = pDC;
    nm.dwStage = dwStage;
    return ::SendMessageA(hParent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

void CCustomWnd::PaintBackground()
{
    // An empty window has no buffer to fill, but the window and its parent
    // still hear of every background paint.
    CBufferedDC dc(this, FALSE);
    NotifyParentDraw(CWN_STAGE_BACKGROUND, &dc);
    CRect rc;
    GetClientRect(&rc);
    dc.PatBlt(0, 0, rc.Width(), rc.Height(), PATCOPY);
}

int CCustomWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CBufferedWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    OnCreated();
    OnLayout();
    return 0;
}

void CCustomWnd::OnSize(UINT nType, int cx, int cy)
{
    CBufferedWnd::OnSize(nType, cx, cy);
    OnLayout();
}

void CCustomWnd::OnEnable(BOOL bEnable)
{
    CWnd::OnEnable(bEnable);
    OnEnableChanged(bEnable != FALSE);
}

BOOL CCustomWnd::OnDrawNotifyReflect(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMCUSTOMWNDDRAW* pDraw = reinterpret_cast<NMCUSTOMWNDDRAW*>(pNMHDR);
    OnDrawNotify(pDraw->dwStage, pDraw->pDC);
    // the parent's own handlers see it too
    return FALSE;
}

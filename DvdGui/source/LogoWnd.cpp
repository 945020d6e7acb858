/*
 * Draws a logo bitmap centred across the client area and 25 pixels below its middle, with a fixed
 * line of text directly above it. OnCreated loads the bitmap once and selects it into a memory DC.
 * OnLayout repaints through PaintBackground, which first lets the parent choose the background
 * brush, then fills the area, draws the text and copies the bitmap. If loading fails, only the
 * background and the text are drawn.
 */
#include "DvdGui/source/LogoWnd.h"

#include "DvdGui/source/Resource.h"

namespace
{
const char kLine[] = "Make your disk lighter.";
} // namespace

CString CLogoWnd::s_strClassName;

CLogoWnd::CLogoWnd() : CCustomWnd(s_strClassName)
{
}

void CLogoWnd::OnCreated()
{
    if (!m_bitmap.LoadBitmap(IDB_LOGO))
        return;
    m_bitmap.GetBitmap(&m_bitmapInfo);
    CClientDC dc(this);
    if (m_memDC.CreateCompatibleDC(&dc))
        m_memDC.SelectObject(&m_bitmap);
}

void CLogoWnd::OnLayout()
{
    PaintBackground();
}

CPoint CLogoWnd::GetPicturePosition(const CRect& rcClient, CSize picture)
{
    // With a 300 x 200 client area and a 169 x 126 picture: x = 0 + 131 / 2 = 65 and y = 0 + 74 /
    // 2 + 25 = 62.
    return CPoint(rcClient.left + (rcClient.Width() - picture.cx) / 2,
                  rcClient.top + (rcClient.Height() - picture.cy) / 2 + 25);
}

void CLogoWnd::PaintBackground()
{
    CBufferedDC dc(this, FALSE);
    CRect rc;
    GetClientRect(&rc);
    // The parent may select its own brush into the DC at this stage, and PATCOPY then fills the
    // area with that brush.
    NotifyParentDraw(CWN_STAGE_BACKGROUND, &dc);
    dc.PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);

    const CPoint pt = GetPicturePosition(rc, CSize(m_bitmapInfo.bmWidth, m_bitmapInfo.bmHeight));
    CRect rcText(rc.left, 0, rc.right, 0);
    // DT_CALCRECT only measures the text. The real rectangle is then set so the text's bottom edge
    // meets the picture's top.
    const int nTextHeight = dc.DrawText(kLine, -1, &rcText, DT_CALCRECT | DT_NOCLIP | DT_CENTER);
    rcText.SetRect(rc.left, pt.y - nTextHeight, rc.right, pt.y);
    dc.DrawText(kLine, -1, &rcText, DT_NOCLIP | DT_CENTER);

    if (m_memDC.GetSafeHdc() != nullptr)
        dc.BitBlt(pt.x, pt.y, m_bitmapInfo.bmWidth, m_bitmapInfo.bmHeight, &m_memDC, 0, 0, SRCCOPY);
}

/*
 * Draws skinned controls on top of the toolkit's own. Check boxes draw their box from a bitmap
 * chosen by g_nCheckBoxSkin and loaded into an image list on each call. Group boxes switch to a
 * rounded frame whenever that global is non-zero. The edit and combo frames and the preview button
 * face are painted through g_PaintManager with parameters tuned here.
 */
#include "controls/custom/SkinControls.h"

#include "controls/custom/ControlsRes.h"
#include "framework/win/Dc.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

// Values 1 and 2 select a skin bitmap; 0 keeps the toolkit's own boxes and square group frames.
int g_nCheckBoxSkin = 2;

namespace
{
// Each state image in a skin bitmap is 13 pixels wide. State indexes outside 0 to 11 fall back to
// image 0.
constexpr int kSkinImageSize = 13;
constexpr int kSkinImageCount = 12;
// Magenta pixels in the bitmap become transparent in the image list.
constexpr COLORREF kSkinMask = RGB(255, 0, 255);
// All bits set marks a colour as unset, as m_clrBackground uses it in PaintFace.
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);
} // namespace

UINT GetCheckBoxSkinBitmap(int nSkin)
{
    switch (nSkin)
    {
    case 1: return IDB_CHECKBOX_SKIN1;
    case 2: return IDB_CHECKBOX_SKIN2;
    default: return 0;
    }
}

bool LoadMaskedImageList(CImageList& imageList, UINT nBitmapID, COLORREF clrMask, int cxImage, HINSTANCE hResources,
                         UINT nColorFlags, UINT nMaskFlags)
{
    // Null means the application's current resource handle. A non-positive width is refused before
    // it could divide.
    if (hResources == nullptr)
        hResources = AfxGetResourceHandle();
    if (hResources == nullptr || cxImage <= 0)
        return false;
    const HBITMAP hBitmap = static_cast<HBITMAP>(::LoadImageA(hResources, MAKEINTRESOURCEA(nBitmapID), IMAGE_BITMAP, 0,
                                                              0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    if (hBitmap == nullptr)
        return false;
    bool bLoaded = false;
    BITMAP bm = {};
    // The image count comes from the bitmap's width: a 156-pixel strip at 13 pixels gives 12
    // images.
    if (::GetObjectA(hBitmap, sizeof(bm), &bm) != 0 &&
        imageList.Create(cxImage, bm.bmHeight, nColorFlags | nMaskFlags, bm.bmWidth / cxImage, 0))
        bLoaded = ImageList_AddMasked(imageList.m_hImageList, hBitmap, clrMask) != -1;
    ::DeleteObject(hBitmap);
    return bLoaded;
}

bool CSkinCheckBox::DrawBox(CDC& dc, const CRect& rcGlyph, int nStateIndex)
{
    const UINT nBitmapID = GetCheckBoxSkinBitmap(g_nCheckBoxSkin);
    if (nBitmapID == 0)
        return CExtCheckBox::DrawBox(dc, rcGlyph, nStateIndex);
    // Out-of-range state indexes draw image 0 instead of failing.
    const int nImage = nStateIndex >= 0 && nStateIndex < kSkinImageCount ? nStateIndex : 0;
    // Built for every drawing: the skin may change with the theme at any
    // time. A list that could not be filled has nothing to draw, and the
    // drawing's failure is the answer.
    CImageList images;
    LoadMaskedImageList(images, nBitmapID, kSkinMask, kSkinImageSize);
    return ImageList_Draw(images.m_hImageList, nImage, dc.GetSafeHdc(), rcGlyph.left, rcGlyph.top, ILD_NORMAL) != FALSE;
}

void CSkinGroupBox::DrawFrame(CDC& dc, const CRect& rcFrame)
{
    if (g_nCheckBoxSkin == 0)
    {
        CExtGroupBox::DrawFrame(dc, rcFrame);
        return;
    }
    const int nOldStyle = m_nFrameStyle;
    // The rounded style applies only to this call; the saved style is restored afterwards, so
    // m_nFrameStyle keeps its own setting.
    m_nFrameStyle = STYLE_ROUNDED;
    CExtGroupBox::DrawFrame(dc, rcFrame);
    m_nFrameStyle = nOldStyle;
}

IMPLEMENT_DYNCREATE(CSkinEdit, CExtEdit)

void CSkinEdit::DrawEditFrame(const RECT& rc, CDC* pDC)
{
    CDC* pOwnDC = nullptr;
    // When no DC is given, the window's own DC is taken and released at the end.
    if (pDC == nullptr)
        pDC = pOwnDC = GetDC();
    if (pDC == nullptr)
        return;
    CRect rcFrame(rc);
    rcFrame.DeflateRect(1, 1);
    // Focus is drawn only while this edit has it and no popup menu is tracking.
    const bool bFocus = GetFocus() == this && !IsPopupTrackingActive();
    CExtPaintManager::ControlFrameParams params(this, rcFrame, true, true, true, bFocus);
    g_PaintManager->PaintControlFrame(*pDC, params);
    if (pOwnDC != nullptr)
        ReleaseDC(pOwnDC);
}

void CSkinComboBox::DrawComboFrame(bool bPressed, bool bHover, CDC* pDC)
{
    CExtPaintManager::ComboFrameParams params = MakeFrameParams(bPressed, bHover);
    // the classic frame always looks highlighted, the others take the hot
    // border colour
    if (g_PaintManager->GetThemeId() == 1)
        params.Hover = true;
    else
        params.FrameColor = g_PaintManager->GetColor(2004, this);
    PaintFrameParams(pDC, params);
}

void CPreviewButton::PaintFace(CDC& dc, bool bTransparentBackground, bool)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    CString sText;
    GetWindowText(sText);
    bool bFocus = ::GetFocus() == m_hWnd && (m_bState & STATE_DRAW_FOCUS) != 0;
    bool bPushed = (m_bState & STATE_PUSHED) != 0;
    bool bFlat = GetFlat();
    // Hover is ignored while a popup menu is tracking, as in CSkinEdit.
    const bool bHover = (m_bState & STATE_HOVER) != 0 && !IsPopupTrackingActive();
    CExtCmdIcon icon;
    PrepareFaceLook(icon, bHover, bFocus, bFlat, bPushed);
    if (!bTransparentBackground)
        dc.FillSolidRect(&rcClient,
                         m_clrBackground != kNoColor ? m_clrBackground : g_PaintManager->GetColor(1000, this));
    // The icon is passed only when PrepareFaceLook filled it.
    CExtPaintManager::PushButtonParams params(this, true, rcClient, sText, icon.IsEmpty() ? nullptr : &icon, bFlat,
                                              bHover, bPushed, false, IsEnabled(), (m_bState & STATE_DRAW_BORDER) != 0,
                                              bFocus, IsDefaultButton(), m_nTextAlign, GetButtonFont(),
                                              HasDropDownMenu(), 0, bTransparentBackground);
    SetArrowPartLook(params);
    // The button's own text colours replace whatever the parameters started with.
    params.TextDisabledColor = m_clrTextDisabled;
    params.TextNormalColor = m_clrTextNormal;
    params.TextHoverColor = m_clrTextHover;
    params.TextPushedColor = m_clrTextPressed;
    g_PaintManager->PaintPushButton(dc, params);
}

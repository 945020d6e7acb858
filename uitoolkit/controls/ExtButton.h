// CExtButton: the toolkit's themed button. It subclasses a dialog button (or
// is created as one), makes it owner-drawn while keeping the button's kind,
// check state and text alignment itself, tracks hover and press with the
// mouse capture and the space bar, and paints every state through the
// current theme's push-button drawing into an off-screen device context.
// Check boxes, radio buttons and the other toolkit buttons derive from it.
#pragma once

#include "framework/win/Controls.h"
#include "framework/win/Menu.h"
#include "uitoolkit/commands/ExtHookSink.h"
#include "uitoolkit/paint/ExtPaintManager.h"

class CExtCmdIcon;
class CExtPopupMenuWnd;

class CExtButton : public CButton, public CExtMouseCaptureSink
{
    DECLARE_DYNAMIC(CExtButton)
public:
    enum e_state : BYTE
    {
        STATE_DRAW_FOCUS = 0x01,
        STATE_DRAW_BORDER = 0x02,
        STATE_HOVER = 0x04,
        STATE_PUSHED = 0x08,
        STATE_MOUSE_TRACKING = 0x10,
        STATE_KEY_PRESS = 0x20,
        // options: the right end is a drop-down arrow part of its own; the
        // command chosen from the menu becomes the button's own
        STATE_SPLIT_ARROW = 0x40,
        STATE_TAKE_OVER_COMMAND = 0x80,
    };
    enum e_state_ex : BYTE
    {
        // a taken-over command also brings its text and icon
        STATE_EX_TAKE_TEXT_AND_ICON = 0x01,
    };
    enum e_part : int
    {
        PART_NONE = 0,
        PART_MAIN = 1,
        PART_ARROW = 2,
    };
    enum e_accel_options : BYTE
    {
        ACCEL_CLICKS = 0x01,
        ACCEL_ARROW_PART = 0x02,
    };
    static const int g_nTooltipMaxWidth = 250;

    CExtButton();
    ~CExtButton() override;

    // Icons are owned; a null normal icon makes the hover icon the normal one.
    bool SetIconFromResource(UINT nIdHover, UINT nIdNormal = 0);
    void SetIcon(HICON hIconHover, HICON hIconNormal = nullptr);
    // -1 for none; false when the id is neither a resource nor a system
    // cursor.
    bool SetButtonCursor(int nCursorId);
    void SetFlat(bool bFlat = true);
    bool GetFlat() const;
    void SetTextAlign(UINT nTextAlign);
    void SetDrawBorder(bool bEnable = true);
    void SetDrawFocusRect(bool bEnable = true);
    void SetTooltipText(const CString& sText, bool bActivate = true);
    void SetTooltipText(LPCTSTR lpszText, bool bActivate = true);
    void ActivateTooltip(bool bActivate = true);

    bool IsDefaultButton() const;
    bool IsPushButtonType() const;
    bool IsCheckOrRadio() const;
    bool Is3State() const;
    BYTE GetState() const { return m_bState; }

    virtual bool IsEnabled() const;
    virtual void OnClick(bool bByKeyboard, bool bArrowPart);
    // Opens m_menu's first sub-menu as a toolkit popup below the button; the
    // chosen command goes to the parent, or with STATE_TAKE_OVER_COMMAND
    // becomes the button's control id first. False without a menu.
    virtual bool TrackDropDownMenu(bool bSelectFirstItem);
    virtual bool HasDropDownMenu() const;
    // Adds the drop-down menu as a sub-menu item to a tool bar's overflow
    // menu; false without a menu.
    virtual bool PutToPopupMenu(CExtPopupMenuWnd* pPopup);
    virtual bool OnAccelPressed();
    virtual bool IsAccelKey(UINT nVirtualKey) const;
    virtual int GetTooltipMaxWidth(const CString& sText) const;
    virtual void PaintFace(CDC& dc, bool bTransparentBackground, bool bHonourMirroring);
    virtual void GetButtonText(CString& sText) const;
    virtual HFONT GetButtonFont() const;

    // The arrow part is empty without STATE_SPLIT_ARROW.
    void GetButtonRects(CRect& rcMain, CRect& rcArrow) const;
    // An e_part: where the cursor is, when the button is the window under it.
    int HitTestCursor() const;
    // Draws the face joined to the open drop-down menu.
    static void PaintOnPopup(LPVOID pCookie, CDC& dc, const CWnd& wndPopup, const CRect& rcExcludeArea,
                             int nCombineSide);
    void DoPaint(CDC* pDC);

    void PreSubclassWindow() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CMenu m_menu;
    DWORD m_dwMenuTrackFlags = 4;
    int m_nMenuLeftAreaWidth = 0;
    BYTE m_bAccelOptions = ACCEL_CLICKS | ACCEL_ARROW_PART;
    UINT m_nTextAlign = DT_CENTER | DT_VCENTER;
    UINT m_nButtonType = 0;
    int m_nCheck = 0;
    BYTE m_bState = STATE_DRAW_FOCUS | STATE_DRAW_BORDER;
    BYTE m_bStateEx = 0;
    int m_nPressedPart = 0;
    HCURSOR m_hCursor = nullptr;
    CToolTipCtrl m_wndToolTip;
    HICON m_hIconHot = nullptr;
    HICON m_hIcon = nullptr;
    COLORREF m_clrBackground = static_cast<COLORREF>(-1);
    COLORREF m_clrTextDisabled = static_cast<COLORREF>(-1);
    COLORREF m_clrTextNormal = static_cast<COLORREF>(-1);
    COLORREF m_clrTextHover = static_cast<COLORREF>(-1);
    COLORREF m_clrTextPressed = static_cast<COLORREF>(-1);

protected:
    // A button on a bar is drawn flat and without a focus mark.
    bool IsInsideControlBar() const;
    // The face's icon for the hover state, and the focus, flat and pushed
    // looks as the button's kind and a bar parent change them.
    void PrepareFaceLook(CExtCmdIcon& icon, bool bHover, bool& bFocus, bool& bFlat, bool& bPushed);
    // The face record's arrow part: its own with STATE_SPLIT_ARROW, and
    // pushed instead of the face while a press on it holds.
    void SetArrowPartLook(CExtPaintManager::PushButtonParams& params) const;
    // What every face record takes from the button beyond its constructor's
    // values: the arrow part, the colours, the direction and line breaking.
    void CompleteFaceRecord(CExtPaintManager::PushButtonParams& params, bool bHonourMirroring) const;
    // Told when a press ends without a click, before the button repaints:
    // the focus left, another window took the mouse, or Space came up on a
    // face no longer pushed. Its button up or Space up may then go to
    // another window, so a derived control drops the press it follows on
    // its own here. Told too when the focus leaves a button with no press
    // of its own, since a derived control may follow a Space down the
    // button ignored. True when the face changed.
    virtual bool OnPressCancelled();

    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()
    // The window that receives the menu's commands, and the alignment code
    // of the bar the button is docked in (0: none).
    HWND FindMenuOwner(DWORD& dwAlignment) const;

private:
    void SetStateBits(BYTE bSet, BYTE bClear);
    void RepaintNow();
    void ReleaseOwnCapture();
    // Ends hover and any press, by mouse or by Space, and gives up the capture.
    void EndPress();
    // Destroys the owned icons except the two handles given.
    void DestroyIcons(HICON hKeepA = nullptr, HICON hKeepB = nullptr);
    void EnsureToolTip();
    void TakeOverCommand(UINT nCmdID);
};

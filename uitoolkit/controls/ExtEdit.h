// CExtEditBase: the toolkit's edit control. A subclassed platform edit that
// carries out the standard edit commands itself (with their command-UI
// states), keeps its own tooltip and answers its control-colour message in
// themable colours. CExtEdit adds a themed frame drawn over the non-client
// border in normal, hover and focus states; hover is polled with a timer
// while the cursor is near the control.
#pragma once

#include "framework/win/Controls.h"
#include "framework/win/GdiObjects.h"
#include "uitoolkit/core/ExtEditRules.h"

class CExtEditBase : public CEdit
{
    DECLARE_DYNAMIC(CExtEditBase)
public:
    CExtEditBase();
    ~CExtEditBase() override;

    void SetTooltipText(LPCTSTR lpszText, bool bActivate = true);
    void ActivateTooltip(bool bActivate = true);
    // What the edit commands' enabled states depend on, read from the
    // control and the clipboard.
    CExtEditRules::EditState GetEditState() const;
    // The themed menu of the edit commands at the screen point (at the
    // centre when the point lies outside, as for the keyboard); false when
    // it could not be shown.
    bool TrackEditContextMenu(CPoint ptScreen);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int GetTooltipMaxWidth(const CString& sText) const;

    BYTE m_bHandleEditCommands = 1; // bit 0: the edit commands are the control's own
    CToolTipCtrl m_wndToolTip;
    COLORREF m_clrBack = static_cast<COLORREF>(-1);
    COLORREF m_clrBackBrush = static_cast<COLORREF>(-1);
    CBrush m_brushBack;
    COLORREF m_clrText = static_cast<COLORREF>(-1);

protected:
    // The tool-bar tip borrowing for the bar the control sits on, if any.
    INT_PTR ToolHitTestOn(CWnd* pBar, CPoint point, TOOLINFOA* pTI) const;
    void DoEditCommand(UINT nID);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

class CExtEdit : public CExtEditBase
{
    DECLARE_DYNAMIC(CExtEdit)
public:
    static constexpr UINT_PTR kHoverTimerID = 1;
    static constexpr UINT kHoverTimerPeriod = 50;

    virtual void RedrawFrame();
    // Lets the theme draw the control frame on the rectangle; a null device
    // context means the control's own.
    virtual void DrawEditFrame(const RECT& rc, CDC* pDC);
    virtual bool IsEnabled() const;

    BYTE m_bHover = 0; // bit 0: the cursor is over the control

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnNcPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The hover timer runs while the cursor may be over the control.
    void StartHoverTimer();
};

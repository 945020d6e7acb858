// "Select angle": which angle "Strip angles ..." keeps. A tab per angle,
// a read-only strip of the multi-angle blocks and a preview of the chosen
// block at the chosen angle; "Keep this" confirms the selected tab.
#pragma once

#include "DVD/source/AngleBlock.h"
#include "DVD/source/VTS.h"
#include "DvdGui/source/AngleBlockListView.h"
#include "DvdGui/source/CellPreviewWnd.h"
#include "DvdGui/source/PopupButtonRow.h"
#include "controls/custom/ModalPopupWnd.h"
#include "controls/custom/SplitterBar.h"
#include "controls/custom/TabStripCtrl.h"

enum : UINT
{
    IDC_ANGLE_TABS = 1368,
    IDC_ANGLE_PREVIEW = 1369,
    IDC_ANGLE_STRIP = 1370,
    IDC_ANGLE_SPLITTER = 1371,
};

class CSelectAngleDlg : public CModalPopupWnd
{
public:
    // Map a of angleMap gives, block by block, the interleaved unit that
    // plays angle a + 1. Both are copied; the blocks are not owned.
    CSelectAngleDlg(const CAngleBlockArray& blocks, const CAngleMap& angleMap, CWnd* pParent);

    // The angle chosen (0 for angle 1) once the popup ended with "Keep this".
    int GetSelectedAngle() const { return m_tabs.GetCurSel(); }

    // Each keeps the placement, then closes as the base does.
    void OnOK() override;
    void OnCancel() override;

    void OnCreated() override;
    void OnLayout() override;
    void PaintBackground() override;

    CTabStripCtrl& GetTabs() { return m_tabs; }
    CAngleBlockListView& GetStrip() { return m_strip; }
    CCellPreviewWnd& GetPreview() { return m_preview; }
    CButton& GetKeepButton() { return m_btnKeep; }
    CButton& GetCancelButton() { return m_btnCancel; }

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // The strip's blocks and a tab per angle.
    void Fill();
    // The selected block at the selected angle; with bKeepState at the
    // preview's place and stream choices, else from its start.
    void ShowSelection(bool bKeepState);

    CAngleBlockArray m_blocks;
    CAngleMap m_angleMaps;
    CButton m_btnCancel;
    CButton m_btnKeep;
    CFont m_font;
    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    CAngleBlockListView m_strip;
    CCellPreviewWnd m_preview;
    CTabStripCtrl m_tabs;
    CSplitterBar m_splitter;
    int m_nStripHeight;
};

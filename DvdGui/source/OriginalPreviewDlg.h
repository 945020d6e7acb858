// "Original Preview": the original, unedited version of blocks in a modal
// popup. It shows what it is given (temporary copies, say) read-only, and
// its "OK" needs a block with a picture to be selected.
#pragma once

#include "DVD/source/AngleBlock.h"
#include "DvdGui/source/OriginalCellWnd.h"
#include "DvdGui/source/PopupButtonRow.h"
#include "controls/custom/ModalPopupWnd.h"

#include <vector>

enum : UINT
{
    IDC_ORIGINAL_CELLWND = 1358,
};

class COriginalPreviewDlg : public CModalPopupWnd
{
public:
    // Of the blocks, those of fewer than two interleaved units are shown;
    // the strip only when there are two or more of them.
    COriginalPreviewDlg(const std::vector<CAngleBlock*>& blocks, CWnd* pParent, LPCTSTR lpszTitle);

    // Each keeps the placement, then closes as the base does; "OK" only
    // with a selected block that has an interleaved unit.
    void OnOK() override;
    void OnCancel() override;

    void OnCreated() override;
    void OnLayout() override;
    void PaintBackground() override;

    COriginalCellWnd& GetCellWnd() { return m_cellWnd; }
    const CAngleBlockArray& GetBlocks() const { return m_blocks; }
    CButton& GetOKButton() { return m_btnOK; }
    CButton& GetCancelButton() { return m_btnCancel; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    CAngleBlockArray m_blocks;
    CButton m_btnCancel;
    CButton m_btnOK;
    CFont m_font;
    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    COriginalCellWnd m_cellWnd;
};

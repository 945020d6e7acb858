#include "DvdGui/source/OriginalPreviewDlg.h"

namespace
{

const char kOriginalPlacement[] = "ABSD";

} // namespace

// The base routes IDOK and IDCANCEL only.
BEGIN_MESSAGE_MAP(COriginalPreviewDlg, CModalPopupWnd)
ON_BN_CLICKED(IDC_POPUP_CONFIRM, OnOK)
ON_BN_CLICKED(IDC_POPUP_CANCEL, OnCancel)
END_MESSAGE_MAP()

COriginalPreviewDlg::COriginalPreviewDlg(const std::vector<CAngleBlock*>& blocks, CWnd* pParent, LPCTSTR lpszTitle)
    : CModalPopupWnd(lpszTitle, CRect(0, 0, 540, 400), pParent), m_cellWnd(true)
{
    for (CAngleBlock* pBlock : blocks)
        if (pBlock != nullptr && pBlock->GetIlvuCount() < 2)
            m_blocks.Add(pBlock);
    m_cellWnd.ShowStrip(m_blocks.GetSize() >= 2);
}

void COriginalPreviewDlg::OnCreated()
{
    MakePopupButtonFont(*this, m_font, " Longtextq ", m_nButtonWidth, m_nButtonHeight);
    CreatePopupButtons(*this, m_btnCancel, m_btnOK, "OK", m_font, m_nButtonWidth, m_nButtonHeight);
    m_cellWnd.Create("ABSD", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_ORIGINAL_CELLWND);
    MovePopupToStoredPlacement(*this, kOriginalPlacement);
    OnLayout();
    const std::vector<CAngleBlock*> blocks(m_blocks.GetData(), m_blocks.GetData() + m_blocks.GetSize());
    m_cellWnd.SetBlocks(&blocks, nullptr);
    Invalidate();
}

void COriginalPreviewDlg::OnLayout()
{
    if (m_btnCancel.m_hWnd == nullptr)
        return;
    const int nContentHeight = PlacePopupButtons(*this, m_btnCancel, m_btnOK, m_nButtonWidth, m_nButtonHeight);
    CRect client;
    GetClientRect(&client);
    m_cellWnd.SetWindowPos(nullptr, 0, 0, client.Width(), nContentHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    PaintBackground();
    Invalidate(FALSE);
}

void COriginalPreviewDlg::PaintBackground()
{
    if (!m_bmBack.GetSafeHandle() || m_btnCancel.m_hWnd == nullptr)
        return;
    CBufferedDC dc(this, FALSE);
    CRect client;
    GetClientRect(&client);
    PaintPopupBackground(dc, client, m_nButtonWidth, m_nButtonHeight);
}

void COriginalPreviewDlg::OnOK()
{
    const CAngleBlock* pBlock = m_cellWnd.GetStrip().GetSelectedBlock();
    if (pBlock == nullptr || pBlock->GetIlvuCount() == 0)
    {
        AfxMessageBox("No block is selected!");
        return;
    }
    SavePopupPlacement(*this, kOriginalPlacement);
    CModalPopupWnd::OnOK();
}

void COriginalPreviewDlg::OnCancel()
{
    SavePopupPlacement(*this, kOriginalPlacement);
    CModalPopupWnd::OnCancel();
}

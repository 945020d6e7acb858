#include "DvdGui/source/SelectAngleDlg.h"

#include "DvdGui/core/PopupLayout.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

const int kAngleSplitterHeight = 4;
const char kAnglePlacement[] = "ASD";

} // namespace

// The base routes IDOK and IDCANCEL only.
BEGIN_MESSAGE_MAP(CSelectAngleDlg, CModalPopupWnd)
ON_BN_CLICKED(IDC_POPUP_CONFIRM, OnOK)
ON_BN_CLICKED(IDC_POPUP_CANCEL, OnCancel)
END_MESSAGE_MAP()

CSelectAngleDlg::CSelectAngleDlg(const CAngleBlockArray& blocks, const CAngleMap& angleMap, CWnd* pParent)
    : CModalPopupWnd("Select angle", CRect(0, 0, 540, 400), pParent), m_blocks(blocks), m_strip(true, false),
      m_preview(true, PREVIEW_NATURAL_SIZE), m_nStripHeight(CAngleBlockListView::GetPreferredHeight())
{
    for (uint32_t a = 0; a < angleMap.GetSize(); ++a)
    {
        // a map that is not there counts as one that names no unit
        const CGrowArray<BYTE>* pMap = angleMap[a];
        auto pCopy = pMap != nullptr ? std::make_unique<CGrowArray<BYTE>>(*pMap) : std::make_unique<CGrowArray<BYTE>>();
        m_angleMaps.Add(pCopy.get());
        pCopy.release();
    }
}

void CSelectAngleDlg::OnCreated()
{
    MakePopupButtonFont(*this, m_font, " Keep this ", m_nButtonWidth, m_nButtonHeight);
    CreatePopupButtons(*this, m_btnCancel, m_btnKeep, "Keep this", m_font, m_nButtonWidth, m_nButtonHeight);
    m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_ANGLE_TABS, TSF_BUTTONS | TSF_VERTICAL);
    m_preview.Create("CV", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_ANGLE_PREVIEW);
    m_strip.Create("LV", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_ANGLE_STRIP);
    m_nStripHeight = CAngleBlockListView::GetPreferredHeight();
    m_splitter.Create(WS_CHILD | WS_VISIBLE, CRect(0, m_nStripHeight, 100, m_nStripHeight + kAngleSplitterHeight), this,
                      IDC_ANGLE_SPLITTER);
    m_splitter.SetOrientation(CSplitterBar::horizontal);
    MovePopupToStoredPlacement(*this, kAnglePlacement);
    OnLayout();
    Fill();
    Invalidate();
}

void CSelectAngleDlg::OnLayout()
{
    if (m_btnCancel.m_hWnd == nullptr || m_splitter.m_hWnd == nullptr)
        return;
    const int nContentHeight =
        std::max(0, PlacePopupButtons(*this, m_btnCancel, m_btnKeep, m_nButtonWidth, m_nButtonHeight));
    CRect client;
    GetClientRect(&client);
    const int tw = ::GetSystemMetrics(SM_CYHSCROLL) + 1;
    const int w = std::max(0, client.Width() - tw);
    const int nMin = CAngleBlockListView::GetPreferredHeight();
    const int h = FitStripHeight(m_nStripHeight, client.Height(), nMin);
    const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_tabs.SetWindowPos(nullptr, 0, 0, tw, nContentHeight, nFlags);
    m_strip.SetWindowPos(nullptr, tw, 0, w, h, nFlags);
    m_splitter.SetWindowPos(nullptr, tw, h, w, kAngleSplitterHeight, nFlags);
    m_splitter.SetRange(nMin, nContentHeight - nMin);
    const int y = h + kAngleSplitterHeight;
    m_preview.SetWindowPos(nullptr, tw, y, w, std::max(0, nContentHeight - y), nFlags);
    PaintBackground();
    Invalidate(FALSE);
}

void CSelectAngleDlg::PaintBackground()
{
    if (!m_bmBack.GetSafeHandle() || m_btnCancel.m_hWnd == nullptr)
        return;
    CBufferedDC dc(this, FALSE);
    CRect client;
    GetClientRect(&client);
    PaintPopupBackground(dc, client, m_nButtonWidth, m_nButtonHeight);
}

void CSelectAngleDlg::Fill()
{
    const std::vector<CAngleBlock*> blocks(m_blocks.GetData(), m_blocks.GetData() + m_blocks.GetSize());
    m_strip.SetBlocks(&blocks, nullptr);
    for (uint32_t a = 0; a < m_angleMaps.GetSize(); ++a)
    {
        CString caption;
        caption.Format("Angle %d", int(a + 1));
        m_tabs.AddTab(caption);
    }
    ShowSelection(false);
}

void CSelectAngleDlg::ShowSelection(bool bKeepState)
{
    const int b = m_strip.GetSelectedItem();
    const int a = m_tabs.GetCurSel();
    const CGrowArray<BYTE>* pMap = a >= 0 ? m_angleMaps[uint32_t(a)] : nullptr;
    CVobCell* pUnit = nullptr;
    if (pMap != nullptr && b >= 0 && b < m_blocks.GetSize() && b < pMap->GetSize() && m_blocks[b] != nullptr)
    {
        const uint32_t u = (*pMap)[b];
        if (u < m_blocks[b]->GetIlvuCount())
            pUnit = m_blocks[b]->GetIlvu(u);
    }
    // Nothing to keep without a block: the choice would name none.
    m_btnKeep.EnableWindow(pUnit != nullptr);
    if (bKeepState && pUnit != nullptr)
    {
        const CCellPreviewWnd::PreviewState state = m_preview.GetState();
        m_preview.SetCell(pUnit, &state);
    }
    else
        m_preview.SetCell(pUnit, nullptr);
}

void CSelectAngleDlg::OnOK()
{
    SavePopupPlacement(*this, kAnglePlacement);
    CModalPopupWnd::OnOK();
}

void CSelectAngleDlg::OnCancel()
{
    SavePopupPlacement(*this, kAnglePlacement);
    CModalPopupWnd::OnCancel();
}

LRESULT CSelectAngleDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->idFrom == IDC_ANGLE_SPLITTER && pHeader->code == SPN_MOVED)
        {
            const NMSPLITTER* pNotice = reinterpret_cast<const NMSPLITTER*>(lParam);
            m_nStripHeight = std::max(pNotice->newPos, CAngleBlockListView::GetPreferredHeight());
            OnLayout();
        }
        else if (pHeader->idFrom == IDC_ANGLE_STRIP && int(pHeader->code) == ABLN_SELCHANGED)
            ShowSelection(false);
        else if (pHeader->idFrom == IDC_ANGLE_TABS && pHeader->code == TSN_SELCHANGED)
            ShowSelection(true);
    }
    else if (message == WM_GETMINMAXINFO)
    {
        const LRESULT nResult = CModalPopupWnd::DefWindowProc(message, wParam, lParam);
        if (m_nButtonWidth > 0)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x =
                GetPopupMinTrackWidth(m_nButtonWidth, m_nButtonHeight);
        return nResult;
    }
    return CModalPopupWnd::DefWindowProc(message, wParam, lParam);
}

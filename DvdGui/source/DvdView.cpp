/*
 * Lays out a tree pane, a vertical splitter bar and the content panes side by side, keeps the
 * splitter position in the application profile, and turns WM_NOTIFY notices from the tree and the
 * splitter into content changes and relayouts. The places of both panes are combined into a
 * CViewLocation that CViewHistories keeps per revision. Node and revision changes refill both
 * panes from the document's current disc at the place recorded as current, while OnUpdate refills
 * them at the place shown now. History lookups default to the document's current revision index.
 */
#include "DvdGui/source/DvdView.h"

#include "DvdGui/source/ChildFrm.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/MainFrm.h"
#include "DvdGui/source/Options.h"
#include "DvdGui/source/Resource.h"
#include "framework/win/MdiFrameWnd.h"

#include <algorithm>

namespace
{
const char kSplitterKey[] = "DV_S";
const int kSplitterWidth = 4;
// The narrowest tree, and the room the content panes keep at least.
const int kMinimumPane = 93;
// The right end of the splitter's drag range, measured from the client's left edge.
const int kMaximumTree = 560;
} // namespace

IMPLEMENT_DYNCREATE(CDvdView, CScrollView)

BEGIN_MESSAGE_MAP(CDvdView, CScrollView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CDvdView::CDvdView() : CViewHistories(static_cast<CLocationPanes&>(*this))
{
}

CDvdView::~CDvdView()
{
    // the pane must not act on this view after it is gone
    if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pMain->GetHistoryPane().ForgetView(this);
    // the histories go before the children
    m_histories.SetSize(0);
}

CDvdView* CDvdView::GetActiveDvdView()
{
    // The result is null when there is no main frame, no active child window, or the active view
    // is not a CDvdView.
    auto* pMain = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* pChild = pMain ? pMain->MDIGetActive() : nullptr;
    return pChild ? dynamic_cast<CDvdView*>(pChild->GetActiveView()) : nullptr;
}

BOOL CDvdView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Painting the view leaves out the areas of the tree, splitter and content child windows.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CScrollView::PreCreateWindow(cs);
}

int CDvdView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Creation fails unless the parent frame is a CChildFrame.
    if (dynamic_cast<CChildFrame*>(GetParent()) == nullptr)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    // Both panes start with the whole client rectangle; RecalcLayout at the end gives each its own
    // part.
    m_treePane.Create("DT", WS_CHILD | WS_VISIBLE, rc, this, IDC_DVD_VIEW_TREE);
    m_contentPanes.Create("IV", WS_CHILD | WS_VISIBLE, rc, this, IDC_CONTENT_PANES);
    // The stored position, 280 when absent, is not clamped here; RecalcLayout limits what is
    // shown.
    m_nSplitterPos = int(AfxGetApp()->GetProfileInt(kSettingsSection, kSplitterKey, 280));
    m_splitter.Create(WS_CHILD | WS_VISIBLE, CRect(m_nSplitterPos, rc.top, m_nSplitterPos + kSplitterWidth, rc.bottom),
                      this, IDC_DVD_VIEW_SPLITTER);
    m_splitter.SetOrientation(CSplitterBar::vertical);
    RecalcLayout();
    return 0;
}

void CDvdView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CDvdView::RecalcLayout()
{
    // OnSize can arrive before OnCreate has made the child windows, so nothing is placed until all
    // three exist.
    if (m_treePane.m_hWnd == nullptr || m_contentPanes.m_hWnd == nullptr || m_splitter.m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The tree leaves at least kMinimumPane for the rest: with a client 300 wide and a stored
    // position of 400 it gets min(400, 207) = 207, and it drops to 0 on a client narrower than 93.
    const int nTree = std::max(0, std::min(m_nSplitterPos, int(rc.right) - kMinimumPane));
    const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_treePane.SetWindowPos(nullptr, 0, 0, nTree, rc.Height(), nFlags);
    m_splitter.SetWindowPos(nullptr, nTree, 0, kSplitterWidth, rc.Height(), nFlags);
    // The content panes take what is left, never less than zero: 300 - 207 - 4 = 89.
    m_contentPanes.SetWindowPos(nullptr, nTree + kSplitterWidth, 0,
                                std::max(0, int(rc.Width()) - nTree - kSplitterWidth), rc.Height(), nFlags);
    // The drag range is reset on every layout so that it follows the client's left edge.
    m_splitter.SetRange(rc.left + kMinimumPane, rc.left + kMaximumTree);
}

LRESULT CDvdView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam != 0)
    {
        const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->idFrom == IDC_DVD_VIEW_TREE && int(pHeader->code) == TLN_SELCHANGED)
        {
            // A tree selection change shows the selected node in the content panes.
            m_contentPanes.ShowNode(reinterpret_cast<const NMDVDTREE*>(lParam)->pNode, nullptr);
        }
        else if (pHeader->idFrom == IDC_DVD_VIEW_SPLITTER)
        {
            // Any notice from the splitter's id counts as a move. The position is floored at
            // kMinimumPane but not capped, so 40 becomes 93. It is written to the profile at once
            // and then laid out.
            m_nSplitterPos = std::max(kMinimumPane, reinterpret_cast<const NMSPLITTER*>(lParam)->newPos);
            AfxGetApp()->WriteProfileInt(kSettingsSection, kSplitterKey, m_nSplitterPos);
            RecalcLayout();
        }
    }
    // Handled notices still reach the base window procedure.
    return CScrollView::DefWindowProc(message, wParam, lParam);
}

void CDvdView::OnUpdate(CView*, LPARAM, CObject*)
{
    CFontInfo& font = GetOptionFont();
    // Without a font handle in the options, the panes are given a null font.
    CFont* pFont = font.GetSafeHandle() != nullptr ? &font : nullptr;
    m_contentPanes.SetFont(pFont);
    m_treePane.GetTree().SetFont(pFont);
    // The place is read from the panes before the refill, so the tree and content return to it.
    const CViewLocation location = GetLocation();
    Refresh(&GetDocument()->GetCurrentDvd(), location);
}

void CDvdView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // Only the view being activated refreshes the history pane.
    if (bActivate && pActivateView == this)
        RefreshHistoryPane();
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

CViewLocation CDvdView::GetLocation()
{
    CViewLocation location;
    location.tree = m_treePane.GetLocation();
    location.content = m_contentPanes.GetLocation();
    return location;
}

void CDvdView::SetLocation(const CViewLocation& location)
{
    m_treePane.SetLocation(location.tree);
    m_contentPanes.SetLocation(location.content);
}

void CDvdView::Refresh(CDvd* pDvd, const CViewLocation& location)
{
    // The tree is refilled at its place first, then the content panes are moved to theirs.
    m_treePane.Fill(pDvd, &location.tree);
    m_contentPanes.SetLocation(location.content);
}

CLocationHistory& CDvdView::GetHistory(int nRevision)
{
    if (nRevision < 0)
        nRevision = GetDocument() != nullptr ? GetDocument()->GetRevisions().GetCurrentIndex() : 0;
    return CViewHistories::GetHistory(nRevision);
}

void CDvdView::GoToLocation(int nIndex)
{
    const int nRevision = GetDocument() != nullptr ? GetDocument()->GetRevisions().GetCurrentIndex() : 0;
    CViewHistories::GoToLocation(nRevision, nIndex);
}

void CDvdView::RefreshHistoryPane()
{
    if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pMain->RefreshHistory();
}

void CDvdView::OnRevisionAdded(int nCurrent, int nDropped)
{
    CViewHistories::OnRevisionAdded(nCurrent, nDropped);
}

void CDvdView::OnActionBegun()
{
    m_contentPanes.OnActionBegun();
}

void CDvdView::ShowCurrentRevision()
{
    // The place recorded as current in the current revision's history is what gets shown.
    const CViewLocation location = GetCurrentHistory().GetCurrent();
    Refresh(&GetDocument()->GetCurrentDvd(), location);
}

void CDvdView::OnNodeChanged(CDvdObject*)
{
    ShowCurrentRevision();
}

void CDvdView::OnRevisionChanged()
{
    ShowCurrentRevision();
}

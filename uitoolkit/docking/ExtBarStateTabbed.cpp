#include "uitoolkit/docking/ExtBarStateTabbed.h"

#include "uitoolkit/docking/ExtDynTabControlBar.h"

namespace kxbarstate
{

bool CollectTabbedPages(CExtControlBar* pBar, CArray<CExtControlBar*, CExtControlBar*>& arrPages, int& nSelected)
{
    arrPages.RemoveAll();
    nSelected = -1;
    CExtDynTabControlBar* pContainer = pBar != nullptr ? pBar->GetTabbedContainer() : nullptr;
    if (pContainer == nullptr || pContainer != pBar || pContainer->GetTabDockBar() == nullptr)
        return false;
    pContainer->GetTabDockBar()->CollectBars(arrPages);
    const CExtControlBar* pSelected = pContainer->GetSelectedPage();
    // The container's own style decides: a layout stored from a hidden
    // frame keeps its selection too.
    if (pSelected == nullptr || pContainer->GetSafeHwnd() == nullptr || (pContainer->GetStyle() & WS_VISIBLE) == 0)
        return true;
    for (INT_PTR i = 0; i < arrPages.GetSize(); ++i)
        if (arrPages[i] == pSelected)
            nSelected = static_cast<int>(i);
    return true;
}

bool IsTabbedPageDockBar(CControlBar* pDockBar)
{
    return pDockBar != nullptr && pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar));
}

CExtControlBar* NewTabbedContainer()
{
    return new CExtDynTabControlBar;
}

bool AppendTabbedPage(CExtControlBar* pContainer, CExtControlBar* pPage)
{
    CExtDynTabControlBar* pTabbed = pContainer != nullptr ? pContainer->GetTabbedContainer() : nullptr;
    if (pTabbed == nullptr || pPage == nullptr || pTabbed->GetTabDockBar() == nullptr)
        return false;
    pTabbed->InsertBar(pPage, -1, false);
    return true;
}

void SyncTabbedPages(CExtControlBar* pContainer)
{
    CExtDynTabControlBar* pTabbed = pContainer != nullptr ? pContainer->GetTabbedContainer() : nullptr;
    if (pTabbed == nullptr || pTabbed != pContainer || pTabbed->GetTabDockBar() == nullptr)
        return;
    CArray<CExtControlBar*, CExtControlBar*> arrPages;
    pTabbed->GetTabDockBar()->CollectBars(arrPages);
    for (INT_PTR i = 0; i < arrPages.GetSize(); ++i)
        pTabbed->OnPageVisibilityChanged(arrPages[i]);
}

void SelectTabbedPage(CExtControlBar* pContainer, int nStoredIndex)
{
    CExtDynTabControlBar* pTabbed = pContainer != nullptr ? pContainer->GetTabbedContainer() : nullptr;
    if (pTabbed == nullptr || nStoredIndex < 0)
        return;
    CExtDynTabWnd& tabs = pTabbed->m_wndTabs;
    if (tabs.GetSelectedIndex() == nStoredIndex)
        return;
    CExtControlBar* pStored = tabs.GetBarAt(nStoredIndex, true);
    if (pStored == nullptr || !pStored->IsVisible())
        return;
    // The stored index counts the tabs visible when the layout was stored.
    // The pages are shown later than their tabs were made, so a tab counts
    // as visible by its page.
    int nTarget = nStoredIndex;
    for (int i = 0, nVisible = 0; i < tabs.GetItemCount(); ++i)
    {
        CExtControlBar* pPage = tabs.GetBarAt(i, true);
        if (pPage == nullptr || !pPage->IsVisible())
            continue;
        if (nVisible++ == nStoredIndex)
        {
            nTarget = i;
            break;
        }
    }
    tabs.SelectItem(nTarget, true, true);
}

} // namespace kxbarstate

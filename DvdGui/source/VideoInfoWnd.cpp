/*
 * Shows a domain's video attributes as a read-only two-column list of field and value rows inside
 * a child pane. Create makes the pane window and its list, and SetDomain fills the rows from
 * GetVideoInfoRows and then restores a selection through SetLocation. RecalcLayout runs from
 * SetLocation and on WM_SIZE; it stretches the list over the client area and refits the first
 * column. GetLocation and SetLocation both go through GetCurrentItem, so a saved location and its
 * restoring refer to the same item.
 */
#include "DvdGui/source/VideoInfoWnd.h"

#include "DVD/source/AngleBlock.h"
#include "DvdGui/core/DomainRows.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"

namespace
{
// Read-only rows with a header and grid lines, the selection shown always.
const DWORD kInfoListStyle = 0x403648;
} // namespace

CString CVideoInfoWnd::s_strClassName;

BEGIN_MESSAGE_MAP(CVideoInfoWnd, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVideoInfoWnd::CVideoInfoWnd()
{
    RegisterPaneClass(s_strClassName);
}

BOOL CVideoInfoWnd::Create(LPCTSTR lpszTitle, UINT nID, CWnd* pParent, CWnd* pOwner, DWORD dwStyle, DWORD dwExStyle)
{
    // Create fails whenever the constructor left the class name empty.
    if (s_strClassName.IsEmpty())
        return FALSE;
    const BOOL bCreated = CWnd::CreateEx(dwExStyle, s_strClassName, lpszTitle, dwStyle | WS_CLIPCHILDREN,
                                         CRect(0, 0, 0, 0), pParent, nID);
    if (!bCreated)
        return FALSE;
    // With no owner given, the parent serves as owner.
    m_pOwner = pOwner != nullptr ? pOwner : pParent;
    // The list takes the client area with the first WM_SIZE. A list whose
    // own window was made without all its parts still takes its style and
    // columns, so that its rows have their texts.
    m_list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_VIDEO_INFO_LIST);
    m_list.SetStyle(kInfoListStyle);
    m_list.SetExtendedStyle(TLC_EX_FILLLAST | TLC_EX_EMPTYROWS);
    if (pParent != nullptr && pParent->GetFont() != nullptr)
        m_list.SetFont(pParent->GetFont());
    m_list.InsertColumn("Field", 0x20100201, 0, -1);
    m_list.InsertColumn("Value", 0x100101, 0, -1);
    // Column 0 is not sized here; RecalcLayout refits it on every layout.
    m_list.SetColumnWidth(1, 150, 100);
    return bCreated;
}

// The old rows are always cleared, so a null domain leaves the list empty. A null location becomes
// a default one, which the tests show puts the caret on the first row.
void CVideoInfoWnd::SetDomain(CAngleBlockList* pDomain, const CVideoInfoLocation* pLocation)
{
    m_pDomain = pDomain;
    m_list.DeleteAllItems();
    if (pDomain != nullptr)
    {
        for (const CVideoInfoRow& row : GetVideoInfoRows(pDomain->GetStreams().GetVideo()))
        {
            CTreeListItem* pItem = m_list.InsertItem(row.strField, TLIS_EXPANDED | TLIS_CHILDRENKNOWN);
            pItem->SetText(row.strValue, 1);
        }
    }
    SetLocation(pLocation != nullptr ? *pLocation : CVideoInfoLocation());
}

CTreeListItem* CVideoInfoWnd::GetCurrentItem() const
{
    // With multiple selection the selected item counts as current; otherwise the caret item does.
    return (m_list.GetStyle() & TLC_MULTIPLESELECT) != 0 ? m_list.GetSelectedItem() : m_list.GetCaretItem();
}

CVideoInfoLocation CVideoInfoWnd::GetLocation() const
{
    CVideoInfoLocation location;
    if (CTreeListItem* pItem = GetCurrentItem())
    {
        location.row = m_list.GetItemScreenRow(pItem);
        // Only the low 16 bits of the item data are kept, so 0x12345 is saved as 0x2345.
        location.data = uint32_t(uint16_t(pItem->m_dwData));
    }
    return location;
}

void CVideoInfoWnd::SetLocation(const CVideoInfoLocation& location)
{
    // The item is selected by its data first, and only then is it moved back to its saved screen
    // row.
    m_list.SelectItemByData(location.data);
    if (CTreeListItem* pItem = GetCurrentItem())
        m_list.SetItemScreenRow(pItem, location.row);
    RecalcLayout();
}

void CVideoInfoWnd::RecalcLayout()
{
    // Before Create has made the list there is no window to place.
    if (m_list.m_hWnd == nullptr)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    m_list.SetWindowPos(nullptr, 0, 0, rcClient.Width(), rcClient.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_list.SetColumnWidth(0, -2);
}

void CVideoInfoWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while CreateEx runs, before the list exists.
    if (m_list.m_hWnd != nullptr)
        RecalcLayout();
}

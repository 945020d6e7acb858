/*
 * Lists each open document of the template in both combo boxes, with the document's current CDvd
 * pointer stored as item data. Every selection change rebuilds the list of chosen disks and hands
 * it to CDvd::CheckMerge, which sets the status text and decides whether the Merge button is
 * enabled. The controls are anchored so the dialog resizes, and its size is saved and restored.
 */
#include "DvdGui/source/MergeDlg.h"

#include "DvdGui/source/DvdDoc.h"
#include "DvdGui/source/GuiHelpers.h"
#include "DvdGui/source/Resource.h"

BEGIN_MESSAGE_MAP(CMergeDlg, CExtResizableDialog)
ON_CBN_SELCHANGE(IDC_MERGE_DISK1, OnSelChange)
ON_CBN_SELCHANGE(IDC_MERGE_DISK2, OnSelChange)
END_MESSAGE_MAP()

CMergeDlg::CMergeDlg(CDocTemplate* pTemplate, CWnd* pParentWnd)
    : CExtResizableDialog(IDD_MERGE, pParentWnd), m_pTemplate(pTemplate)
{
}

BOOL CMergeDlg::OnInitDialog()
{
    CExtResizableDialog::OnInitDialog();
    m_wndDisk1.SubclassDlgItem(IDC_MERGE_DISK1, this);
    m_wndDisk2.SubclassDlgItem(IDC_MERGE_DISK2, this);
    m_wndStatus.SubclassDlgItem(IDC_MERGE_STATUS, this);
    m_wndMerge.SubclassDlgItem(IDOK, this);
    m_wndCancel.SubclassDlgItem(IDCANCEL, this);

    AddAnchor(IDC_MERGE_DISK1, CSize(0, 0), CSize(100, 0));
    AddAnchor(IDC_MERGE_DISK2, CSize(0, 0), CSize(100, 0));
    AddAnchor(IDC_MERGE_STATUS, CSize(0, 0), CSize(100, 100));
    AddAnchor(IDOK, CSize(100, 100), CSize(100, 100));
    AddAnchor(IDCANCEL, CSize(100, 100), CSize(100, 100));
    EnableSaveRestore("Wnds", "Merge Dlg");

    POSITION pos = m_pTemplate->GetFirstDocPosition();
    while (pos)
    {
        auto* pDoc = dynamic_cast<CDvdDoc*>(m_pTemplate->GetNextDoc(pos));
        if (!pDoc)
            continue;
        CDvd* pDvd = &pDoc->GetCurrentDvd();
        // Both combos get the same items in the same order, so RunCheck reads the disk back from
        // the item data without looking up the document.
        m_wndDisk1.SetItemData(m_wndDisk1.AddString(pDoc->GetTitle()), DWORD_PTR(pDvd));
        m_wndDisk2.SetItemData(m_wndDisk2.AddString(pDoc->GetTitle()), DWORD_PTR(pDvd));
    }
    m_wndDisk1.SetCurSel(0);
    // Starting on the first and second entries means the first check compares two different
    // documents when at least two are open.
    m_wndDisk2.SetCurSel(1);
    RunCheck();
    return TRUE;
}

void CMergeDlg::OnSelChange()
{
    RunCheck();
}

void CMergeDlg::RunCheck()
{
    // The selection is rebuilt from scratch each time. A combo whose selected data is
    // DWORD_PTR(-1) adds nothing, so CheckMerge can receive fewer than two disks.
    m_selection.SetSize(0);
    for (CSkinComboBox* pList : {&m_wndDisk1, &m_wndDisk2})
    {
        const DWORD_PTR dwData = GetComboSelectedData(*pList);
        if (dwData != DWORD_PTR(-1))
            m_selection.Add(reinterpret_cast<CDvd*>(dwData));
    }
    CString strStatus;
    const bool bOk = CDvd::CheckMerge(m_selection, strStatus);
    m_wndMerge.EnableWindow(bOk);
    m_wndStatus.SetWindowText(strStatus);
}

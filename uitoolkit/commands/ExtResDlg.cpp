/*
 * Implements the toolkit's dialog, property page and property sheet bases and the free helpers
 * they share. A modal CExtResDlg goes DoModal, then RunModalDialog, then CreateFromTemplate, where
 * PrepareTemplate asks the resource manager, then the paint manager, then the font adjustment for
 * a locked copy that lives only until the window exists; the result may then get the system font
 * and a mirrored right-to-left copy. CommonConstruct fills a page's PROPSHEETPAGEA, and
 * CExtResPS::BuildPropPageArray later hands each toolkit page's sheet copy to
 * PreProcessPageTemplate, which swaps in an in-memory template the page owns. Both OnInitDialog
 * overrides run dialog-init data before the framework's own initialisation. The property-sheet
 * font is read once from the common controls library and cached for the whole process.
 */
#include "uitoolkit/commands/ExtResDlg.h"

#include "framework/core/CException.h"
#include "framework/win/DialogTemplate.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/core/ExtDialogInitData.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CExtResDlg, CDialog)
IMPLEMENT_DYNCREATE(CExtResPP, CPropertyPage)
IMPLEMENT_DYNCREATE(CExtResPS, CPropertySheet)

BEGIN_MESSAGE_MAP(CExtResDlg, CDialog)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CExtResPP, CPropertyPage)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CExtResPS, CPropertySheet)
END_MESSAGE_MAP()

namespace
{

// Templates handed over in memory come from the program itself; their walk
// is still bounded.
const UINT kMaxInMemoryTemplate = 0x10000;
// The common controls' own property-sheet and wizard templates.
const WORD kPropSheetTemplateId = 1006;
const WORD kWizardTemplateId = 1020;
// Sheet header flags that make a wizard.
const DWORD kWizardSheetFlags = 0x2020;
// The resource type under which dialog-init data is looked up by template name in
// ExecuteDialogInitResource.
const LPCTSTR kDialogInitType = MAKEINTRESOURCEA(240);
// The messages of dialog-init records, in their resource form.
const WORD kInitComboBoxExItem = 0x1234;
const WORD kInitListBoxString = 0x0401;
const WORD kInitComboBoxString = 0x0403;

// Templates are walked no further than their items reach, and never past
// the bound of one handed over in memory.
UINT TemplateSize(const DLGTEMPLATE* pTemplate)
{
    // A null template gives 0, which later steps read as a template they cannot walk.
    return pTemplate != nullptr ? CDialogTemplate::GetTemplateSize(pTemplate, kMaxInMemoryTemplate) : 0;
}

// A dialog template resource found through the resource manager.
const DLGTEMPLATE* LoadTemplateResource(LPCTSTR lpszTemplateName, HINSTANCE* phModule = nullptr)
{
    HRSRC hResource = nullptr;
    // The module that actually holds the resource is what LoadResource must be given, so it is
    // also passed back to the caller.
    HINSTANCE hModule = g_ResourceManager->FindResourceHandleAuto(RT_DIALOG, lpszTemplateName, nullptr, &hResource);
    if (hModule == nullptr || hResource == nullptr)
        return nullptr;
    // The out parameter is written only once the resource is found, so on failure the caller's
    // value stays as it was.
    if (phModule != nullptr)
        *phModule = hModule;
    HGLOBAL hTemplate = ::LoadResource(hModule, hResource);
    if (hTemplate == nullptr)
        return nullptr;
    // Resource memory belongs to the module and is never unlocked or freed by the caller.
    return static_cast<const DLGTEMPLATE*>(::LockResource(hTemplate));
}

WORD ReadWord(const BYTE* p)
{
    WORD w = 0;
    // memcpy reads a WORD at any byte offset without depending on alignment.
    std::memcpy(&w, p, sizeof(w));
    return w;
}

// Template copies stay locked while they are in use.
void FreeLockedCopy(HGLOBAL& hCopy)
{
    if (hCopy == nullptr)
        return;
    ::GlobalUnlock(hCopy);
    ::GlobalFree(hCopy);
    // Clearing the handle makes a second call a no-op, so destructors and repeated preparations
    // may both call it.
    hCopy = nullptr;
}

} // namespace

// ---- free operations ----

CExtResPP::FAKE_PROPPAGEFONTINFO::~FAKE_PROPPAGEFONTINFO()
{
    // Only a face name copied by GetPropertySheetFont is freed; a cache that never filled holds
    // nothing.
    if (m_hFaceName != nullptr)
        ::GlobalFree(m_hFaceName);
}

CExtResPP::FAKE_PROPPAGEFONTINFO& CExtResPP::FAKE_PROPPAGEFONTINFO::Get()
{
    // A function-local static is made on first call and destroyed at process exit, which is when
    // the face-name block is freed.
    static FAKE_PROPPAGEFONTINFO g_font;
    return g_font;
}

bool GetPropertySheetFont(CString& sFaceName, WORD& nFontSize, bool bWizard)
{
    CExtResPP::FAKE_PROPPAGEFONTINFO& cache = CExtResPP::FAKE_PROPPAGEFONTINFO::Get();
    // A size of 0 means not read yet, so every failed read below leaves the cache empty and the
    // next call tries again.
    if (cache.m_wSize == 0)
    {
        HMODULE hComCtl = ::GetModuleHandleA("COMCTL32.DLL");
        if (hComCtl == nullptr)
            return false;
        CExtResourceBuffer buffer;
        const WORD nTemplateId = bWizard ? kWizardTemplateId : kPropSheetTemplateId;
        // The default language of the resource manager picks which of the library's localised
        // templates supplies the font.
        if (!buffer.FindAndLoad(hComCtl, RT_DIALOG, MAKEINTRESOURCEA(nTemplateId),
                                g_ResourceManager->GetDefaultLanguage()))
            return false;
        CString sFace;
        WORD nSize = 0;
        if (!CDialogTemplate::GetFont(reinterpret_cast<const DLGTEMPLATE*>(buffer.GetBuffer()), buffer.GetSize(), sFace,
                                      nSize) ||
            nSize == 0)
            return false;
        // GMEM_FIXED makes the handle the block's address, so it is written and read directly
        // without locking; the length plus one keeps the terminator.
        HGLOBAL hFaceName = ::GlobalAlloc(GMEM_FIXED, (SIZE_T)sFace.GetLength() + 1);
        if (hFaceName == nullptr)
            return false;
        std::memcpy(hFaceName, (LPCTSTR)sFace, (size_t)sFace.GetLength() + 1);
        cache.m_hFaceName = hFaceName;
        cache.m_wSize = nSize;
    }
    // The cached block holds a terminated copy, so it converts straight back to a string.
    sFaceName = static_cast<LPCTSTR>(cache.m_hFaceName);
    nFontSize = cache.m_wSize;
    return true;
}

HGLOBAL AdjustDialogTemplateFont(const DLGTEMPLATE* pTemplate)
{
    const UINT cbTemplate = TemplateSize(pTemplate);
    // The copy is made first and returned even when the font is left alone; null comes back only
    // when no copy could be made.
    CDialogTemplate copy(pTemplate, cbTemplate);
    if (copy.GetTemplate() == nullptr)
        return nullptr;
    CString sSheetFace, sFace;
    WORD nSheetSize = 0, nSize = 0;
    // The font changes only for a template in one of the two standard faces at exactly the sheet
    // size whose face differs from the sheet's. Example: with a sheet size of 8, "MS Sans Serif"
    // at 8 gets the sheet face, while "MS Shell Dlg" at 10 keeps its own.
    if (GetPropertySheetFont(sSheetFace, nSheetSize, false) &&
        CDialogTemplate::GetFont(pTemplate, cbTemplate, sFace, nSize) && (sFace != sSheetFace || nSize != nSheetSize) &&
        (sFace == "MS Sans Serif" || sFace == "MS Shell Dlg") && nSize == nSheetSize)
        copy.SetFont(sSheetFace, nSheetSize);
    return copy.Detach();
}

HGLOBAL ChangePageTemplateFont(const DLGTEMPLATE* pTemplate, bool bWizard)
{
    const UINT cbTemplate = TemplateSize(pTemplate);
    CString sSheetFace, sFace;
    WORD nSheetSize = 0, nSize = 0;
    if (!GetPropertySheetFont(sSheetFace, nSheetSize, bWizard))
        return nullptr;
    // No copy is made when the page already has the sheet's face and size, so the caller keeps
    // using the original template.
    if (CDialogTemplate::GetFont(pTemplate, cbTemplate, sFace, nSize) && sFace == sSheetFace && nSize == nSheetSize)
        return nullptr;
    CDialogTemplate copy(pTemplate, cbTemplate);
    if (copy.GetTemplate() == nullptr || !copy.SetFont(sSheetFace, nSheetSize))
        return nullptr;
    return copy.Detach();
}

bool ExecuteDialogInitData(CWnd* pWnd, const BYTE* pData, DWORD nSize)
{
    if (pData != nullptr)
    {
        // Each parsed record names a control id, a message and its text.
        for (const ExtDialogInitRecord& record : ParseDialogInitData(pData, nSize))
        {
            // The control is looked up by id on each record, so data for a control the dialog
            // lacks sends to no window.
            HWND hCtrl = ::GetDlgItem(pWnd->m_hWnd, record.nControlId);
            LRESULT lResult = 0;
            switch (record.nMessage)
            {
            case kInitComboBoxExItem:
            {
                COMBOBOXEXITEMA item = {};
                item.mask = CBEIF_TEXT;
                item.iItem = -1;
                item.pszText = const_cast<LPSTR>(record.sText.c_str());
                lResult = ::SendMessageA(hCtrl, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
                break;
            }
            case kInitListBoxString:
                lResult = ::SendMessageA(hCtrl, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.sText.c_str()));
                break;
            case kInitComboBoxString:
                lResult = ::SendMessageA(hCtrl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.sText.c_str()));
                break;
            // Records with any other message are skipped, and continue also skips the failure
            // check below.
            default: continue;
            }
            // -1 is the error result of LB_ADDSTRING, CB_ADDSTRING and CBEM_INSERTITEM, so the
            // first refused item stops the walk; the items after it and WM_INITIALUPDATE are not
            // sent.
            if (lResult == -1)
                return false;
        }
    }
    // Reached with null data or after every record succeeded, so descendants get the update only
    // once all items were added.
    pWnd->SendMessageToDescendants(WM_INITIALUPDATE);
    return true;
}

bool ExecuteDialogInitResource(CWnd* pWnd)
{
    // Only a CDialog carries a template name; any other window is treated as having no dialog-init
    // data.
    const LPCTSTR lpszTemplateName = pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CDialog))
                                         ? static_cast<const CDialog*>(pWnd)->m_lpszTemplateName
                                         : nullptr;
    HRSRC hResource = nullptr;
    HINSTANCE hModule =
        lpszTemplateName != nullptr
            ? g_ResourceManager->FindResourceHandleAuto(kDialogInitType, lpszTemplateName, nullptr, &hResource)
            : nullptr;
    if (hModule == nullptr || hResource == nullptr)
        return ExecuteDialogInitData(pWnd, nullptr, 0);
    HGLOBAL hData = ::LoadResource(hModule, hResource);
    const BYTE* pData = hData != nullptr ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    // A resource that is found but cannot be loaded fails without sending the update.
    if (pData == nullptr)
        return false;
    return ExecuteDialogInitData(pWnd, pData, ::SizeofResource(hModule, hResource));
}

void MirrorDialogTemplate(DLGTEMPLATE* pTemplate, UINT cbTemplate)
{
    // An extended template (version 1, signature 0xFFFF) keeps its extended
    // style at offset 8, after the help id; a classic one at offset 4.
    BYTE* p = reinterpret_cast<BYTE*>(pTemplate);
    const bool bExtended = cbTemplate >= 12 && ReadWord(p) == 1 && ReadWord(p + 2) == 0xFFFF;
    const size_t nOffset = bExtended ? 8 : 4;
    // A template too short to hold the style is left unchanged. Example: a classic template needs
    // 4 + 4 = 8 bytes, an extended one 12.
    if (cbTemplate < nOffset + sizeof(DWORD))
        return;
    DWORD dwExStyle = 0;
    std::memcpy(&dwExStyle, p + nOffset, sizeof(dwExStyle));
    // Only the layout bit is added; every other extended style stays as it was.
    dwExStyle |= WS_EX_LAYOUTRTL;
    std::memcpy(p + nOffset, &dwExStyle, sizeof(dwExStyle));
}

UINT CALLBACK PropPageCreateCallback(HWND, UINT message, LPPROPSHEETPAGEA ppsp)
{
    switch (message)
    {
    case PSPCB_CREATE:
    {
        // the system is about to make the page's window: it is the page's
        CWnd* pPage = reinterpret_cast<CWnd*>(ppsp->lParam);
        try
        {
            // The hook is set only for a page without a window yet, so the next window created is
            // attached to this page object.
            if (pPage != nullptr && pPage->m_hWnd == nullptr)
                AfxHookWindowCreate(pPage);
        }
        catch (CException* e)
        {
            // A framework exception while hooking is dropped, and the page is still allowed to be
            // made.
            e->Delete();
        }
        // A nonzero result lets the system go on creating the page.
        return 1;
    }
    // Release removes any hook that is still pending for the page.
    case PSPCB_RELEASE: AfxUnhookWindowCreate(); return 0;
    default: return 0;
    }
}

// ---- CExtResDlg ----

CExtResDlg::CExtResDlg() = default;

CExtResDlg::CExtResDlg(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd)
{
}

CExtResDlg::~CExtResDlg()
{
    // The destructor frees any prepared copy left from a window creation that never completed.
    FreePreparedTemplate();
}

void CExtResDlg::FreePreparedTemplate()
{
    FreeLockedCopy(m_hPreparedTemplate);
}

INT_PTR CExtResDlg::DoModal()
{
    // Only the modal path names the dialog-init data, so a dialog made with Create runs none of
    // it.
    m_lpszDialogInitName = m_lpszTemplateName;
    return RunModalDialog();
}

BOOL CExtResDlg::OnInitDialog()
{
    // The dialog-init data fills the controls before the framework's initialisation runs, and its
    // result is not checked.
    if (m_lpszDialogInitName != nullptr)
        ExecuteDialogInitResource(this);
    // the framework's initialisation runs without the template's name, so
    // none of its own steps reads the template's data a second time
    const LPCTSTR lpszTemplateName = m_lpszTemplateName;
    m_lpszTemplateName = nullptr;
    const BOOL bResult = CDialog::OnInitDialog();
    m_lpszTemplateName = lpszTemplateName;
    return bResult;
}

const DLGTEMPLATE* CExtResDlg::PrepareTemplate(const DLGTEMPLATE* pTemplate)
{
    LPVOID pSource = const_cast<DLGTEMPLATE*>(pTemplate);
    // The resource manager has the first say, then the paint manager when one exists, then the
    // font adjustment; the first non-null copy wins.
    HGLOBAL hCopy = g_ResourceManager->HandleDialogRequest(pSource, this, false, 0);
    if (hCopy == nullptr && g_PaintManager.operator->() != nullptr)
        hCopy = static_cast<HGLOBAL>(g_PaintManager->HandleDialogRequest(pSource, this, false, 0));
    if (hCopy == nullptr)
        hCopy = AdjustDialogTemplateFont(pTemplate);
    if (hCopy == nullptr)
        return pTemplate;
    const void* pCopy = ::GlobalLock(hCopy);
    // A copy that cannot be locked is freed and the original template is used instead.
    if (pCopy == nullptr)
    {
        ::GlobalFree(hCopy);
        return pTemplate;
    }
    // Any earlier copy is released only after the new one is locked, and the dialog then owns the
    // new handle until CreateFromTemplate frees it.
    FreePreparedTemplate();
    m_hPreparedTemplate = hCopy;
    return static_cast<const DLGTEMPLATE*>(pCopy);
}

int CExtResDlg::RunModalDialog()
{
    const DLGTEMPLATE* pTemplate = nullptr;
    HINSTANCE hModule = nullptr;
    // A template name is loaded through the resource manager; otherwise an in-memory template is
    // used together with the program's resource handle.
    if (m_lpszTemplateName != nullptr)
        pTemplate = LoadTemplateResource(m_lpszTemplateName, &hModule);
    else if (m_lpDialogTemplate != nullptr)
    {
        pTemplate = m_lpDialogTemplate;
        hModule = AfxGetResourceHandle();
    }
    // Without a template the run ends with -1 before PreModal, so no parent is disabled and
    // PostModal is not called.
    if (pTemplate == nullptr)
        return -1;

    const HWND hWndParent = PreModal();
    bool bEnableParent = false;
    // The parent is disabled only when it was enabled, and bEnableParent makes sure only that case
    // is undone later.
    if (hWndParent != nullptr && ::IsWindowEnabled(hWndParent))
    {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = true;
    }
    try
    {
        // CreateFromTemplate may return true after the dialog already ended itself;
        // WF_CONTINUEMODAL is then clear and the loop is skipped.
        if (CreateFromTemplate(pTemplate, hWndParent, hModule) && (m_nFlags & WF_CONTINUEMODAL) != 0)
        {
            DWORD dwFlags = MLF_SHOWONIDLE;
            if ((GetStyle() & DS_NOIDLEMSG) != 0)
                dwFlags |= MLF_NOIDLEMSG;
            RunModalLoop(dwFlags);
        }
        // The dialog is hidden before the parent is re-enabled and reactivated.
        if (m_hWnd != nullptr)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    catch (CException* e)
    {
        // the dialog is over: its window goes below like any other's
        e->Delete();
        // A framework exception from the loop is deleted here, and the run ends with -1 while the
        // cleanup below still runs.
        m_nModalResult = -1;
    }
    // Clearing both flags leaves the object out of modal state whatever ended the loop.
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);

    if (bEnableParent)
        ::EnableWindow(hWndParent, TRUE);
    // The parent is activated before the window is destroyed, so activation lands on the parent
    // instead of some other window.
    if (hWndParent != nullptr && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndParent);
    if (m_hWnd != nullptr)
        DestroyWindow();
    PostModal();
    // This is either the value EndDialog stored, or -1 when creation failed or an exception ended
    // the run.
    return m_nModalResult;
}

BOOL CExtResDlg::CreateFromTemplate(LPCDLGTEMPLATEA lpTemplate, HWND hWndParent, HINSTANCE hModule)
{
    if (lpTemplate == nullptr)
        return FALSE;
    // An override of PrepareTemplate may return null, and that stops the creation.
    lpTemplate = PrepareTemplate(lpTemplate);
    if (lpTemplate == nullptr)
        return FALSE;
    UINT cbTemplate = TemplateSize(lpTemplate);
    if (hModule == nullptr)
        hModule = AfxGetInstanceHandle();

    CDialogTemplate withSystemFont;
    WORD nFontSize = 0;
    // The system-font copy is used only when the template has a walkable size and the framework
    // asks for the system font for it.
    if (cbTemplate != 0 &&
        CDialogTemplate::WantsSystemFont(lpTemplate, cbTemplate, ::GetSystemMetrics(SM_DBCSENABLED) != 0, nFontSize) &&
        withSystemFont.SetTemplate(lpTemplate, cbTemplate) && withSystemFont.SetSystemFont(nFontSize))
    {
        lpTemplate = withSystemFont.GetTemplate();
        // The size is taken again from the new copy, bounded by that copy's own size, so that
        // mirroring copies exactly its bytes.
        cbTemplate = CDialogTemplate::GetTemplateSize(lpTemplate, withSystemFont.m_dwTemplateSize);
    }

    m_nModalResult = -1;
    // The modal result and flag are set before the window exists, so an EndDialog during
    // OnInitDialog can clear the flag and store its result.
    m_nFlags |= WF_CONTINUEMODAL;

    // mirrored in a copy of its own, never in a resource
    std::vector<BYTE> mirrored;
    // Mirroring needs all three: the dialog allows it, bit 0 of the resource manager's
    // right-to-left mode is set, and the size is known.
    if (IsRTLAllowed() && (g_ResourceManager->IsRTL() & 1) != 0 && cbTemplate != 0)
    {
        const BYTE* pBytes = reinterpret_cast<const BYTE*>(lpTemplate);
        // The bytes are copied into the vector so that resource memory and the prepared copy are
        // never written to.
        mirrored.assign(pBytes, pBytes + cbTemplate);
        MirrorDialogTemplate(reinterpret_cast<DLGTEMPLATE*>(mirrored.data()), cbTemplate);
        lpTemplate = reinterpret_cast<LPCDLGTEMPLATEA>(mirrored.data());
    }

    // The hook attaches the window about to be created to this object.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(hModule, lpTemplate, hWndParent, &AfxDlgProc, 0);
    // A false unhook means the hook was never used, so a window that exists was not attached to
    // this object and is destroyed on its own.
    if (!AfxUnhookWindowCreate() && hWnd != nullptr)
        ::DestroyWindow(hWnd); // never attached: nothing of ours was made
    // the prepared copy had to outlive the making of the window only
    FreePreparedTemplate();

    // EndDialog during OnInitDialog clears WF_CONTINUEMODAL, so a clear flag here means the dialog
    // finished while it was being made.
    const bool bEndedItself = (m_nFlags & WF_CONTINUEMODAL) == 0;
    if (m_hWnd != nullptr && bEndedItself)
        DestroyWindow();
    return m_hWnd != nullptr || bEndedItself;
}

bool CExtResDlg::IsRTLAllowed()
{
    // Mirroring is off by default, and derived dialogs opt in by overriding this.
    return false;
}

// ---- CExtResPP ----

CExtResPP::CExtResPP() : CPropertyPage(0u)
{
    CommonConstruct(0, 0);
}

CExtResPP::CExtResPP(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate & 0xFFFF)
{
    // The template id is masked before it reaches the base class and CommonConstruct.
    CommonConstruct(nIDTemplate & 0xFFFF, nIDCaption);
}

CExtResPP::~CExtResPP()
{
    FreePageTemplateCopy();
}

void CExtResPP::FreePageTemplateCopy()
{
    FreeLockedCopy(m_hPageTemplateCopy);
}

void CExtResPP::CommonConstruct(UINT nIDTemplate, UINT nIDCaption)
{
    const UINT nId = nIDTemplate & 0xFFFF;
    LPCTSTR lpszTemplate = MAKEINTRESOURCEA(nId);
    // Zeroing the whole structure leaves every field this function does not set at 0.
    std::memset(&m_psp, 0, sizeof(m_psp));
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_USECALLBACK;
    if (nId != 0)
        m_psp.hInstance = g_ResourceManager->FindResourceHandleAuto(RT_DIALOG, lpszTemplate);
    m_psp.pszTemplate = lpszTemplate;
    m_psp.pfnDlgProc = &AfxDlgProc;
    // The callback gets the page object back through lParam when the system creates the page.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_psp.pfnCallback = &PropPageCreateCallback;
    if (nIDCaption != 0)
    {
        // a missing string leaves the tab blank rather than an older title
        if (!g_ResourceManager->LoadString(m_strCaption, nIDCaption))
            m_strCaption.Empty();
        // pszTitle points at the caption string's buffer, so it stays valid only while
        // m_strCaption is left unchanged.
        m_psp.pszTitle = m_strCaption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
    if (AfxHelpEnabled())
        m_psp.dwFlags |= PSP_HASHELP;
    // The help id is set only for ids below 0x10000. Example: 0x123 becomes the help id, while
    // 0x12345 leaves the earlier help id unchanged.
    if (nIDTemplate < 0x10000)
        m_nIDHelp = nIDTemplate;
    m_lpszTemplateName = lpszTemplate;
    m_bFirstSetActive = TRUE;
    // Every construction turns dialog-init data off, so derived pages must set the flag after this
    // call.
    m_nDialogInitFlag = 0;
}

void CExtResPP::PreProcessPageTemplate(PROPSHEETPAGEA& psp, bool bWizard)
{
    const DLGTEMPLATE* pTemplate = nullptr;
    if ((psp.dwFlags & PSP_DLGINDIRECT) != 0)
    {
        // An in-memory template has no name to find dialog-init data by, so the flag is cleared.
        pTemplate = psp.pResource;
        m_nDialogInitFlag = 0;
    }
    else
        pTemplate = LoadTemplateResource(psp.pszTemplate);
    if (pTemplate == nullptr)
        return; // the system reports the page it cannot make
    // The new copy is made before the old one is freed, and the old one is released whether or not
    // a new copy comes back.
    HGLOBAL hCopy = PreparePageTemplate(pTemplate, bWizard);
    FreePageTemplateCopy();
    if (hCopy != nullptr)
    {
        m_hPageTemplateCopy = hCopy;
        // The copy stays locked while the page owns it, because the sheet reads it through
        // pResource.
        pTemplate = static_cast<const DLGTEMPLATE*>(::GlobalLock(hCopy));
    }
    // Without a copy the original template is pointed to directly; resource memory stays valid for
    // the module's lifetime.
    psp.pResource = pTemplate;
    // The indirect flag makes the system build the page from pResource instead of the template
    // name.
    psp.dwFlags |= PSP_DLGINDIRECT;
}

BOOL CExtResPP::OnInitDialog()
{
    // Only pages that set the flag run dialog-init data; the template name is then hidden from the
    // framework exactly as in CExtResDlg::OnInitDialog.
    if (m_nDialogInitFlag != 0)
        ExecuteDialogInitResource(this);
    const LPCTSTR lpszTemplateName = m_lpszTemplateName;
    m_lpszTemplateName = nullptr;
    const BOOL bResult = CPropertyPage::OnInitDialog();
    m_lpszTemplateName = lpszTemplateName;
    return bResult;
}

HGLOBAL CExtResPP::PreparePageTemplate(const DLGTEMPLATE* pTemplate, bool bWizard)
{
    LPVOID pSource = const_cast<DLGTEMPLATE*>(pTemplate);
    // The same order as PrepareTemplate, except that the last step changes the font of any page
    // whose font differs from the sheet's.
    HGLOBAL hCopy = g_ResourceManager->HandleDialogRequest(pSource, this, bWizard, 0);
    if (hCopy == nullptr && g_PaintManager.operator->() != nullptr)
        hCopy = static_cast<HGLOBAL>(g_PaintManager->HandleDialogRequest(pSource, this, bWizard, 0));
    if (hCopy == nullptr)
        hCopy = ChangePageTemplateFont(pTemplate, bWizard);
    return hCopy;
}

// ---- CExtResPS ----

CExtResPS::CExtResPS() = default;

CExtResPS::CExtResPS(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

CExtResPS::CExtResPS(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

CExtResPS::~CExtResPS() = default;

LRESULT CExtResPS::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hook runs after the base class has handled WM_CREATE, so the sheet's window already
    // exists when it is called.
    const LRESULT lResult = CPropertySheet::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE)
        OnSheetLayoutReady();
    return lResult;
}

void CExtResPS::BuildPropPageArray()
{
    // The base builds m_pageArray first, with entry i matching page i, and only those copies are
    // changed, never the pages' own structures.
    CPropertySheet::BuildPropPageArray();
    // Either of the header's wizard flags makes every page prepare itself as a wizard page.
    const bool bWizard = (m_psh.dwFlags & kWizardSheetFlags) != 0;
    for (int i = 0; i < GetPageCount(); ++i)
    {
        CPropertyPage* pPage = GetPage(i);
        // Only toolkit pages are prepared; framework pages keep their plain copies.
        if (pPage->IsKindOf(RUNTIME_CLASS(CExtResPP)))
            static_cast<CExtResPP*>(pPage)->PreProcessPageTemplate(m_pageArray[i], bWizard);
    }
}

BOOL CExtResPS::OnInitDialog()
{
    const BOOL bResult = CPropertySheet::OnInitDialog();
    // Together with WindowProc this makes the hook run twice for each sheet.
    OnSheetLayoutReady();
    return bResult;
}

void CExtResPS::OnSheetLayoutReady()
{
}

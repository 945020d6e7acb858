/*
 * Runs the project document: the disc's change notices become revisions, view notices and a wait
 * state, undo and redo move between revisions, and an archive loads or saves the current disc. An
 * action notice disables the main window under a wait cursor and begins a revision. A node-changed
 * notice marks the document modified, tells every view, ends the wait and reruns the structure
 * check. Each revision change also reruns the check and refreshes the history pane through a hook
 * that may be unset.
 */
#include "DvdGui/source/DvdDoc.h"

#include "DvdGui/core/AppLog.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/ArchiveStream.h"
#include "DvdGui/source/DvdGuiApp.h"
#include "DvdGui/source/DvdProgressWnd.h"
#include "DvdGui/source/MainFrm.h"
#include "DvdGui/source/Resource.h"
#include "framework/win/MessageBox.h"
#include "framework/win/View.h"

// Passed to BeginAction on every edit; it holds the default until the options change it.
int g_nRevisionLimit = REVISION_LIMIT_DEFAULT;

std::function<void(CDvdDoc*)> CDvdDoc::s_refreshHistory;

void CDvdDocObserver::OnChange(const CDvdChange& change)
{
    m_pDoc->OnDvdNotify(change);
}

IMPLEMENT_DYNCREATE(CDvdDoc, CDocument)

BEGIN_MESSAGE_MAP(CDvdDoc, CDocument)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateRedo)
ON_COMMAND(ID_EXPORT_DVD, OnExportDvd)
ON_COMMAND(ID_UPDATE_EXPORT, OnUpdateExport)
ON_COMMAND(ID_EXPORT_TEST_DVD, OnExportTestDvd)
ON_COMMAND(ID_EXPORT_MODIFIED, OnExportModified)
ON_COMMAND(ID_EXPORT_ALL, OnExportAll)
ON_UPDATE_COMMAND_UI(ID_UPDATE_EXPORT, OnUpdateUpdateExport)
ON_UPDATE_COMMAND_UI(ID_EXPORT_TEST_DVD, OnUpdateExportTestDvd)
ON_UPDATE_COMMAND_UI(ID_EXPORT_MODIFIED, OnUpdateExportModified)
END_MESSAGE_MAP()

CDvdDoc::CDvdDoc() : m_pObserver(new CDvdDocObserver(this))
{
    // The observer member is built before this body runs, so the first disc of the history already
    // reports to this document.
    Reset(m_pObserver.get(), "created");
}

CDvdDoc::~CDvdDoc() = default;

BOOL CDvdDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    Reset(m_pObserver.get(), "created");
    m_structureCheck.Forget();
    m_bHasExportAddresses = false;
    PurgeUnusedVobData();
    return TRUE;
}

BOOL CDvdDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CheckStructure();
    return TRUE;
}

void CDvdDoc::DeleteContents()
{
    Reset(m_pObserver.get(), "new");
    m_structureCheck.Forget();
    m_bHasExportAddresses = false;
    // Unlike OnNewDocument, this also forgets the last export's folder.
    PurgeUnusedVobData();
    m_strExportFolder.Empty();
}

void CDvdDoc::CheckStructure()
{
    // The messages are information: they leave the log's record as it was,
    // so the summary of an operation speaks of that operation alone.
    if (CDvdLog* pLog = g_pLog)
        m_structureCheck.Run(GetCurrentDvd(), *pLog);
}

void CDvdDoc::OnChangedViewList()
{
    RefreshHistory();
    CDocument::OnChangedViewList();
}

void CDvdDoc::ForEachView(const std::function<void(CDvdViewNotices&)>& notice)
{
    POSITION pos = GetFirstViewPosition();
    while (pos)
    {
        if (auto* pView = dynamic_cast<CDvdViewNotices*>(GetNextView(pos)))
            notice(*pView);
    }
}

void CDvdDoc::RefreshHistory()
{
    if (s_refreshHistory)
        s_refreshHistory(this);
}

void CDvdDoc::EndWait()
{
    // The cursor is restored only when one was saved, so a repeated call leaves it alone; the main
    // window is enabled either way.
    if (m_hSavedCursor)
    {
        ::SetCursor(m_hSavedCursor);
        m_hSavedCursor = nullptr;
    }
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->EnableWindow(TRUE);
}

void CDvdDoc::OnDvdNotify(const CDvdChange& change)
{
    // Whatever throws between the notices must not leave the program
    // disabled behind a wait cursor.
    try
    {
        if (change.nKind == DVDCHANGE_ACTION)
        {
            if (CWnd* pMain = AfxGetMainWnd())
                pMain->EnableWindow(FALSE);
            HCURSOR hPrevious = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
            // Only the first saved cursor is kept. A later action inside one wait would otherwise
            // save the wait cursor, and the end would restore that.
            if (!m_hSavedCursor)
                m_hSavedCursor = hPrevious;
            // BeginAction returns how many old revisions fell off to respect the limit; the views
            // get that count together with the new current index.
            const int nDropped = BeginAction(change, g_nRevisionLimit, m_pObserver.get());
            const int nCurrent = m_nCurrentRevision;
            ForEachView([&](CDvdViewNotices& view) { view.OnRevisionAdded(nCurrent, nDropped); });
            RefreshHistory();
        }
        else if (change.nKind == DVDCHANGE_NODE_CHANGED)
        {
            SetModifiedFlag(TRUE);
            ForEachView([&](CDvdViewNotices& view) { view.OnNodeChanged(change.pNode); });
            RefreshHistory();
            // The wait ends before CheckStructure, so the check runs with the window enabled and
            // the saved cursor back.
            EndWait();
            CheckStructure();
        }
    }
    catch (...)
    {
        EndWait();
        // The exception is rethrown after the wait ends, so the caller still sees the failure.
        throw;
    }
}

void CDvdDoc::RevisionChanged()
{
    ForEachView([](CDvdViewNotices& view) { view.OnRevisionChanged(); });
    RefreshHistory();
    CheckStructure();
}

void CDvdDoc::SetCurrentRevision(int nIndex)
{
    SetCurrentIndex(nIndex);
    RevisionChanged();
}

void CDvdDoc::OnUndo()
{
    // Views and the history are told only when Undo actually moved the index; Redo below follows
    // the same rule.
    if (Undo())
        RevisionChanged();
}

void CDvdDoc::OnUpdateUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanUndo());
}

void CDvdDoc::OnRedo()
{
    if (Redo())
        RevisionChanged();
}

void CDvdDoc::OnUpdateRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanRedo());
}

void CDvdDoc::Serialize(CArchive& ar)
{
    PausePreviewPlayer();
    CLogCtrl& log = GetLogPane();
    // A failure leaves through the exception: the adapter and the progress
    // window go as it passes, the adapter first.
    CDvdProgressWnd progress;
    if (ar.IsStoring())
    {
        log.AppendText("\r\nSaving project...\r\n", RGB(0, 0, 0), true);
        progress.Create("Saving project ... ", true, false, false, AfxGetMainWnd());
        CArchiveWriter writer(ar);
        const bool bOk = GetCurrentDvd().Store(log, writer, &progress);
        log.Finish();
        // A false result from Store becomes a generic archive exception, so the save fails through
        // the exception path rather than returning quietly.
        if (!bOk)
            AfxThrowArchiveException(CArchiveException::genericException);
        // The archive still holds the project's last bytes (all of a small
        // project): written here, a failure fails the save, which the
        // writer's flush on its way out could only drop.
        ar.Flush();
        // The project tabs are invalidated only after both the store and the flush have succeeded.
        static_cast<CMainFrame*>(AfxGetMainWnd())->InvalidateProjectTabs();
    }
    else
    {
        log.AppendText("\r\nReading project...\r\n", RGB(0, 0, 0), true);
        progress.Create("Reading project ... ", true, true, true, AfxGetMainWnd());
        CArchiveReader reader(ar);
        const bool bOk = GetCurrentDvd().Load(log, reader, &progress);
        log.Finish();
        if (!bOk)
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    // Reached only when nothing threw.
    progress.DestroyWindow();
}

void CDvdDoc::ReportSaveLoadException(LPCTSTR, CException*, BOOL bSaving, UINT)
{
    // The path, the exception and the default message ID are ignored; one of two fixed messages is
    // shown, chosen by bSaving.
    AfxMessageBox(bSaving ? "Error saving project" : "Error loading project", MB_ICONEXCLAMATION);
}

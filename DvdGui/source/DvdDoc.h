// The document of one open project: its edit history (CRevisionList) and
// the windows that follow it.
//
// Every disc of the history carries the document's observer; an edit's begin
// notice makes the revision copy and disables the main window with the wait
// cursor, its end notice marks the document modified, refreshes the views
// and gives the main window back. Undo and redo only move the current index.
#pragma once

#include "DvdGui/core/RevisionList.h"
#include "DvdGui/core/StructureCheck.h"
#include "framework/win/AfxWin.h"
#include "framework/win/Document.h"

#include <functional>
#include <memory>

class CDvdDoc;

// What the document tells each of its views; the disc view implements it.
class CDvdViewNotices
{
public:
    // An edit began: the live disc is now revision nCurrent; nDropped
    // revisions fell off the front of the list.
    virtual void OnRevisionAdded(int nCurrent, int nDropped) = 0;
    // An edit changed the node of the current disc.
    virtual void OnNodeChanged(CDvdObject* pNode) = 0;
    // Undo, redo or the history pane chose another revision.
    virtual void OnRevisionChanged() = 0;

protected:
    ~CDvdViewNotices() = default;
};

// The number of revisions kept before the live one: the option "REV" as the
// options last applied it.
extern int g_nRevisionLimit;

// The system's free-space query, as the export finds it at run time; null
// when the system has none.
using DiskFreeSpaceFunction = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
DiskFreeSpaceFunction FindDiskFreeSpaceFunction();
// The lookup the export uses; tests replace it.
extern DiskFreeSpaceFunction (*g_pfnFindDiskFreeSpace)();

// The destination checks of an export, each failure with its message box:
// the folder exists, is no folder a source VOB set is read from, has its
// old IFO, BUP and VOB files removed (when bCheckOldFiles and the user
// agrees) and has room for nNeeded bytes.
bool CheckExportFolder(LPCTSTR lpszFolder, uint64_t nNeeded, bool bCheckOldFiles);
bool CheckDiskFreeSpace(LPCTSTR lpszFolder, uint64_t nNeeded);

class CDvdDocObserver : public CDvdObserver
{
public:
    explicit CDvdDocObserver(CDvdDoc* pDoc) : m_pDoc(pDoc) {}
    void OnChange(const CDvdChange& change) override;

private:
    CDvdDoc* m_pDoc;
};

// The history's array and indices are the document's own members.
class CDvdDoc : public CDocument, protected CRevisionList
{
    DECLARE_DYNCREATE(CDvdDoc)
public:
    CDvdDoc();
    ~CDvdDoc() override;

    // Refills the history pane; the main frame sets it.
    static std::function<void(CDvdDoc*)> s_refreshHistory;

    BOOL IsModified() override { return CDocument::IsModified(); }
    void SetModifiedFlag(BOOL bModified = TRUE) override { CDocument::SetModifiedFlag(bModified); }
    void OnChangedViewList() override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;

    void OnDvdNotify(const CDvdChange& change);

    CRevisionList& GetRevisions() { return *this; }
    CDvd& GetCurrentDvd() { return m_revisions[uint32_t(m_nCurrentRevision)]->m_dvd; }
    void SetCurrentRevision(int nIndex);

    void Serialize(CArchive& ar) override;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;

    // Runs the structure check on the current revision: the validator's
    // messages that the previous check did not find go to the log as one
    // information text. Every change of the current revision calls it.
    void CheckStructure();

    // What an export writes of the current revision.
    enum class ExportForm
    {
        Whole,       // every file
        ChangesOnly, // the files that differ from the last export, every IFO and BUP
        Test,        // every file of a copy whose long blocks are cut
    };

    // The export proper: a copy of the current revision, checked for the
    // folder (whose old files the caller has asked about), prepared and
    // written into it, then the log's summary. The progress window is its
    // sink.
    bool ExportDvd(LPCTSTR lpszFolder, class CDvdProgressWnd& progress);
    // The same for one of the export forms; with bRecord a successful write
    // leaves its addresses with the current revision, for a later export of
    // the changes alone.
    bool ExportDvd(LPCTSTR lpszFolder, class CDvdProgressWnd& progress, ExportForm form, bool bRecord);
    // ExportDvd without the log's summary, so that several projects end in
    // one.
    bool WriteExport(LPCTSTR lpszFolder, class CDvdProgressWnd& progress, ExportForm form, bool bRecord);
    // Whether a write of only the changes into the last export's folder
    // gives what a whole write would: the current revision follows the
    // exported one, carries its addresses, and "ABP" is as it was.
    bool CanWriteChangesOnly();

    afx_msg void OnExportDvd();
    afx_msg void OnUpdateExport();
    afx_msg void OnExportTestDvd();
    afx_msg void OnExportModified();
    afx_msg void OnExportAll();
    afx_msg void OnUpdateUpdateExport(CCmdUI* pCmdUI);
    afx_msg void OnUpdateExportTestDvd(CCmdUI* pCmdUI);
    afx_msg void OnUpdateExportModified(CCmdUI* pCmdUI);

    afx_msg void OnUndo();
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnRedo();
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void ForEachView(const std::function<void(CDvdViewNotices&)>& notice);
    void RefreshHistory();
    void RevisionChanged();
    // Ends the wait of an edit: the cursor back, the main window enabled.
    void EndWait();
    // An export with the wait cursor, the progress window and the main
    // window minimised; with bKeepBooks the bookkeeping of an export
    // follows.
    void RunExport(const CString& folder, ExportForm form, bool bKeepBooks);
    // After a successful export: the exported revision and, when the disc
    // had modified bits (bModified), the "export" revision without them.
    void RecordExport(bool bModified);

public:
    // The folder of the last export; empty when there was none or it failed.
    CString m_strExportFolder;

private:
    // "ABP" at the last successful export.
    BYTE m_bExportedBypass = 0;
    std::unique_ptr<CDvdDocObserver> m_pObserver;
    // The cursor an edit's end gives back; null outside an edit.
    HCURSOR m_hSavedCursor = nullptr;
    CStructureCheck m_structureCheck;
    // The live disc holds the addresses of the last export.
    bool m_bHasExportAddresses = false;
};

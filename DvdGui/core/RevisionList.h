// The edit history of one project: a list of revisions, each a whole disc,
// and the index of the one the user sees and edits.
//
// An edit announces itself before it changes the tree; BeginAction then keeps
// a copy of the disc as it was, so that the live disc, which the edit goes on
// changing, stays the current revision and undo returns to the copy. Undo
// and redo only move the index. The list holds no window code: the document
// adds the cursor, the main window and the views around it.
#pragma once

#include "DVD/source/DVD.h"
#include "Shared/source/DvdArray.h"
#include "framework/core/CString.h"

// One state of the project.
class CDvdRevision
{
public:
    CDvd m_dvd;
    CString m_strDescription; // the action that produced the state
    CString m_strPath;        // the node the action was applied to
};

// The kept revisions before the live one when the option holds no usable
// value.
const int REVISION_LIMIT_DEFAULT = 10;

class CRevisionList
{
public:
    // Empty until the first Reset.
    CRevisionList() = default;
    CRevisionList(const CRevisionList&) = delete;
    CRevisionList& operator=(const CRevisionList&) = delete;

    // Drops every revision and starts again with one empty disc that carries
    // the observer.
    void Reset(CDvdObserver* pObserver, const char* pszDescription);

    int GetSize() const { return int(m_revisions.GetSize()); }
    CDvdRevision* operator[](int nIndex) const { return m_revisions.GetAt(uint32_t(nIndex)); }
    int GetCurrentIndex() const { return m_nCurrentRevision; }
    CDvdRevision& GetCurrent() const { return *m_revisions[uint32_t(m_nCurrentRevision)]; }
    CDvd& GetCurrentDvd() const { return GetCurrent().m_dvd; }

    // The revision that was current at the last successful export; -1 for
    // none.
    int GetExportedIndex() const { return m_nExportedRevision; }
    void SetExportedIndex(int nIndex) { m_nExportedRevision = nIndex < 0 ? -1 : nIndex; }

    // A stored limit below 0 reads as the default (a negative count would
    // cut more than the list holds); any other is kept as it is.
    static int ClampLimit(int nLimit);

    // The begin notice of an edit: drops the redo tail, keeps at most nLimit
    // revisions before the live one, describes the live one by the change and
    // (with a limit above 0) inserts the copy of the state before it, which
    // gets the observer. Answers how many revisions were dropped from the
    // front.
    int BeginAction(const CDvdChange& change, int nLimit, CDvdObserver* pObserver);

    bool CanUndo() const { return m_nCurrentRevision > 0; }
    bool CanRedo() const { return m_nCurrentRevision + 1 < GetSize(); }
    // Each answers whether the index moved.
    bool Undo();
    bool Redo();
    // The index clamped to the list.
    void SetCurrentIndex(int nIndex);

protected:
    // The document keeps its history in these, and reads the current disc
    // as m_revisions[m_nCurrentRevision].
    CDvdPtrArray<CDvdRevision> m_revisions;
    int32_t m_nCurrentRevision = 0;
    int32_t m_nExportedRevision = -1;
};

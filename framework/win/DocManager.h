// CDocManager: the application's document templates and the file commands
// that pick among them (new, open, save-all, close-all), with the file
// dialogs they show.
#pragma once

#include "framework/core/CList.h"
#include "framework/core/CString.h"

class CDocTemplate;
class CDocument;

class CDocManager : public CObject
{
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager() = default;
    ~CDocManager() override;

    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const
    {
        return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
    }
    virtual int GetOpenDocumentCount();

    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    // With a DDE server named, the open verb hands the file to the running
    // program through DDE; a start the shell makes for it gets /dde in place
    // of the path. Written to the classes root, where every shell looks;
    // per user only when the classes root refuses the keys.
    virtual void RegisterShellFileTypes(BOOL bCompat);

    CPtrList m_templateList;
    // The application name under which the main frame answers the shell's
    // DDE (topic "System"); empty when it does not.
    CString m_strDdeServer;
};

#pragma once
// A project document whose files take a number of bytes and then refuse to
// grow, as on a full disk: a write that would pass the limit throws the
// framework's file exception and writes nothing.

#include "DvdGui/source/DvdDoc.h"
#include "framework/core/CFile.h"

namespace kxtest
{

class CFullDiskFile : public CFile
{
public:
    explicit CFullDiskFile(UINT nLimit) : m_nLimit(nLimit) {}
    void Write(const void* lpBuf, UINT nCount) override
    {
        if (nCount > m_nLimit - m_nWritten)
            AfxThrowFileException(CFileException::diskFull, -1, GetFilePath());
        m_nWritten += nCount;
        CFile::Write(lpBuf, nCount);
    }

private:
    UINT m_nLimit;
    UINT m_nWritten = 0;
};

class CFullDiskDoc : public CDvdDoc
{
public:
    explicit CFullDiskDoc(UINT nLimit) : m_nLimit(nLimit) {}
    CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) override
    {
        auto* pFile = new CFullDiskFile(m_nLimit);
        if (!pFile->Open(lpszFileName, nOpenFlags, pError))
        {
            delete pFile;
            return nullptr;
        }
        return pFile;
    }

private:
    UINT m_nLimit;
};

} // namespace kxtest

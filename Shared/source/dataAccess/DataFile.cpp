/*
 * Wraps one platform file for transfers at 32-bit byte offsets. Open, Create and CreateTemp each
 * close first, store the path through AcceptPath, open the platform file and then take or set its
 * size; a failure after the open closes the file again. ReadAt and WriteAt hold the recursive lock
 * and go through MoveTo, which skips the seek when the cached position already equals the offset.
 * Each transfer advances the cached position, and a failed seek or transfer resets it to -1 so the
 * next one seeks. Errors reach the log only when report is set and a log is given.
 */
#include "Shared/source/dataAccess/DataFile.h"

#include <cstring>

#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"
#include "Shared/source/SystemError.h"

namespace
{

// Each error is tagged with this source file's name and the caller's line, so a log entry points
// at the step that failed.
void ReportAt(CDvdLog* log, bool report, const char* text, int line)
{
    if (report && log != nullptr)
    {
        log->ReportError(text, FormatLocation(SourceFileName(__FILE__), line));
    }
}

// The text comes from GetLastErrorText, so this is called straight after the failing system call.
void ReportSystemError(CDvdLog* log, bool report, int line)
{
    if (report && log != nullptr)
        ReportAt(log, report, GetLastErrorText(), line);
}

} // namespace

CDataFile::CDataFile(uint64_t start) : m_nPosition(-1), m_nSize(0), m_bReadOnly(true), m_nStart(start), m_nSeeks(0)
{
    m_name[0] = '\0';
}

CDataFile::~CDataFile()
{
    Close();
}

bool CDataFile::AcceptPath(CDvdLog* log, const char* path, bool report, int line)
{
    // An empty name goes on to the system, which says why it has no file.
    if (path == nullptr)
    {
        ReportAt(log, report, "No file name given", line);
        return false;
    }
    // The name is kept in a buffer of kNameSize bytes, its NUL included.
    const size_t length = std::strlen(path);
    // With kNameSize at 2048, a length of 2047 fits with its NUL and a length of 2048 is refused.
    if (length >= kNameSize)
    {
        ReportAt(log, report, "The file name is too long", line);
        return false;
    }
    // Copying length + 1 bytes takes the NUL along.
    std::memcpy(m_name, path, length + 1);
    return true;
}

bool CDataFile::TakeSize(CDvdLog* log, bool report, int line)
{
    int64_t size = m_file.GetSize();
    if (size < 0)
    {
        ReportSystemError(log, report, line);
        Close();
        return false;
    }
    // A file of exactly 4 GiB (UINT32_MAX + 1 bytes) is refused; one of UINT32_MAX bytes is
    // accepted.
    if (size > int64_t(UINT32_MAX))
    {
        // Offsets here are 32-bit: a larger file would be read at wrapped offsets.
        ReportAt(log, report, "The file is larger than 4 GB", line);
        Close();
        return false;
    }
    m_nSize = uint32_t(size);
    return true;
}

bool CDataFile::Open(CDvdLog* log, const char* path, bool readOnly, bool report)
{
    Close();
    if (!AcceptPath(log, path, report, __LINE__))
        return false;
    // This is set before the open, so a failed open still records the access that was asked for.
    m_bReadOnly = readOnly;
    kx::FileOpenOptions options;
    options.access = readOnly ? kx::kFileRead : kx::kFileReadWrite;
    options.disposition = kx::FileDisposition::OpenExisting;
    options.hint = kx::FileHint::RandomAccess;
    options.readWindow = readOnly;
    // A failed open leaves the file closed, its name as given.
    if (!m_file.Open(path, options))
    {
        ReportSystemError(log, report, __LINE__);
        return false;
    }
    // TakeSize closes the file when it fails, so a file that is too large or cannot be sized
    // leaves nothing open.
    return TakeSize(log, report, __LINE__);
}

bool CDataFile::Create(CDvdLog* log, const char* path, uint32_t size, bool report)
{
    Close();
    if (!AcceptPath(log, path, report, __LINE__))
        return false;
    m_bReadOnly = false;
    kx::FileOpenOptions options;
    options.access = kx::kFileReadWrite;
    options.disposition = kx::FileDisposition::CreateAlways;
    options.hint = kx::FileHint::SequentialScan;
    if (!m_file.Open(path, options))
    {
        ReportSystemError(log, report, __LINE__);
        return false;
    }
    // SetSize sizes the new file and resets the cached position, so the first transfer seeks.
    return SetSize(log, size, report);
}

bool CDataFile::CreateTemp(CDvdLog* log, uint32_t size, bool report)
{
    Close();
    m_bReadOnly = false;
    std::string name;
    if (!kx::MakeTempFileName("ZEV", name))
    {
        if (report)
            ShowLastError("");
        return false;
    }
    if (!AcceptPath(log, name.c_str(), report, __LINE__))
    {
        // As on the open failure below, the name made by MakeTempFileName is removed when it
        // cannot be used.
        kx::RemoveFile(name);
        return false;
    }
    kx::FileOpenOptions options;
    options.access = kx::kFileReadWrite;
    options.disposition = kx::FileDisposition::CreateAlways;
    options.deleteOnClose = true;
    if (!m_file.Open(name.c_str(), options))
    {
        ReportSystemError(log, report, __LINE__);
        // The name was made as an empty file of its own.
        kx::RemoveFile(name);
        return false;
    }
    return SetSize(log, size, report);
}

bool CDataFile::SetSize(CDvdLog* log, uint32_t size, bool report)
{
    const char* failure = nullptr;
    int line = 0;
    // Seeking to size and then setting the end of the file cuts or grows the file to exactly size;
    // the GetSize check catches a file that did not grow.
    if (m_file.Seek(size) != int64_t(size))
    {
        failure = "Set file pointer failed";
        line = __LINE__;
    }
    else if (!m_file.SetEndOfFile())
    {
        failure = "Set end of file failed";
        line = __LINE__;
    }
    else if (m_file.GetSize() != int64_t(size))
    {
        failure = "Can't grow file";
        line = __LINE__;
    }
    if (failure != nullptr)
    {
        ReportAt(log, report, failure, line);
        Close();
        return false;
    }
    // The system's pointer now stands at the end, not where the last
    // transfer left it.
    m_nPosition = -1;
    m_nSize = size;
    return true;
}

void CDataFile::AdviseSequential()
{
    kx::ScopedLock guard(m_lock);
    m_file.Advise(kx::FileHint::SequentialScan);
}

bool CDataFile::MoveTo(uint32_t offset)
{
    // A transfer that starts where the last one ended needs no seek: after 100 bytes are read at 0
    // the position is 100, so a read at 100 skips the seek.
    if (m_nPosition == int64_t(offset))
        return true;
    // The count rises before the seek, so a failed seek is counted too.
    ++m_nSeeks;
    if (m_file.Seek(offset) != int64_t(offset))
    {
        // After a failed seek the platform pointer is unknown, so the next call seeks again.
        m_nPosition = -1;
        return false;
    }
    m_nPosition = offset;
    return true;
}

uint32_t CDataFile::ReadAt(void* buffer, uint32_t offset, uint32_t count)
{
    kx::ScopedLock guard(m_lock);
    if (!m_file.IsOpen() || !MoveTo(offset))
        return 0;
    int64_t n = m_file.Read(buffer, count);
    if (n < 0)
    {
        m_nPosition = -1;
        return 0;
    }
    // A short read, such as 50 of 100 bytes at 9950, leaves the position at 10000, where the data
    // ended.
    m_nPosition = int64_t(offset) + n;
    return uint32_t(n);
}

uint32_t CDataFile::WriteAt(const void* buffer, uint32_t offset, uint32_t count)
{
    kx::ScopedLock guard(m_lock);
    if (!m_file.IsOpen() || !MoveTo(offset))
        return 0;
    int64_t n = m_file.Write(buffer, count);
    if (n < 0)
    {
        m_nPosition = -1;
        return 0;
    }
    m_nPosition = int64_t(offset) + n;
    // Writes past the end grow the cached size only while the new end still fits 32 bits: 16 bytes
    // written at 0xFFFFFF00 give a size of 0xFFFFFF10.
    if (uint64_t(m_nPosition) > m_nSize && m_nPosition <= int64_t(UINT32_MAX))
    {
        m_nSize = uint32_t(m_nPosition);
    }
    return uint32_t(n);
}

void CDataFile::Close()
{
    // A closed file has an empty name and no known position, so the first transfer after a reopen
    // seeks.
    m_name[0] = '\0';
    m_nPosition = -1;
    m_file.Close();
    m_nSize = 0;
}

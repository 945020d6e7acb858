#include "Shared/source/DvdLog.h"

#include <cstring>

namespace
{

std::unique_ptr<char[]> CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), text, n);
    return copy;
}

} // namespace

CDvdLogEntry::CDvdLogEntry(uint32_t kind, const char* text, const char* location)
    : m_nKind(kind), m_pszText(CopyText(text)), m_pszLocation(CopyText(location))
{
}

void CDvdLog::Add(uint32_t kind, const char* text, const char* location)
{
    m_entries.Add(new CDvdLogEntry(kind, text, location));
}

void CDvdLog::Finish()
{
    m_bCancelled = false;
    m_bError = false;
    m_bWarning = false;
    m_entries.RemoveAll();
    m_nErrors = 0;
}

void CDvdLog::ReportCancel()
{
    Add(CDvdLogEntry::kCancelled, nullptr, nullptr);
    m_bCancelled = true;
}

void CDvdLog::ReportError(const char* text, const char* location)
{
    Add(CDvdLogEntry::kError, text, location);
    m_bError = true;
    ++m_nErrors;
}

void CDvdLog::ReportWarning(const char* text, const char* location)
{
    Add(CDvdLogEntry::kWarning, text, location);
    m_bWarning = true;
}

void CDvdLog::ReportInfo(const char* text, const char* location)
{
    Add(CDvdLogEntry::kInformation, text, location);
}

#pragma once
// The log sink of the engine's operations: errors, warnings, informations and
// the user's cancel, each message with the location text of the line that
// reported it. The base collects the entries and flags; the editor's log pane
// overrides the five operations to show each message and then calls the
// base. The base takes no lock: a log shared by threads serialises calls in
// its override.

#include <atomic>
#include <cstdint>
#include <memory>

#include "Shared/source/DvdArray.h"

class CDvdLogEntry
{
public:
    enum Kind : uint32_t
    {
        kError = 1,
        kWarning = 2,
        kCancelled = 3,
        kInformation = 4
    };

    // Either text may be absent (null) and then stays absent.
    CDvdLogEntry(uint32_t kind, const char* text, const char* location);

    uint32_t GetKind() const { return m_nKind; }
    const char* GetText() const { return m_pszText.get(); }
    const char* GetLocation() const { return m_pszLocation.get(); }

private:
    uint32_t m_nKind;
    std::unique_ptr<char[]> m_pszText;
    std::unique_ptr<char[]> m_pszLocation;
};

using CDvdLogEntryArray = CDvdPtrArray<CDvdLogEntry>;

class CDvdLog
{
public:
    CDvdLog() = default;
    // Not virtual: a log is never deleted through this base (the log pane
    // goes away as the window it is).
    ~CDvdLog() = default;
    CDvdLog(const CDvdLog&) = delete;
    CDvdLog& operator=(const CDvdLog&) = delete;

    // Closes the messages of one operation: the log is as new afterwards.
    virtual void Finish();
    virtual void ReportCancel();
    virtual void ReportError(const char* text, const char* location);
    virtual void ReportWarning(const char* text, const char* location);
    virtual void ReportInfo(const char* text, const char* location);

    // An inner step that repaired what it reported (a VOB set replaced by
    // blanks) keeps its messages but no longer counts as a failure. Virtual
    // so that a log shared by several threads takes its lock around it too.
    virtual void ClearError() { m_bError = false; }

    bool IsCancelled() const { return m_bCancelled; }
    bool HasError() const { return m_bError; }
    bool HasWarning() const { return m_bWarning; }
    // The errors reported since the log was new or finished. Unlike the
    // entries, which an append moves, any thread may read it while others
    // report: an operation compares it to tell its own errors from earlier
    // ones.
    uint32_t GetErrorCount() const { return m_nErrors.load(); }
    const CDvdLogEntryArray& GetEntries() const { return m_entries; }

private:
    void Add(uint32_t kind, const char* text, const char* location);

    bool m_bCancelled = false;
    bool m_bError = false;
    bool m_bWarning = false;
    CDvdLogEntryArray m_entries;
    std::atomic<uint32_t> m_nErrors{0};
};

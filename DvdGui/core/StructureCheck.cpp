#include "DvdGui/core/StructureCheck.h"

#include "DVD/source/DVD.h"
#include "DVD/source/Validator.h"
#include "Shared/source/DvdLog.h"

#include <algorithm>
#include <cstring>

std::vector<CString> NewMessageLines(const std::vector<CString>& previous, const std::vector<CString>& current)
{
    const auto less = [](const CString& a, const CString& b) { return std::strcmp(a, b) < 0; };
    std::vector<CString> unmatched = previous;
    std::sort(unmatched.begin(), unmatched.end(), less);
    std::vector<bool> used(unmatched.size(), false);
    std::vector<CString> added;
    for (const CString& line : current)
    {
        // The first unused equal line of previous answers for this one.
        auto it = std::lower_bound(unmatched.begin(), unmatched.end(), line, less);
        size_t i = size_t(it - unmatched.begin());
        while (i < unmatched.size() && used[i] && std::strcmp(unmatched[i], line) == 0)
            ++i;
        if (i < unmatched.size() && std::strcmp(unmatched[i], line) == 0)
            used[i] = true;
        else
            added.push_back(line);
    }
    return added;
}

std::vector<CString> CStructureCheck::Run(CDvd& dvd, CDvdLog& log)
{
    std::vector<CString> lines = CDvdStructureValidator::CheckDisc(dvd);
    std::vector<CString> added = NewMessageLines(m_lines, lines);
    for (const CString& line : added)
        log.ReportWarning(line, nullptr);
    m_lines = std::move(lines);
    return added;
}

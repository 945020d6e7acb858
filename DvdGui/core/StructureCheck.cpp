#include "DvdGui/core/StructureCheck.h"

#include "DVD/source/DVD.h"
#include "DVD/source/Validator.h"
#include "Shared/source/DvdLog.h"

#include <algorithm>
#include <cstring>

std::vector<bool> NewMessageFlags(const std::vector<CString>& previous, const std::vector<CString>& current)
{
    const auto less = [](const CString& a, const CString& b) { return std::strcmp(a, b) < 0; };
    std::vector<CString> unmatched = previous;
    std::sort(unmatched.begin(), unmatched.end(), less);
    std::vector<bool> used(unmatched.size(), false);
    std::vector<bool> added;
    for (const CString& line : current)
    {
        // The first unused equal line of previous answers for this one.
        auto it = std::lower_bound(unmatched.begin(), unmatched.end(), line, less);
        size_t i = size_t(it - unmatched.begin());
        while (i < unmatched.size() && used[i] && std::strcmp(unmatched[i], line) == 0)
            ++i;
        const bool bMatched = i < unmatched.size() && std::strcmp(unmatched[i], line) == 0;
        if (bMatched)
            used[i] = true;
        added.push_back(!bMatched);
    }
    return added;
}

std::vector<CString> NewMessageLines(const std::vector<CString>& previous, const std::vector<CString>& current)
{
    const std::vector<bool> flags = NewMessageFlags(previous, current);
    std::vector<CString> added;
    for (size_t i = 0; i < current.size(); ++i)
        if (flags[i])
            added.push_back(current[i]);
    return added;
}

std::vector<CString> CStructureCheck::Run(CDvd& dvd, CDvdLog& log)
{
    CDvdStructureValidator validator;
    CDvdValidationMessages messages;
    dvd.Validate(validator, messages);
    std::vector<CString> lines;
    for (uint32_t i = 0; i < messages.GetSize(); ++i)
        lines.push_back(messages.GetAt(i)->Format());

    const std::vector<bool> flags = NewMessageFlags(m_lines, lines);
    CDvdValidationMessages fresh;
    std::vector<CString> added;
    for (uint32_t i = 0; i < messages.GetSize(); ++i)
    {
        if (!flags[i])
            continue;
        const CDvdValidationMessage& message = *messages.GetAt(i);
        fresh.Add(new CDvdValidationMessage(message.GetReference(), message.GetText()));
        added.push_back(lines[i]);
    }
    if (fresh.GetSize() != 0)
        log.ReportInfo(fresh.FormatReferenceChain(STRUCTURE_MESSAGE_LINES), nullptr);
    m_lines = std::move(lines);
    return added;
}

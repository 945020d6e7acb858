// The structure check the editor runs as the user works: after every change
// of the current revision the validator looks at the whole disc, and only
// the messages that were not there before reach the log, so that a message
// shows once, when the change that caused it is made. They are shown as the
// text of their list, one message a line and at most
// STRUCTURE_MESSAGE_LINES of them, as information: a disc that a player
// would refuse is what the user is working on, not a failure of the
// operation that found it.
#pragma once

#include "framework/core/CString.h"

#include <cstdint>
#include <vector>

class CDvd;
class CDvdLog;

// The lines of current that previous does not hold, in current's order; a
// line that current holds more often than previous counts as new that many
// times.
std::vector<CString> NewMessageLines(const std::vector<CString>& previous, const std::vector<CString>& current);
// For each line of current, whether NewMessageLines counts it as new.
std::vector<bool> NewMessageFlags(const std::vector<CString>& previous, const std::vector<CString>& current);

// The most messages one report shows before " ... " stands for the rest.
const uint32_t STRUCTURE_MESSAGE_LINES = 20;

class CStructureCheck
{
public:
    // Validates the disc, reports its new messages to the log as one
    // information text and keeps all of its lines for the next run. Answers
    // the new lines.
    std::vector<CString> Run(CDvd& dvd, CDvdLog& log);
    // The next run reports every message of its disc.
    void Forget() { m_lines.clear(); }

private:
    std::vector<CString> m_lines;
};

// The document's part for the edit tests of windows without a document: a
// revision per begin notice, and the history texts of the actions in order.
#pragma once

#include "DvdGui/core/RevisionList.h"

#include <string>
#include <vector>

namespace kxtest
{

class RevisionRecorder : public CDvdObserver
{
public:
    void OnChange(const CDvdChange& change) override
    {
        if (change.nKind == DVDCHANGE_ACTION)
        {
            actions.push_back(LPCSTR(change.strAction));
            list->BeginAction(change, 10, this);
        }
    }
    CRevisionList* list = nullptr;
    std::vector<std::string> actions;
};

} // namespace kxtest

// What a right-to-left question answers in each right-to-left mode of the
// resource manager, 0 to 3: only bit 0 of the mode says right to left.
#pragma once

#include "uitoolkit/commands/ExtResourceManager.h"

#include <vector>

// The answers of fnAsk in the modes 0, 1, 2 and 3; the mode before comes
// back after.
template <class TAsk>
std::vector<bool> ExtAnswersByRtlMode(TAsk fnAsk)
{
    const int nModeBefore = g_ResourceManager->GetRTLMode();
    std::vector<bool> answers;
    for (int nMode = 0; nMode < 4; ++nMode)
    {
        g_ResourceManager->SetRTLMode(nMode);
        answers.push_back(fnAsk());
    }
    g_ResourceManager->SetRTLMode(nModeBefore);
    return answers;
}

// What every question of the kind answers: modes 1 and 3 are right to left.
inline const std::vector<bool>& ExtRtlByBitZero()
{
    static const std::vector<bool> answers{false, true, false, true};
    return answers;
}

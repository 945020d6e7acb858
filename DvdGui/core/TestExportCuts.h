// The cuts of a test export: a copy of the project in which every long
// title block (and, when asked, every long motion menu) plays only its
// first seconds, cut at a VOBU boundary. Stills, stock cells, navigation,
// buttons and streams stay as they are, so the copy checks the project's
// navigation on a player quickly.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CDvd;
class CVobCell;

// 90 kHz ticks of one second.
const int64_t TEST_CUT_TICKS_PER_SECOND = 90000;

// How many VOBUs of an ILVU a cut at nLimitTicks keeps: those that start
// less than nLimitTicks after the first one starts, at least one. startTicks
// gives the start time of VOBU i and rises with i.
uint32_t KeptVobuCount(uint32_t nVobus, const std::function<int64_t(uint32_t)>& startTicks, int64_t nLimitTicks);

struct CTestExportCut
{
    CVobCell* pIlvu;
    uint32_t nKeptVobus;
};

// The ILVUs of the disc that play longer than their limit, each with the
// VOBUs it keeps: title ILVUs beyond nTitleSeconds, and with bCutMenus the
// menu ILVUs beyond nMenuSeconds that are no still picture.
std::vector<CTestExportCut> PlanTestExportCuts(CDvd& dvd, int nTitleSeconds, bool bCutMenus, int nMenuSeconds);

// Makes the cuts of the plan (on a copy of the project's disc: the cuts
// announce no edit). Answers how many ILVUs changed.
size_t ApplyTestExportCuts(const std::vector<CTestExportCut>& plan);

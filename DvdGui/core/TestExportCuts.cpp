#include "DvdGui/core/TestExportCuts.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"

uint32_t KeptVobuCount(uint32_t nVobus, const std::function<int64_t(uint32_t)>& startTicks, int64_t nLimitTicks)
{
    if (nVobus <= 1)
        return nVobus;
    const int64_t nFirst = startTicks(0);
    // The first VOBU that starts at the limit or later; each look may read
    // a navigation pack from the source, hence the halving.
    uint32_t nLow = 1, nHigh = nVobus;
    while (nLow < nHigh)
    {
        const uint32_t nMiddle = nLow + (nHigh - nLow) / 2;
        if (startTicks(nMiddle) - nFirst >= nLimitTicks)
            nHigh = nMiddle;
        else
            nLow = nMiddle + 1;
    }
    return nLow;
}

namespace
{

void PlanDomain(const CAngleBlockList& domain, bool bMenu, int64_t nLimitTicks, std::vector<CTestExportCut>& plan)
{
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
    {
        const CAngleBlock& block = *domain.GetBlock(b);
        for (uint32_t a = 0; a < block.GetIlvuCount(); ++a)
        {
            CVobCell* pIlvu = block.GetIlvu(a);
            if (pIlvu == nullptr || pIlvu->IsStock() || pIlvu->GetVobuCount() < 2 || (bMenu && pIlvu->HasStillSource()))
                continue;
            PciPacket first, last;
            pIlvu->GetFirstPci(first);
            pIlvu->GetLastPci(last);
            const int64_t nStart = first.GetVobuSPtm();
            if (int64_t(last.GetVobuEPtm()) - nStart <= nLimitTicks)
                continue;
            const auto startTicks = [&](uint32_t nVobu) -> int64_t
            {
                PciPacket pci;
                // An unreadable pack counts as beyond the limit: the cut
                // then keeps less rather than more.
                return pIlvu->ReadNavPack(pci, nVobu) ? int64_t(pci.GetVobuSPtm()) : nStart + nLimitTicks;
            };
            const uint32_t nKept = KeptVobuCount(pIlvu->GetVobuCount(), startTicks, nLimitTicks);
            if (nKept < pIlvu->GetVobuCount())
                plan.push_back({pIlvu, nKept});
        }
    }
}

} // namespace

std::vector<CTestExportCut> PlanTestExportCuts(CDvd& dvd, int nTitleSeconds, bool bCutMenus, int nMenuSeconds)
{
    std::vector<CTestExportCut> plan;
    const int64_t nTitleTicks = int64_t(nTitleSeconds) * TEST_CUT_TICKS_PER_SECOND;
    const int64_t nMenuTicks = int64_t(nMenuSeconds) * TEST_CUT_TICKS_PER_SECOND;
    if (bCutMenus)
        PlanDomain(dvd.GetVmg().GetMenuDomain(), true, nMenuTicks, plan);
    for (unsigned i = 0; i < dvd.GetVtsCount(); ++i)
    {
        CVts& vts = *dvd.GetVts(i);
        if (bCutMenus)
            PlanDomain(vts.GetMenuDomain(), true, nMenuTicks, plan);
        PlanDomain(vts.GetTitleDomain(), false, nTitleTicks, plan);
    }
    return plan;
}

size_t ApplyTestExportCuts(const std::vector<CTestExportCut>& plan)
{
    size_t nChanged = 0;
    for (const CTestExportCut& cut : plan)
    {
        if (!cut.pIlvu->TruncateAt(cut.nKeptVobus))
            continue;
        // The title set's cached times and sizes follow the cut.
        cut.pIlvu->NotifyChanged();
        ++nChanged;
    }
    return nChanged;
}

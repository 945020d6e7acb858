/*
 * Editing helpers for the block strips and the cell preview. Each checks that its target can be
 * edited and that its indices are in range; if not it answers false and makes no edit. Otherwise
 * it opens a CDvdEditGuard that names the action and makes the change while the guard lives. The
 * guard is opened on the domain for a selection of blocks, on the domain owner for tile ranges,
 * splits and bypasses, and on the block, unit or segment itself for single edits.
 */
#include "DvdGui/core/BlockEdits.h"
#include "DVD/source/AngleBlock.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "DvdGui/core/EditGuard.h"

#include <cstring>

namespace
{

// The domain the block lies in, none for a block outside one.
CDvdObject* DomainOf(const CAngleBlock* pBlock)
{
    // The domain is the block's parent, taken through Self; a block with no parent has none.
    CDvdObject* pParent = pBlock != nullptr ? pBlock->GetParent() : nullptr;
    return pParent != nullptr ? pParent->Self() : nullptr;
}

// Whether the disc of a title set or Video Manager allows edits.
bool IsOwnerEditable(const CDvdObject* pOwner)
{
    const CDvd* pDvd = pOwner != nullptr ? pOwner->GetDvd() : nullptr;
    return pDvd != nullptr && pDvd->Self()->CanEdit();
}

// Blanks the blocks of tiles [nFrom, nTo) as one edit of the title set of
// tile nOwnerTile's block.
bool HideTileRange(const std::vector<CAngleBlock*>& tiles, int nFrom, int nTo, int nOwnerTile, int nPathTile,
                   const char* pszAction)
{
    // A null block at the owner tile gives no owner, and the range is refused.
    CDvdObject* pOwner = tiles[size_t(nOwnerTile)] != nullptr ? tiles[size_t(nOwnerTile)]->GetDomainOwner() : nullptr;
    if (!IsOwnerEditable(pOwner))
        return false;
    CDvdEditGuard edit(pOwner, pszAction, tiles[size_t(nPathTile)]);
    // Null tiles inside the range are skipped, not refused.
    for (int n = nFrom; n < nTo; ++n)
        if (tiles[size_t(n)] != nullptr)
            tiles[size_t(n)]->SetBlank();
    return true;
}

// The unit when it can be edited, else none.
CVobCell* EditableUnit(CVobCell* pUnit)
{
    return pUnit != nullptr && pUnit->CanEdit() ? pUnit : nullptr;
}

} // namespace

CVobCell* FirstUnit(const CAngleBlock* pBlock)
{
    return pBlock != nullptr && pBlock->GetIlvuCount() > 0 ? pBlock->GetIlvu(0) : nullptr;
}

CAngleBlock* BlockOfUnit(const CVobCell* pUnit)
{
    CDvdObject* pParent = pUnit != nullptr ? pUnit->GetParent() : nullptr;
    CDvdObject* pSelf = pParent != nullptr ? pParent->Self() : nullptr;
    return pSelf != nullptr && pSelf->GetKind() == DVDNODE_ANGLE_BLOCK ? static_cast<CAngleBlock*>(pSelf) : nullptr;
}

// ---- The block strips ---------------------------------------------------------

bool HideSelectedBlocks(const std::vector<CAngleBlock*>& selected)
{
    // Only the first block decides: its domain holds the edit and its CanEdit stands for the whole
    // selection.
    CDvdObject* pDomain = selected.empty() ? nullptr : DomainOf(selected[0]);
    if (pDomain == nullptr || !selected[0]->CanEdit())
        return false;
    CDvdEditGuard edit(pDomain, "hide block(s)");
    for (CAngleBlock* pBlock : selected)
        pBlock->SetBlank();
    return true;
}

bool RestoreSelectedBlocks(const std::vector<CAngleBlock*>& selected)
{
    CDvdObject* pDomain = selected.empty() ? nullptr : DomainOf(selected[0]);
    if (pDomain == nullptr || !selected[0]->CanEdit())
        return false;
    // The menus offer it only when some block can be restored; the keys
    // run it anyway, and a block that cannot be restored stays as it is.
    CDvdEditGuard edit(pDomain, "restore block(s)");
    for (CAngleBlock* pBlock : selected)
        pBlock->Restore();
    return true;
}

bool ConvertSelectedBlocksToStill(const std::vector<CAngleBlock*>& selected)
{
    CDvdObject* pDomain = selected.empty() ? nullptr : DomainOf(selected[0]);
    if (pDomain == nullptr || !selected[0]->CanEdit())
        return false;
    CDvdEditGuard edit(pDomain, "convert selected block(s) to still");
    for (CAngleBlock* pBlock : selected)
    {
        CVobCell* pUnit = FirstUnit(pBlock);
        // Interleaved blocks and units that already have a still source are passed over, while the
        // rest are converted; the call still answers true.
        if (pUnit != nullptr && !pBlock->IsInterleaved() && !pUnit->HasStillSource())
            pUnit->ConvertToStill();
    }
    return true;
}

bool HideBlocksBefore(const std::vector<CAngleBlock*>& tiles, int nTile)
{
    // Tile 0 has nothing before it. For example, with 5 tiles and nTile 2, tiles 0 and 1 are
    // hidden under the owner of tile 0's block.
    if (nTile <= 0 || nTile >= int(tiles.size()))
        return false;
    return HideTileRange(tiles, 0, nTile, 0, nTile, "hide blocks before");
}

bool HideBlocksAfter(const std::vector<CAngleBlock*>& tiles, int nTile)
{
    // The last tile has nothing after it. For example, with 5 tiles and nTile 3, only tile 4 is
    // hidden, under the owner of tile 4's block.
    if (nTile < 0 || nTile + 1 >= int(tiles.size()))
        return false;
    return HideTileRange(tiles, nTile + 1, int(tiles.size()), nTile + 1, nTile, "hide blocks after");
}

bool HideBlock(CAngleBlock* pBlock)
{
    if (pBlock == nullptr || !pBlock->CanEdit())
        return false;
    CDvdEditGuard edit(pBlock, "hide block");
    pBlock->SetBlank();
    return true;
}

bool RestoreBlock(CAngleBlock* pBlock)
{
    if (pBlock == nullptr || !pBlock->CanEdit())
        return false;
    CDvdEditGuard edit(pBlock, "restore block");
    pBlock->Restore();
    return true;
}

// ---- The cell preview -----------------------------------------------------------

// A cut that would keep the unit as it is makes no revision: the history
// would list an edit that changed nothing.
bool CutFromHere(CVobCell* pUnit, uint32_t nVobu)
{
    if (EditableUnit(pUnit) == nullptr || !pUnit->CanCutFrom(nVobu))
        return false;
    CDvdEditGuard edit(pUnit, "cut from here");
    pUnit->CutFrom(nVobu);
    return true;
}

bool CutToHere(CVobCell* pUnit, uint32_t nVobu)
{
    if (EditableUnit(pUnit) == nullptr || !pUnit->CanCutTo(nVobu))
        return false;
    CDvdEditGuard edit(pUnit, "cut to here");
    pUnit->CutTo(nVobu);
    return true;
}

bool SplitHere(CVobCell* pUnit, uint32_t nVobu)
{
    // A unit that cannot be edited, or that lies in no angle block, gives no block and therefore
    // no owner.
    CAngleBlock* pBlock = BlockOfUnit(EditableUnit(pUnit));
    CDvdObject* pOwner = pBlock != nullptr ? pUnit->GetDomainOwner() : nullptr;
    // The cut point is checked against the block's first unit, whichever unit pUnit is.
    if (pOwner == nullptr || FirstUnit(pBlock) == nullptr || !FirstUnit(pBlock)->CanCutTo(nVobu))
        return false;
    CDvdEditGuard edit(pOwner, "cut cell", pUnit);
    pBlock->SplitAt(nVobu);
    return true;
}

bool ConvertToStillHere(CVobCell* pUnit, uint32_t nVobu)
{
    if (EditableUnit(pUnit) == nullptr)
        return false;
    CDvdEditGuard edit(pUnit, "convert to still");
    pUnit->ConvertToStillAt(*pUnit, nVobu);
    return true;
}

bool HideButton(CVobCell* pUnit, int nSegment, int nButton)
{
    // The segment index must lie in [0, GetSegmentCount()).
    if (EditableUnit(pUnit) == nullptr || nSegment < 0 || uint32_t(nSegment) >= pUnit->GetSegmentCount())
        return false;
    CButtonSegment* pSegment = pUnit->GetSegment(uint32_t(nSegment));
    // The button index is checked against the chosen segment's buttons.
    if (nButton < 0 || uint32_t(nButton) >= pSegment->GetButtonCount())
        return false;
    CDvdEditGuard edit(pSegment, "hide button");
    pSegment->RemoveButton(nButton, true);
    return true;
}

bool BypassMenu(CVobCell* pUnit, int nSegment, int nButton, int nGroup)
{
    CAngleBlock* pBlock = BlockOfUnit(EditableUnit(pUnit));
    if (pBlock == nullptr || nSegment < 0 || uint32_t(nSegment) >= pUnit->GetSegmentCount())
        return false;
    const CButtonSegment* pSegment = pUnit->GetSegment(uint32_t(nSegment));
    // The group index must lie in [0, BUTTON_MAX_GROUPS).
    if (nButton < 0 || uint32_t(nButton) >= pSegment->GetButtonCount() || nGroup < 0 ||
        nGroup >= int(BUTTON_MAX_GROUPS))
        return false;
    // The edit is made on the title set or Video Manager that owns the unit; a unit with no owner
    // is refused.
    CDvdObject* pOwner = pUnit->GetDomainOwner();
    if (pOwner == nullptr)
        return false;
    // The block's edit may replace the segment: the command is taken first.
    BYTE command[sizeof(CButtonGroupEntry::command)];
    std::memcpy(command, pSegment->GetButton(uint32_t(nButton))->GetGroup(nGroup).command, sizeof command);
    CDvdEditGuard edit(pOwner, "bypass menu", pUnit);
    pBlock->BypassMenu(command, nButton);
    return true;
}

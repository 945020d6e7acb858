/*
 * Checks a DVD model one CDvdReference at a time for counts and references that are out of range.
 * A node's Validate passes each reference to CDvdValidator::Check, which calls Visit. Visit picks
 * the Check method for the node's kind, and any message it returns goes into a
 * CDvdValidationMessages list that drops repeats. The base class's checks all return nothing.
 * CDvdStructureValidator overrides nine of them: eight wrap the text of an anonymous-namespace
 * helper into a message through MakeMessage, and CheckVtsTitles walks its titles itself. CheckDisc
 * runs the whole walk and flattens the list into formatted lines.
 */
#include "DVD/source/Validator.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/NodePath.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/button.h"
#include "DVD/source/title.h"
#include "Shared/source/DvdFormat.h"
#include "Shared/source/DvdLog.h"

namespace
{

// The checks below compare against these limits with >, so the limit itself passes. For example,
// 99 title sets give no message, while 100 give "Too many Title Sets (max 99)".
const unsigned kMaxValidTitleSets = 99;
const unsigned kMaxIfoCells = 255;
const int kMaxPrograms = 99;
const unsigned kMaxChapters = 999;

// The message of a command's target, then of its fit to the domain.
CString CheckCommandTarget(const BYTE* pCommand, const CDvdReference& reference, uint8_t nDomain, CDvdReference& target)
{
    CString strError;
    // The resolver fills target even when it fails. A resolution error wins over the domain check,
    // so a command whose target cannot be found is never also judged for its domain.
    target = ResolveCommandTarget(pCommand, reference, strError);
    if (!strError.IsEmpty())
        return strError;
    // This is reached only once the target resolved cleanly; an empty result means both checks
    // passed.
    return CheckCommandDomain(pCommand, nDomain);
}

// The texts of the editor's checks, empty when the reference is sound.

CString DvdText(const CDvdReference& reference)
{
    // The node is cast without a kind check; CheckDvd, reached from Visit for DVDNODE_DVD, is the
    // caller. Only field 0, the disc itself, is checked.
    const CDvd* pDvd = static_cast<const CDvd*>(reference.pNode);
    if (reference.nField == 0 && pDvd->GetVtsCount() > kMaxValidTitleSets)
        return FormatString("Too many Title Sets (max %d)", int(kMaxValidTitleSets));
    return CString();
}

CString PgcText(const CDvdReference& reference)
{
    // Field 0 checks the PGC as a whole. The link fields check the Next, Prev and GoUp targets,
    // and the audio and sub-picture fields check one control each, picked by nIndex. Any other
    // field gives no message.
    const CPgc* pPgc = static_cast<const CPgc*>(reference.pNode);
    switch (reference.nField)
    {
    case 0:
    {
        // Counts are checked before the title assignment, and cells before programs, so a PGC over
        // both limits reports only its cells.
        if (pPgc->GetIfoCellCount() > kMaxIfoCells)
            return FormatString("Too many cells in the PGC (max %d)", int(kMaxIfoCells));
        if (pPgc->GetProgramCount() > kMaxPrograms)
            return FormatString("Too many programs in the PGC (max %d)", kMaxPrograms);
        // A PGC with a nonzero menu flag skips the title checks below.
        if (pPgc->m_nMenu != 0)
            break;
        // Title 0 means unassigned. A missing table or title list counts as zero titles, so any
        // nonzero title is then beyond the count. For example, title 2 in a set with one title
        // gives "PGC is assigned to title 2 while there are only 1 titles in VTS".
        const unsigned nTitle = pPgc->GetTitleNumber();
        if (nTitle == 0)
            return "PGC is not assigned to any title";
        const CPgcTable* pTable = pPgc->GetTable();
        const CVtsTitles* pTitles = pTable ? pTable->GetTitles() : nullptr;
        const unsigned nTitles = pTitles ? pTitles->GetTitleCount() : 0;
        if (nTitle > nTitles)
            return FormatString("PGC is assigned to title %d while there are only %d titles in VTS", int(nTitle),
                                int(nTitles));
        break;
    }
    case PGCFIELD_NEXT:
    case PGCFIELD_PREV:
    case PGCFIELD_GOUP:
    {
        CString strError;
        CDvdReference target;
        // When the target node stays null, the text GetLinkTarget filled in is returned as it is.
        // If that text is empty, no message results.
        pPgc->GetLinkTarget(reference.nField, target, strError);
        if (target.pNode == nullptr)
            return strError;
        // A menu PGC by its domain, as its link targets are found.
        const uint8_t nDomain = pPgc->GetDomainCode();
        // The domain code, not m_nMenu, decides the menu case. Only a Prev link of an entry PGC in
        // either menu domain is refused; Next and GoUp pass once they resolve.
        if (reference.nField == PGCFIELD_PREV && (nDomain == DVDDOMAIN_VMG_MENU || nDomain == DVDDOMAIN_VTS_MENU) &&
            pPgc->IsEntry())
            return "Entry PGC in menu domain can't have Prev PGC link";
        break;
    }
    case PGCFIELD_PLAYBACK_MODE:
        // Any nonzero playback mode type is reported when the PGC has zero programs.
        if (pPgc->GetPlaybackModeType() != 0 && pPgc->GetProgramCount() == 0)
            return "PGC containing no programs has non sequential playback mode";
        break;
    case PGCFIELD_AUDIO:
    {
        const uint32_t i = reference.nIndex;
        // The index is bounded before m_audio is read, so a reference past the controls returns
        // this text instead of indexing past the array.
        if (i >= PGC_AUDIO_CONTROLS)
            return FormatString("Track %d requested while there could be only %d audio tracks (0-%d).", int(i),
                                PGC_AUDIO_CONTROLS, PGC_AUDIO_CONTROLS - 1);
        const CAngleBlockList* pDomain = pPgc->GetDomain();
        // Without a domain the stream count is 0. Only enabled controls are held to the count. For
        // example, with one audio stream, an enabled control 6 gives "There are only 1 audio
        // tracks defined in this domain".
        const int nStreams = pDomain ? pDomain->GetStreams().GetAudioCount() : 0;
        if (pPgc->m_audio[i].bEnabled && int(i) >= nStreams)
            return FormatString("There are only %d audio tracks defined in this domain", nStreams);
        break;
    }
    case PGCFIELD_SUBPICTURE:
    {
        const uint32_t i = reference.nIndex;
        // This follows the audio case: bound the index first, then hold an enabled control to the
        // domain's sub-picture stream count, which is 0 when there is no domain.
        if (i >= PGC_SUBPICTURE_CONTROLS)
            return FormatString("Track %d requested while there could be only %d subpicture tracks (0-%d).", int(i),
                                PGC_SUBPICTURE_CONTROLS, PGC_SUBPICTURE_CONTROLS - 1);
        const CAngleBlockList* pDomain = pPgc->GetDomain();
        const int nStreams = pDomain ? pDomain->GetStreams().GetSubpictureCount() : 0;
        if (pPgc->m_subpictures[i].bEnabled && int(i) >= nStreams)
            return FormatString("There are only %d sub-picture tracks defined in this domain", nStreams);
        break;
    }
    default: break;
    }
    return CString();
}

CString PgcCellText(const CDvdReference& reference)
{
    const CPgcCell* pCell = static_cast<const CPgcCell*>(reference.pNode);
    const CPgc* pPgc = pCell->GetPgc();
    // A cell with no PGC counts as having zero commands. The test is >, so a command number equal
    // to the count passes, while 4 against 1 command is reported.
    const uint32_t nCommands = pPgc ? pPgc->m_cellCommands.GetCount() : 0;
    if (pCell->m_nCellCommand > nCommands)
        return FormatString("Reference to Cell Command %d while there are only %d Cell Commands(s).",
                            int(pCell->m_nCellCommand), int(nCommands));
    return CString();
}

CString PgcCommandsText(const CDvdReference& reference)
{
    const CPgcCommands* pTable = static_cast<const CPgcCommands*>(reference.pNode);
    // Only the groups from PGC_GROUP_PRE to PGC_GROUP_CELL with an index inside the table are
    // checked; anything else gives no message.
    if (reference.nField < PGC_GROUP_PRE || reference.nField > PGC_GROUP_CELL || reference.nIndex >= pTable->GetCount())
        return CString();
    CDvdReference target;
    const CString strError =
        CheckCommandTarget(pTable->GetCommand(reference.nIndex), reference, pTable->GetDomainCode(), target);
    if (!strError.IsEmpty())
        return strError;
    if (target == reference)
        return "Infinite loop. Command points to itself.";
    return CString();
}

CString ButtonText(const CDvdReference& reference)
{
    const CDvdButton* pButton = static_cast<const CDvdButton*>(reference.pNode);
    // nIndex packs the group number in its low byte and, for links, the direction in the bits
    // above it: 0x0203 is group 3, direction 2. Field 0 and groups past the button's count give no
    // message.
    const uint32_t nGroup = reference.nIndex & 0xFF;
    if (reference.nField == 0 || nGroup >= pButton->GetGroupCount())
        return CString();
    const CButtonGroupEntry& group = pButton->GetGroup(int(nGroup));
    switch (reference.nField)
    {
    case BTNREF_COMMAND:
    {
        CDvdReference target;
        // The group's command is judged in the button's own domain. The resolved target is not
        // looked at here, so no self-loop check applies to buttons.
        return CheckCommandTarget(group.command, reference, pButton->GetDomainCode(), target);
    }
    case BTNREF_COLOR_TABLE:
        // Color scheme numbers 0 to 3 pass; anything above 3 is reported.
        if (group.nColorTable > 3)
            return FormatString(
                "Reference to Color Scheme %d while there are only 3 Color Schemes (numbered 1 to 3) in menu.",
                int(group.nColorTable));
        break;
    case BTNREF_LINK:
    {
        const uint32_t nDirection = reference.nIndex >> 8;
        // The button's parent is read as its segment. With no parent the count is 0, so every
        // neighbour is out of range. A direction at or past BTNDIR_COUNT gives no message.
        const CButtonSegment* pSegment = static_cast<const CButtonSegment*>(pButton->GetParent());
        const int nCount = pSegment ? int(pSegment->GetButtonCount()) : 0;
        if (nDirection >= BTNDIR_COUNT)
            break;
        const int32_t nTarget = group.neighbours[nDirection];
        // Neighbours are stored 0-based but shown 1-based: neighbour 5 with 3 buttons reads
        // "Reference to Button 6 while there are only 3 Button(s)". A negative neighbour is also
        // reported.
        if (nTarget < 0 || nTarget >= nCount)
            return FormatString("Reference to Button %d while there are only %d Button(s) in this menu.",
                                int(nTarget + 1), nCount);
        break;
    }
    default: break;
    }
    return CString();
}

CString ButtonSegmentText(const CDvdReference& reference)
{
    const CButtonSegment* pSegment = static_cast<const CButtonSegment*>(reference.pNode);
    const int nCount = int(pSegment->GetButtonCount());
    if (reference.nField == BTNSEGREF_FORCED_SELECT)
    {
        // A negative forced button means none and passes. A button at or past the count is
        // reported, shown 1-based as with links.
        const int32_t nButton = pSegment->GetForcedSelect();
        if (nButton >= 0 && nButton >= nCount)
            return FormatString("Force select button is %d while there are only %d Button(s) in this menu.",
                                int(nButton + 1), nCount);
    }
    else if (reference.nField == BTNSEGREF_FORCED_ACTION)
    {
        const int32_t nButton = pSegment->GetForcedAction();
        if (nButton >= 0 && nButton >= nCount)
            return FormatString("Force action button is %d while there are only %d Button(s) in this menu.",
                                int(nButton + 1), nCount);
    }
    return CString();
}

CString VtsTitleText(const CDvdReference& reference)
{
    const CVtsTitle* pTitle = static_cast<const CVtsTitle*>(reference.pNode);
    // Field 0 holds the chapter count to the limit. Field 1 resolves the chapter at nIndex and
    // returns the resolver's text when no node comes back.
    if (reference.nField == 0 && pTitle->GetChapterCount() > kMaxChapters)
        return FormatString("Too many chapters in the title (max %d)", int(kMaxChapters));
    if (reference.nField == 1)
    {
        CString strError;
        if (pTitle->ResolveChapter(reference.nIndex, strError).pNode == nullptr)
            return strError;
    }
    return CString();
}

CString VmgTitlesText(const CDvdReference& reference)
{
    const CVmgTitles* pTitles = static_cast<const CVmgTitles*>(reference.pNode);
    if (reference.nField != 1)
        return CString();
    CString strError;
    // Only field 1 is checked. nIndex is narrowed to 16 bits for ResolveTitle, so any higher bits
    // are dropped.
    if (pTitles->ResolveTitle(uint16_t(reference.nIndex), strError).pNode == nullptr)
        return strError;
    return CString();
}

// A message for a text, none for an empty one.
CDvdValidationMessage* MakeMessage(const CDvdReference& reference, const CString& strText)
{
    // The new message belongs to the caller; Check hands it on to the message list.
    return strText.IsEmpty() ? nullptr : new CDvdValidationMessage(reference, strText);
}

} // namespace

CDvdValidationMessage::~CDvdValidationMessage() = default;

void CDvdValidationMessages::Add(CDvdValidationMessage* pMessage)
{
    // A null message, which Visit returns for a sound reference, is ignored.
    if (pMessage == nullptr)
        return;
    const CString strText = pMessage->GetText();
    // This is a linear scan. A message equal to a listed one in reference and in case-sensitive
    // text is deleted at once, so the caller must not use the pointer after Add. Messages that
    // differ only in node, field or index are kept.
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        const CDvdValidationMessage* pListed = GetAt(i);
        if (pListed != nullptr && pListed->GetReference() == pMessage->GetReference() && pListed->GetText() == strText)
        {
            delete pMessage;
            return;
        }
    }
    CDvdPtrArray::Add(pMessage);
}

CString CDvdValidationMessage::Format() const
{
    // This builds the path and field name, then the text, for example "VTS 1/PGCs/PGC 1:NextPgc >>
    // Invalid NextPGC destination".
    CString strText = GetReferenceFieldName(GetReference());
    strText += " >> ";
    strText += GetText();
    return strText;
}

CString CDvdValidationMessages::FormatReferenceChain(uint32_t nMaxCount) const
{
    CString strText;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        // The cap is tested before the separator, so " ... " follows the last line with no
        // newline. For example, 25 messages capped at 20 give 20 lines ending " >> m19 ... ". A
        // list no longer than the cap gets no marker.
        if (i == nMaxCount)
        {
            strText += " ... ";
            break;
        }
        if (i > 0)
            strText += "\n";
        strText += GetAt(i)->Format();
    }
    return strText;
}

std::vector<CString> CDvdStructureValidator::CheckDisc(CDvd& dvd)
{
    // A fresh validator and list are made per call, so nothing carries over between discs. The
    // lines are copied out as strings before the list goes out of scope.
    CDvdStructureValidator validator;
    CDvdValidationMessages messages;
    dvd.Validate(validator, messages);
    std::vector<CString> lines;
    for (uint32_t i = 0; i < messages.GetSize(); ++i)
        lines.push_back(messages.GetAt(i)->Format());
    return lines;
}

CString CheckCommandDomain(const BYTE* pCommand, uint8_t nDomain)
{
    bool bDecoded = false;
    // FromBytes decodes in the given domain and reports success through bDecoded; an undecodable
    // command stops here.
    const CNavCommand command = CNavCommand::FromBytes(nDomain, pCommand, &bDecoded);
    if (!bDecoded)
        return "Bad command";
    const CNavSystemSet& systemSet = command.GetSystemSet();
    // A command passes when it has either no system set or one allowed in the domain, and either
    // no instruction or one allowed there. A command with neither, such as a NOP, passes in every
    // domain.
    const bool bBadSystemSet = systemSet.GetKind() != NAV_SYSTEM_SET_NONE && !systemSet.IsAllowed(nDomain);
    const bool bNoInstruction = command.GetInstruction().GetCode() == NAV_NO_INSTRUCTION;
    if (bBadSystemSet || (!bNoInstruction && !command.GetInstruction().IsAllowed(nDomain)))
        return "Command is not allowed in this domain";
    return CString();
}

CDvdValidator::~CDvdValidator() = default;

bool CDvdValidator::Check(const CDvdReference& reference, CDvdValidationMessages& messages)
{
    // This returns true whenever Visit found something, even when Add then drops it as a
    // duplicate. The result therefore counts findings, not growth of the list.
    CDvdValidationMessage* pMessage = Visit(reference);
    if (pMessage == nullptr)
        return false;
    messages.Add(pMessage);
    return true;
}

CDvdValidationMessage* CDvdValidator::Visit(const CDvdReference& reference)
{
    // A null node gives no message; otherwise the node's kind picks the Check method, and kinds
    // not listed give none.
    if (reference.pNode == nullptr)
        return nullptr;
    switch (reference.pNode->GetKind())
    {
    case DVDNODE_DVD: return CheckDvd(reference);
    case DVDNODE_VMG: return CheckVmg(reference);
    case DVDNODE_VTS: return CheckVts(reference);
    case DVDNODE_LANGUAGE_UNITS: return CheckLanguageUnits(reference);
    case DVDNODE_LANGUAGE_UNIT: return CheckLanguageUnit(reference);
    case DVDNODE_PGC_TABLE: return CheckPgcTable(reference);
    case DVDNODE_PGC: return CheckPgc(reference);
    case DVDNODE_VTS_TITLES: return CheckVtsTitles(reference);
    case DVDNODE_VTS_TITLE: return CheckVtsTitle(reference);
    case DVDNODE_ANGLE_BLOCK: return CheckAngleBlock(reference);
    case DVDNODE_ANGLE_BLOCK_LIST: return CheckAngleBlockList(reference);
    case DVDNODE_VOB_CELL: return CheckVobCell(reference);
    case DVDNODE_BUTTON: return CheckButton(reference);
    case DVDNODE_BUTTON_SEGMENT: return CheckButtonSegment(reference);
    case DVDNODE_PGC_COMMANDS: return CheckPgcCommands(reference);
    case DVDNODE_PGC_BLOCK_LIST: return CheckPgcBlockList(reference);
    case DVDNODE_VMG_TITLES: return CheckVmgTitles(reference);
    case DVDNODE_PGC_CELL: return CheckPgcCell(reference);
    case DVDNODE_STREAM_SET: return CheckStreamSet(reference);
    default: return nullptr;
    }
}

// Every base check returns no message, so a validator reports only what its overrides look for.
CDvdValidationMessage* CDvdValidator::CheckDvd(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckVmg(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckVts(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckLanguageUnits(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckLanguageUnit(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckPgcTable(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckPgc(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckVtsTitles(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckVtsTitle(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckAngleBlock(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckAngleBlockList(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckVobCell(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckButton(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckButtonSegment(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckPgcCommands(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckPgcBlockList(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckVmgTitles(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckPgcCell(const CDvdReference&)
{
    return nullptr;
}

CDvdValidationMessage* CDvdValidator::CheckStreamSet(const CDvdReference&)
{
    return nullptr;
}

// ---- The editor's checks ---------------------------------------------------------------

CDvdValidationMessage* CDvdStructureValidator::CheckDvd(const CDvdReference& reference)
{
    // Each override below turns its helper's text into a message, or into none when the text is
    // empty.
    return MakeMessage(reference, DvdText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckPgc(const CDvdReference& reference)
{
    return MakeMessage(reference, PgcText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckPgcCell(const CDvdReference& reference)
{
    return MakeMessage(reference, PgcCellText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckPgcCommands(const CDvdReference& reference)
{
    return MakeMessage(reference, PgcCommandsText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckButton(const CDvdReference& reference)
{
    return MakeMessage(reference, ButtonText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckButtonSegment(const CDvdReference& reference)
{
    return MakeMessage(reference, ButtonSegmentText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckVtsTitle(const CDvdReference& reference)
{
    return MakeMessage(reference, VtsTitleText(reference));
}

CDvdValidationMessage* CDvdStructureValidator::CheckVtsTitles(const CDvdReference& reference)
{
    // The first title without exactly one entry PGC is named, not the table.
    const CVtsTitles* pTitles = static_cast<const CVtsTitles*>(reference.pNode);
    // The loop stops at the first title whose entry PGC lookup yields no node, reporting
    // GetEntryPgc's text. Later titles are not looked at in the same visit, and an empty table
    // gives no message.
    for (uint32_t i = 0; i < pTitles->GetTitleCount(); ++i)
    {
        CString strError;
        if (pTitles->GetEntryPgc(i, strError).pNode == nullptr)
            return MakeMessage(CDvdReference(pTitles->GetTitle(i), 0, 0), strError);
    }
    return nullptr;
}

CDvdValidationMessage* CDvdStructureValidator::CheckVmgTitles(const CDvdReference& reference)
{
    return MakeMessage(reference, VmgTitlesText(reference));
}

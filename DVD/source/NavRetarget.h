// Keeping the numbers in navigation commands right while the disc changes.
//
// Commands, PGC links and PGC categories name other parts of the disc by
// number: command lines, IFO cells, programs, PGCs, chapters, titles, title
// sets. When parts are inserted or deleted every number after them moves;
// a retarget operation (kind, start, delta, limit) says which numbers move
// and how. A negative delta means that the numbers start .. start - delta - 1
// were deleted; references to them become empty.
//
// Every operation on a raw command decodes it for any domain and, only when
// something changed, encodes it back into the same 8 bytes. A command that
// does not decode is never rewritten.
#pragma once

#include "DVD/source/DvdObject.h"
#include "DVD/source/NavCommand.h"

class CPgc;
class CPgcCommands;
class CPgcTable;

// No upper bound for a retarget operation.
const int RETARGET_NO_LIMIT = 65535;

// ---- Targets -----------------------------------------------------------------------

// What the command refers to: the start of a PGC (its pre-command table,
// group 1, line 0), a PGC that a link names (PGC, 0, 0), a cell entry
// (cell, 0, 0), a program (PGC, 1, index), a chapter (title, 1, index), a VTS
// title (title, 0, 0), a VMG title (title table, 1, index) or a command line
// (table, group, index). command is the reference of the command itself: its
// table and line for a PGC command, the button for a button command. Empty
// when the command has no target or on error, with the reason in strError.
// Whether the 8 bytes decode as a command that domain nDomain may run.
bool IsCommandAllowed(BYTE nDomain, const BYTE* pCommand);
CDvdReference ResolveCommandTarget(const BYTE* pCommand, const CDvdReference& command, CString& strError);

// ---- Raw commands ----------------------------------------------------------------

// The references of kind nKind (RETARGET_...) in [nStart, nLimit] move by
// nDelta; for RETARGET_TITLE_CHAPTER nLimit names the title whose chapters
// move. Answers whether the command changed.
bool RetargetCommand(BYTE* pCommand, int nKind, int nStart, int nDelta, int nLimit);
// Whether the command holds a number of kind nKind that a retarget of
// [nFirst, nLast] would move: what a block asks of its button commands
// before it decides that PGCs cannot share it.
bool CommandRefersTo(const BYTE* pCommand, int nKind, int nFirst, int nLast);
bool AdjustCommandForMerge(BYTE* pCommand, const CCommandOperation& operation, uint32_t a, uint32_t b);
// Whether the merge adjustment can be made on this command at all.
bool CanAdjustCommandForMerge(const BYTE* pCommand, const CCommandOperation& operation, uint32_t a, uint32_t b);
bool RemoveParentalLevelChange(BYTE* pCommand);

// The two lines a table that reads the current title number gets in front
// when discs are merged: r[b] = current title, then r[b] -= a.
void MakeTitleRegisterCommands(const CCommandOperation& operation, BYTE* pLoad, BYTE* pSubtract);

// ---- PGC links and categories --------------------------------------------------------

// A NextPGC, PrevPGC or GoUpPGC link: 0 and PGC_LINK_DELETED stay, as does a
// link outside [nStart, nLimit]; a link into a deleted range becomes
// PGC_LINK_DELETED. Answers whether it changed.
bool RetargetPgcLink(WORD& wLink, int nStart, int nDelta, int nLimit);
// The title number (low 7 bits) of a title PGC's category; the entry bit
// stays. A title that was deleted becomes 0.
bool RetargetTitleCategory(BYTE& nCategory, int nStart, int nDelta);

// ---- Command tables and PGCs -------------------------------------------------------

// Every command of the table; true when any changed. (The operations on
// one command of a table, on a PGC and on a PGC table are members of
// CPgcCommands, CPgc and CPgcTable: Retarget, RetargetReferences,
// AdjustForMerge, CanAdjustForMerge, RetargetCommands and
// RemoveParentalLevelChanges.)
bool RetargetTableCommands(CPgcCommands& table, int nKind, int nStart, int nDelta, int nLimit);

// Before an export: playback skips the hidden cell entries (a blank first
// ILVU and no cell command). The visible entry before a run of hidden ones,
// and the hidden ones but the last, get a cell command that links to the
// next visible entry; trailing hidden entries link to the PGC's tail. A PGC
// with nothing visible runs its post-commands from its pre-commands instead.
void BypassHiddenCells(CPgc& pgc);

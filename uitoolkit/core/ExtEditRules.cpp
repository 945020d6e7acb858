/*
 * Answers the edit context menu's window-free questions: which ids are in the fixed row table,
 * whether a command is enabled for a snapshot of the control, and what caption a string resource
 * yields. Every function is static and reads only its arguments and the table.
 */
#include "uitoolkit/core/ExtEditRules.h"

const CExtEditRules::MenuRow CExtEditRules::g_menuRows[kMenuRowCount] = {
    {CmdUndo, "&Undo"},   {0, nullptr},         {CmdCut, "Cu&t"}, {CmdCopy, "&Copy"},
    {CmdPaste, "&Paste"}, {CmdClear, "Cl&ear"}, {0, nullptr},     {CmdSelectAll, "Select &All"},
};

bool CExtEditRules::IsEditCommand(UINT nCmdID)
{
    // Separator rows carry id 0, so the id test skips them and 0 never counts as an edit command.
    for (const MenuRow& row : g_menuRows)
        if (row.nCmdID != 0 && row.nCmdID == nCmdID)
            return true;
    return false;
}

bool CExtEditRules::IsCommandEnabled(UINT nCmdID, const EditState& state)
{
    const bool bSelection = state.nSelStart != state.nSelEnd;
    switch (nCmdID)
    {
    case CmdUndo: return state.bCanUndo && !state.bReadOnly;
    case CmdCut:
    case CmdClear: return bSelection && !state.bReadOnly;
    case CmdCopy: return bSelection;
    case CmdPaste: return state.bClipboardText && !state.bReadOnly;
    case CmdSelectAll:
    {
        // With 5 characters, 0..5 selects everything and disables the command, while 1..3 enables
        // it; the >= also treats an end beyond the length as all.
        const bool bAllSelected = state.nSelStart == 0 && state.nSelEnd >= state.nTextLength;
        return state.nTextLength > 0 && !bAllSelected;
    }
    default: return false;
    }
}

CString CExtEditRules::MenuCaption(const CString& sResource, LPCTSTR sFallback)
{
    CString sCaption = sResource;
    sCaption.Replace('\t', ' ');
    sCaption.Remove('\r');
    // a newline that only ends the text leaves the status prompt whole
    sCaption.TrimLeft();
    sCaption.TrimRight();
    // Only the first newline splits: "A\nB" gives "B". A leading newline was already trimmed, so
    // "\nCopy" ends up as the whole text "Copy".
    const int nNewLine = sCaption.Find('\n');
    if (nNewLine >= 0)
    {
        sCaption = sCaption.Mid(nNewLine + 1);
        sCaption.TrimLeft();
        sCaption.TrimRight();
    }
    if (sCaption.IsEmpty())
        sCaption = sFallback;
    return sCaption;
}

// The execute strings a shell sends a document program over DDE to open its
// files: one or more commands [open("path")], each opcode followed by its
// parameter list in parentheses, a quote inside a quoted parameter doubled.
// Kept apart from the DDE messages so that the reading is tested without
// windows.
#pragma once

#include "framework/core/CArray.h"
#include "framework/core/CString.h"

// The paths of the open commands in the string, in order; false (and no
// paths) when the string is empty or holds anything but open commands with
// one parameter each.
bool ParseShellOpenCommands(LPCSTR lpszCommands, CStringArray& paths);

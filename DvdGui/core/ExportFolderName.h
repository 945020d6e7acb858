// The folder an "Export All" gives each project under the parent the user
// chose: the project's title made fit for a file name, numbered when the
// name is taken.
#pragma once

#include "framework/core/CString.h"

#include <functional>

// The title with every character a file name cannot hold (control
// characters and < > : " / \ | ? *) replaced by '_' and the dots and spaces
// a folder name cannot end in dropped; a name the system reserves for a
// device (CON, NUL, COM1, ...) gets a '_' appended; an empty result is
// "project". While isTaken answers true for it, " (2)", " (3)", ... is
// appended instead.
CString MakeExportFolderName(const CString& title, const std::function<bool(const CString&)>& isTaken);

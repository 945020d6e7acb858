#include "DvdGui/core/ExportFolderName.h"

#include <cstring>

namespace
{

bool IsReservedDeviceName(const CString& name)
{
    // A device name is reserved with any extension too ("nul.txt").
    CString stem = name;
    const int nDot = stem.Find('.');
    if (nDot >= 0)
        stem = stem.Left(nDot);
    stem.TrimRight(' ');
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (stem.CompareNoCase(device) == 0)
            return true;
    if (stem.GetLength() == 4 && (stem.Left(3).CompareNoCase("COM") == 0 || stem.Left(3).CompareNoCase("LPT") == 0))
        return stem[3] >= '1' && stem[3] <= '9';
    return false;
}

} // namespace

CString MakeExportFolderName(const CString& title, const std::function<bool(const CString&)>& isTaken)
{
    CString base;
    for (int i = 0; i < title.GetLength(); ++i)
    {
        const char c = title[i];
        const bool bBad = static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr;
        base += bBad ? '_' : c;
    }
    base.TrimRight(". ");
    base.TrimLeft(' ');
    if (base.IsEmpty())
        base = "project";
    if (IsReservedDeviceName(base))
        base += '_';
    CString name = base;
    for (int n = 2; isTaken && isTaken(name); ++n)
        name.Format("%s (%d)", static_cast<const char*>(base), n);
    return name;
}

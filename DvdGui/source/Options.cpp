/*
 * Reads each option from the application's profile section on every call, using the default that
 * the getter passes. Flags default to on, the three durations are raised to at least 1, and
 * folders default to empty text. LoadOptionFont starts from the stock GUI font and lets the stored
 * "FNT" text override it. ApplyOptions copies the current profile values into the process-wide
 * globals that the rest of the program reads, so a profile write reaches those readers only after
 * ApplyOptions runs.
 */
#include "DvdGui/source/Options.h"

#include "DVD/source/button.h"
#include "DvdGui/source/DvdDoc.h"

#include <algorithm>

std::atomic<bool> g_bSkipBlankFrames{true};
// Starts at 4 to match g_bSkipBlankFrames starting true, the same pairing that ApplyOptions keeps.
int g_nSkipBlankDecoderFlag = 4;
bool g_bShowSizes = true;
int g_nTargetSize = TARGET_SIZE_DVD5;
int g_nButtonLinkPointers = 3;
bool g_bShowPreviewInfo = true;

namespace
{
int ReadInt(LPCTSTR lpszKey, int nDefault)
{
    return static_cast<int>(AfxGetApp()->GetProfileInt(OPTIONS_SECTION, lpszKey, nDefault));
}
bool ReadFlag(LPCTSTR lpszKey)
{
    return ReadInt(lpszKey, 1) != 0;
}
int ReadAtLeastOne(LPCTSTR lpszKey, int nDefault)
{
    const int n = ReadInt(lpszKey, nDefault);
    // Zero or negative stored values become 1, so a stored "DUR" of 0 reads back as 1.
    return n <= 0 ? 1 : n;
}
CString ReadText(LPCTSTR lpszKey)
{
    return AfxGetApp()->GetProfileString(OPTIONS_SECTION, lpszKey, "");
}
} // namespace

int GetOptionRevisionLimit()
{
    return ReadInt("REV", 10);
}
int GetOptionTargetSize()
{
    return ReadInt("SZ", TARGET_SIZE_DVD5);
}
bool GetOptionSkipBlankFrames()
{
    return ReadFlag("SB");
}
void SetOptionSkipBlankFrames(bool bSkip)
{
    AfxGetApp()->WriteProfileInt(OPTIONS_SECTION, "SB", bSkip ? 1 : 0);
}
int GetOptionButtonLinkPointers()
{
    return ReadInt("BLDP", 3);
}
bool GetOptionShowSizes()
{
    return ReadFlag("OPSS");
}
bool GetOptionShowPreviewInfo()
{
    return ReadFlag("OPSPI");
}
int GetOptionBovDuration()
{
    return ReadAtLeastOne("INC", 6);
}
bool GetOptionAutoBypass()
{
    return ReadFlag("ABP");
}
bool GetOptionCutMotionMenus()
{
    return ReadFlag("CUT");
}
int GetOptionSceneCutDuration()
{
    return ReadAtLeastOne("DUR", 5);
}
int GetOptionMenuCutDuration()
{
    return ReadAtLeastOne("MDUR", 5);
}
CString GetOptionImportFolder()
{
    return ReadText("IMP");
}
CString GetOptionExportFolder()
{
    return ReadText("EXP");
}
CString GetOptionTestExportFolder()
{
    return ReadText("EXPTST");
}
CString GetOptionModifiedExportFolder()
{
    return ReadText("EXPMOD");
}

CFontInfo& GetOptionFont()
{
    // This is a function-local static built on first use, so the options page's Save and every
    // reader share the one object.
    static CFontInfo s_font;
    return s_font;
}

void LoadOptionFont()
{
    CFontInfo& font = GetOptionFont();
    // This also serves as the default text for "FNT" below, so a missing value turns back into the
    // same stock font.
    font.CopyFrom(*CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    // a text that holds no font keeps the stock font
    font.FromString(AfxGetApp()->GetProfileString(OPTIONS_SECTION, "FNT", font.ToString()));
}

void ApplyOptions()
{
    g_bSkipBlankFrames = GetOptionSkipBlankFrames();
    // The decoder flag follows "SB": it is 4 while blank frames are skipped and 0 otherwise.
    g_nSkipBlankDecoderFlag = g_bSkipBlankFrames ? 4 : 0;
    g_bShowSizes = GetOptionShowSizes();
    g_nTargetSize = GetOptionTargetSize();
    g_nButtonLinkPointers = GetOptionButtonLinkPointers();
    g_bShowPreviewInfo = GetOptionShowPreviewInfo();
    // Clamping to 0xFFFF keeps the narrowing cast from wrapping; BOV_DURATION_NO_SEARCH (1000)
    // passes through unchanged.
    g_nBovShortestDuration = static_cast<uint16_t>(std::min(GetOptionBovDuration(), 0xFFFF));
    g_nRevisionLimit = GetOptionRevisionLimit();
}

/*
 * Turns the platform's last-error text into a CPlainString, and shows that text after a caller's
 * prefix in an OK-only message box titled Error with the information icon.
 */
#include "Shared/source/SystemError.h"

#include <string>

#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/UiServices.h"

CPlainString GetLastErrorText()
{
    std::string text = kx::LastErrorText();
    CPlainString result;
    result.Assign(text.c_str(), static_cast<int>(text.size()));
    return result;
}

void ShowLastError(const char* prefix)
{
    CPlainString text(prefix);
    text.Append(GetLastErrorText());
    kx::GetUiServices().ShowMessage(kx::MessageOwner::None, text, "Error", kx::MessageButtons::Ok,
                                    kx::MessageIcon::Information);
}

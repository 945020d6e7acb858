/*
 * Routes the engine's prompts through one process-wide atomic pointer to UiServices. GetUiServices
 * answers the installed services or, while none is installed, a headless instance created on first
 * use. SetUiServices swaps the pointer and hands back the previous services so a caller can
 * restore them.
 */
#include "Shared/platform/UiServices.h"

#include <atomic>
#include <cstdio>

namespace kx
{

namespace
{

const char* Text(const char* s)
{
    // Null becomes an empty string so the printf calls never receive a null for %s.
    return s != nullptr ? s : "";
}

HeadlessUiServices& Headless()
{
    static HeadlessUiServices services;
    return services;
}

std::atomic<UiServices*>& Installed()
{
    static std::atomic<UiServices*> services{nullptr};
    return services;
}

} // namespace

MessageResult HeadlessUiServices::ShowMessage(MessageOwner, const char* text, const char* caption,
                                              MessageButtons buttons, MessageIcon)
{
    std::fprintf(stderr, "[%s] %s\n", Text(caption), Text(text));
    // The headless answer declines: Cancel where offered, No for yes/no boxes, and Ok only when Ok
    // is the sole button.
    switch (buttons)
    {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::OkCancel: return MessageResult::Cancel;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageResult::No;
    }
    return MessageResult::No;
}

bool HeadlessUiServices::PromptOpenFile(void*, const char* title, const char*, const char*, const std::string&,
                                        std::string&)
{
    std::fprintf(stderr, "[%s] no file chosen\n", Text(title));
    return false;
}

bool HeadlessUiServices::PromptFolder(void*, const char* title, const std::string&, std::string&)
{
    std::fprintf(stderr, "[%s] no folder chosen\n", Text(title));
    return false;
}

UiServices& GetUiServices()
{
    UiServices* services = Installed().load();
    return services != nullptr ? *services : Headless();
}

UiServices* SetUiServices(UiServices* services)
{
    UiServices* before = Installed().exchange(services);
    // With nothing installed before, the headless instance is returned rather than null, so
    // passing the result back still leaves valid services.
    return before != nullptr ? before : &Headless();
}

} // namespace kx

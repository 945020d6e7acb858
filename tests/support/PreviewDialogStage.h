#pragma once
// What the preview popup tests share: the application object with a clean
// settings key, the preview player running with the reference IDCT, the
// base theme, an owner window for the popup, and the disc the test reads.

#include "DVD/source/DVD.h"
#include "DVD/source/VobData.h"
#include "VDS/source/Idct.h"
#include "VDS/source/PreviewPlayer.h"
#include "tests/gui/GuiHarness.h"
#include "tests/support/DialogSteps.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace kxtest
{

class PreviewDialogStage : public ::testing::Test
{
protected:
    static constexpr const char* kSettingsPath = "Software\\Brannwick\\Kestrelux\\Settings";

    explicit PreviewDialogStage(const char* pszOwnerCaption) : m_pszOwnerCaption(pszOwnerCaption) {}

    void SetUp() override
    {
        m_app.SetRegistryKey("Brannwick");
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsPath);
        InitRefIdct();
        g_pfnIdct = RefIdct;
        CPreviewPlayer::StartGlobal();
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
        HWND hHost = kxgui::CreateTestWindow(320, 200, m_pszOwnerCaption);
        ASSERT_NE(hHost, nullptr);
        m_host.Attach(hHost);
    }
    void TearDown() override
    {
        CancelWhenShown();
        ::DestroyWindow(m_host.Detach());
        kxgui::PumpUntilIdle();
        CPreviewPlayer::StopGlobal();
        m_dvd.reset();
        PurgeUnusedVobData();
        AfxDeleteTempMaps();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsPath);
    }

    const char* m_pszOwnerCaption;
    CWinApp m_app{"Kestrelux"};
    CWnd m_host;
    std::unique_ptr<CDvd> m_dvd;
};

} // namespace kxtest

/*
 * Tests of CCustomWnd that place subclasses of it inside a CDrawParent, which sits on a harness
 * host window. CProbeWnd appends each hook call to log. It paints its background from OnLayout and
 * a kMark-sized square from Draw, and it exposes its buffers and font so the tests can read them.
 * The background brush is chosen through the CWN_DRAW notification: the window's own OnDrawNotify
 * sees it first and the parent's handler sees it last, so the brush selected last fills the
 * buffer. Each subclass passes a static CString to the base constructor, and that string holds its
 * registered class name.
 */
#include "controls/custom/CustomWnd.h"
#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Both the parent's ON_NOTIFY entry and every probe use this control id, so only probes created
// with it get the parent's brush.
const UINT kProbeId = 401;
const COLORREF kParentColor = RGB(30, 140, 60);
const COLORREF kSelfColor = RGB(170, 40, 200);
const COLORREF kMarkColor = RGB(0, 0, 255);
// Side of the square Draw paints in the bottom-right corner, so each paint adds 10 × 10 = 100
// pixels of kMarkColor.
const int kMark = 10;

// Selects its brush (when it has one) for the probe's background.
class CDrawParent : public CWnd
{
public:
    // Empty unless a test creates it, so GetSafeHandle decides whether OnDraw selects anything.
    CBrush brush;

protected:
    afx_msg void OnDraw(NMHDR* pNMHDR, LRESULT* pResult)
    {
        NMCUSTOMWNDDRAW* pDraw = reinterpret_cast<NMCUSTOMWNDDRAW*>(pNMHDR);
        // Only the background stage is answered, and only with a live brush, so in the other cases
        // the brush already in the DC stays.
        if (pDraw->dwStage == CWN_STAGE_BACKGROUND && brush.GetSafeHandle())
            pDraw->pDC->SelectObject(&brush);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDrawParent, CWnd)
ON_NOTIFY(CWN_DRAW, kProbeId, OnDraw)
END_MESSAGE_MAP()

// Paints its background on every layout and a mark in its bottom-right
// corner on every paint; tells the tests what its buffers hold.
class CProbeWnd : public CCustomWnd
{
public:
    // Shared by every CProbeWnd: the first construction fills it and later instances reuse it, so
    // a test that clears it has to restore it.
    static CString s_strClassName;
    CProbeWnd() : CCustomWnd(s_strClassName) {}

    CBrush selfBrush;
    // Hook calls in order, such as "created", "layout", "self <stage>", "enabled" or "disabled",
    // which the tests compare as whole sequences.
    std::vector<std::string> log;

    COLORREF BackPixel(int x, int y)
    {
        // The FALSE argument gives the buffer the tests compare with the background colours, so
        // this reads the background and not a finished paint.
        CBufferedDC dc(this, FALSE);
        return dc.GetPixel(x, y);
    }
    // Size of the front buffer (true) or back buffer (false); a bitmap with no handle leaves bm
    // zeroed and yields 0 × 0.
    CSize BufferSize(bool bFront)
    {
        BITMAP bm = {};
        (bFront ? m_bmFront : m_bmBack).GetBitmap(&bm);
        return CSize(bm.bmWidth, bm.bmHeight);
    }
    CFont* OwnFont() { return &m_font; }
    // Counts Draw calls so a test can show that a paint reached Draw even when the window has no
    // area.
    int draws = 0;

protected:
    void OnCreated() override { log.push_back("created"); }
    void OnLayout() override
    {
        log.push_back("layout");
        // Painting from the layout hook means each layout raises the background notification,
        // which is why the log alternates "layout" and "self" entries.
        PaintBackground();
    }
    void OnEnableChanged(BOOL bEnabled) override { log.push_back(bEnabled ? "enabled" : "disabled"); }
    void OnDrawNotify(DWORD dwStage, CDC* pDC) override
    {
        log.push_back("self " + std::to_string(dwStage));
        // Selecting this brush before the parent sees the notification lets a test show which of
        // the two choices wins.
        if (selfBrush.GetSafeHandle())
            pDC->SelectObject(&selfBrush);
    }
    void Draw(CDC* pDC) override
    {
        ++draws;
        CRect rc;
        GetClientRect(&rc);
        // Painted relative to the current client rectangle, so after a resize the square has to
        // move to the new corner; for 170 × 110 it covers (160,100)–(170,110).
        pDC->FillSolidRect(rc.right - kMark, rc.bottom - kMark, kMark, kMark, kMarkColor);
    }
};
CString CProbeWnd::s_strClassName;

class CustomWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hHost = kxgui::CreateTestWindow(320, 240, "Custom windows");
        ASSERT_NE(m_hHost, nullptr);
        // WS_CLIPCHILDREN keeps the parent's own painting out of the probe's area, so screenshots
        // show only the probe.
        ASSERT_TRUE(m_parent.Create(nullptr, "parent", WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 320, 240),
                                    CWnd::FromHandle(m_hHost), 1));
    }
    void TearDown() override
    {
        // Children and the parent go before the host; the pump then handles pending destruction
        // messages.
        m_parent.DestroyWindow();
        ::DestroyWindow(m_hHost);
        kxgui::PumpUntilIdle();
        // CWnd::FromHandle makes temporary wrappers, and this releases them between tests.
        AfxDeleteTempMaps();
    }
    HWND m_hHost = nullptr;
    CDrawParent m_parent;
};

// Two subclasses with the same class parameters, used by one test only, so
// their names are still empty when it starts.
class CFirstKind : public CCustomWnd
{
public:
    static CString s_strClassName;
    CFirstKind() : CCustomWnd(s_strClassName) {}
};
CString CFirstKind::s_strClassName;

class CSecondKind : public CCustomWnd
{
public:
    static CString s_strClassName;
    CSecondKind() : CCustomWnd(s_strClassName) {}
};
CString CSecondKind::s_strClassName;

// Reads the window's class from the system, independent of what the C++ object stores.
std::string ClassOf(CWnd& wnd)
{
    char szClass[128] = {};
    ::GetClassNameA(wnd.m_hWnd, szClass, sizeof(szClass));
    return szClass;
}

TEST_F(CustomWndTest, EachSubclassRegistersAClassOfItsOwnOnce)
{
    // Nothing may have constructed a CFirstKind yet, or the registration step would go unobserved.
    ASSERT_TRUE(CFirstKind::s_strClassName.IsEmpty());
    CFirstKind first;
    const CString name = CFirstKind::s_strClassName;
    ASSERT_FALSE(name.IsEmpty());
    // a second instance keeps the first one's registration
    CFirstKind again;
    EXPECT_EQ(CFirstKind::s_strClassName, name);
    ASSERT_TRUE(first.Create("first", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &m_parent, 1));
    ASSERT_TRUE(again.Create("again", WS_CHILD | WS_VISIBLE, CRect(0, 40, 40, 80), &m_parent, 2));
    EXPECT_EQ(ClassOf(first), std::string(name));
    EXPECT_EQ(ClassOf(again), std::string(name));
    // The registered class asks for double clicks and full redraws on either resize, sets the
    // arrow cursor and has no background brush, because the window paints all of its own area.
    EXPECT_EQ(static_cast<DWORD>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), ::GetClassLongA(first.m_hWnd, GCL_STYLE));
    EXPECT_EQ(::LoadCursor(nullptr, IDC_ARROW),
              reinterpret_cast<HCURSOR>(::GetClassLongPtrA(first.m_hWnd, GCLP_HCURSOR)));
    EXPECT_EQ(0, ::GetClassLongPtrA(first.m_hWnd, GCLP_HBRBACKGROUND));

    // the other subclass's windows belong to another class
    CSecondKind second;
    ASSERT_FALSE(CSecondKind::s_strClassName.IsEmpty());
    ASSERT_TRUE(second.Create("second", WS_CHILD | WS_VISIBLE, CRect(40, 0, 80, 40), &m_parent, 3));
    EXPECT_EQ(ClassOf(second), std::string(CSecondKind::s_strClassName));
    // Identical class parameters still give distinct names, so registration is keyed by subclass
    // and not by parameters.
    EXPECT_NE(ClassOf(second), ClassOf(first));
    second.DestroyWindow();
    again.DestroyWindow();
    first.DestroyWindow();
}

TEST_F(CustomWndTest, CreationClipsChildrenAndRunsTheHooksInOrder)
{
    CProbeWnd probe;
    ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 70), &m_parent, kProbeId));
    // The style was not requested by the caller, so Create adds it itself.
    EXPECT_TRUE(probe.GetStyle() & WS_CLIPCHILDREN);
    ASSERT_GE(probe.log.size(), 2u);
    EXPECT_EQ(probe.log[0], "created");
    EXPECT_EQ(probe.log[1], "layout");
    // "created" must come before the first layout and must appear only once, even though creation
    // lays out more than once.
    EXPECT_EQ(std::count(probe.log.begin(), probe.log.end(), "created"), 1);

    probe.log.clear();
    probe.EnableWindow(FALSE);
    probe.EnableWindow(TRUE);
    // Each EnableWindow call reaches OnEnableChanged with the new state, in call order.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"disabled", "enabled"}));
    probe.DestroyWindow();
}

struct BackgroundCase
{
    const char* name;
    bool parentBrush;
    bool selfBrush;
    COLORREF expected;
};

// Each case builds a fresh probe, so a brush from one case cannot carry into the next; the
// parent's brush is deleted at the start of every round.
TEST_F(CustomWndTest, TheBackgroundIsInTheBrushChosenForTheDrawingNotification)
{
    const BackgroundCase cases[] = {
        {"nobody chooses", false, false, RGB(255, 255, 255)},
        {"the parent chooses", true, false, kParentColor},
        {"the window chooses", false, true, kSelfColor},
        // the window sees it first, its parent last
        {"both choose", true, true, kParentColor},
    };
    for (const BackgroundCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_parent.brush.DeleteObject();
        if (c.parentBrush)
            m_parent.brush.CreateSolidBrush(kParentColor);
        CProbeWnd probe;
        if (c.selfBrush)
            probe.selfBrush.CreateSolidBrush(kSelfColor);
        ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 70), &m_parent, kProbeId));
        EXPECT_EQ(probe.BackPixel(0, 0), c.expected);
        // (99,59) is the last pixel of the 100 × 60 client area and lies under Draw's square, so
        // expecting the background there shows that this buffer holds no mark.
        EXPECT_EQ(probe.BackPixel(99, 59), c.expected);
        probe.DestroyWindow();
    }
}

TEST_F(CustomWndTest, AnEmptyWindowStillAsksForItsBackground)
{
    CProbeWnd probe;
    // A zero-size rectangle: the window exists, but its back buffer is 0 × 0.
    ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10, 10), &m_parent, kProbeId));
    EXPECT_EQ(probe.BufferSize(false), CSize(0, 0));
    // the notice reaches the window itself only by way of its parent
    // (creation, its first size and Create each lay out)
    ASSERT_GE(probe.log.size(), 3u);
    EXPECT_EQ(probe.log[0], "created");
    for (size_t i = 1; i < probe.log.size(); ++i)
        EXPECT_EQ(probe.log[i], i % 2 ? "layout" : "self 1") << "entry " << i;
    // An odd count means the log ends on a notification and not on an unanswered layout.
    EXPECT_EQ(probe.log.size() % 2, 1u);
    probe.DestroyWindow();
}

TEST_F(CustomWndTest, AnEmptyWindowStillDrawsWhenPainted)
{
    CProbeWnd probe;
    ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10, 10), &m_parent, kProbeId));
    ASSERT_EQ(probe.BufferSize(true), CSize(0, 0));
    const int before = probe.draws;
    // Sent directly, so the paint is handled now rather than when the message queue is pumped.
    probe.SendMessage(WM_PAINT);
    EXPECT_EQ(probe.draws, before + 1);
    probe.DestroyWindow();
}

TEST_F(CustomWndTest, WithoutAClassNameCreationFailsInTheFramework)
{
    CProbeWnd probe;
    const CString registered = CProbeWnd::s_strClassName;
    ASSERT_FALSE(registered.IsEmpty());
    // as a failed registration leaves it
    CProbeWnd::s_strClassName.Empty();
    EXPECT_FALSE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &m_parent, kProbeId));
    EXPECT_EQ(probe.GetSafeHwnd(), nullptr);
    // Failure happens before any hook, so not even "created" is logged.
    EXPECT_TRUE(probe.log.empty());
    // Restored because every later CProbeWnd in this process reads the same static.
    CProbeWnd::s_strClassName = registered;
}

TEST_F(CustomWndTest, WithoutParentTheBackgroundIsWhite)
{
    CProbeWnd probe;
    probe.selfBrush.CreateSolidBrush(kSelfColor);
    // With no parent, there is no one to send CWN_DRAW to.
    ASSERT_TRUE(probe.CreateEx(WS_EX_TOOLWINDOW, "alone", WS_POPUP, CRect(0, 0, 50, 30), nullptr, 0));
    // no parent: no notification at all, not even to the window itself
    EXPECT_EQ(std::count(probe.log.begin(), probe.log.end(), "self 1"), 0);
    // Although selfBrush exists, it is never selected, because the window's own hook is also
    // reached only through its parent.
    EXPECT_EQ(probe.BackPixel(5, 5), RGB(255, 255, 255));
    probe.DestroyWindow();
}

// The font the font tests give their windows.
LOGFONTA Arial17()
{
    LOGFONTA lf = {};
    lf.lfHeight = -17;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

TEST_F(CustomWndTest, GetFontIsTheWindowsOwnCopy)
{
    CProbeWnd probe;
    ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 70), &m_parent, kProbeId));
    // GetFont returns the window's own member rather than the font last passed in.
    EXPECT_EQ(probe.GetFont(), probe.OwnFont());
    EXPECT_EQ(probe.GetFont()->GetSafeHandle(), nullptr);

    const LOGFONTA lf = Arial17();
    {
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        probe.SetFont(&font, FALSE);
        // SetFont makes a new GDI font from the description instead of keeping the caller's
        // handle.
        EXPECT_NE(probe.GetFont()->GetSafeHandle(), font.GetSafeHandle());
    }
    // the caller's font is gone, the copy lives on
    LOGFONTA copy = {};
    ASSERT_NE(probe.GetFont()->GetSafeHandle(), nullptr);
    ASSERT_TRUE(probe.GetFont()->GetLogFont(&copy));
    EXPECT_EQ(copy.lfHeight, -17);
    EXPECT_STREQ(copy.lfFaceName, "Arial");
    probe.DestroyWindow();
}

// Giving the window its own font back, or a font object that wraps it,
// keeps the font: the window is not left without one.
TEST_F(CustomWndTest, TheWindowsOwnFontGivenBackStays)
{
    CProbeWnd probe;
    ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 70), &m_parent, kProbeId));
    const LOGFONTA lf = Arial17();
    {
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        probe.SetFont(&font, FALSE);
    }
    const HGDIOBJ hOwn = probe.GetFont()->GetSafeHandle();
    ASSERT_NE(hOwn, nullptr);
    const auto expectArial17 = [&](const char* pszHow)
    {
        LOGFONTA copy = {};
        ASSERT_NE(probe.GetFont()->GetSafeHandle(), nullptr) << pszHow;
        ASSERT_TRUE(probe.GetFont()->GetLogFont(&copy)) << pszHow;
        EXPECT_EQ(copy.lfHeight, -17) << pszHow;
        EXPECT_STREQ(copy.lfFaceName, "Arial") << pszHow;
    };

    // The argument is the very object that is about to be replaced; the font must survive being
    // copied from itself.
    probe.SetFont(probe.GetFont(), FALSE);
    expectArial17("its own font object");
    {
        CFont wrapper;
        wrapper.Attach(hOwn);
        probe.SetFont(&wrapper, FALSE);
        // Detaching before the wrapper goes out of scope stops its destructor from deleting the
        // handle the window still owns.
        wrapper.Detach();
    }
    expectArial17("an object that wraps its font");
    probe.DestroyWindow();
}

TEST_F(CustomWndTest, AfterAResizeBothBuffersHaveTheNewSizeAndNothingIsLeftOver)
{
    // The parent's brush makes the background a known colour, so a leftover square can be told
    // apart from it.
    m_parent.brush.CreateSolidBrush(kParentColor);
    CProbeWnd probe;
    ASSERT_TRUE(probe.Create("probe", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 70), &m_parent, kProbeId));
    probe.UpdateWindow();
    // Processes the pending paint so both buffers exist before their sizes are read.
    kxgui::PumpUntilIdle();
    EXPECT_EQ(probe.BufferSize(false), CSize(100, 60));
    EXPECT_EQ(probe.BufferSize(true), CSize(100, 60));

    // Arguments are x, y, width and height, so the client area grows from 100 × 60 to 170 × 110.
    probe.MoveWindow(10, 10, 170, 110);
    kxgui::PumpUntilIdle();
    EXPECT_EQ(probe.BufferSize(false), CSize(170, 110));
    EXPECT_EQ(probe.BufferSize(true), CSize(170, 110));

    kxgui::PixelBuffer shot = kxgui::CaptureScreen(probe.m_hWnd);
    ASSERT_EQ(shot.width, 170);
    ASSERT_EQ(shot.height, 110);
    // one mark, in the new corner; the old corner shows the background
    EXPECT_EQ(shot.CountColor(kMarkColor, RECT{0, 0, 170, 110}), kMark * kMark);
    EXPECT_EQ(shot.CountColor(kMarkColor, RECT{160, 100, 170, 110}), kMark * kMark);
    // 170 × 110 = 18700 pixels minus the 100 of the square leaves 18600 of background, so the old
    // corner at (90,50) was repainted.
    EXPECT_EQ(shot.CountColor(kParentColor, RECT{0, 0, 170, 110}), 170 * 110 - kMark * kMark);
    probe.DestroyWindow();
}

} // namespace

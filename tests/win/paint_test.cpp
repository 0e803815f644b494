// Invalidation and clipping on in-memory surfaces: what each change of a
// window invalidates (exactly, per window), what a window may draw on, and
// the repaint check that compares the paint cycle's pixels with a paint of
// everything from scratch.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

void Pump() {
    MSG m;
    while (PeekMessage(&m, 1)) DispatchMessage(m);
}

// A window that paints its client area in one colour (a colour it reads
// each time, so that a test can change it behind the window's back).
struct Painter {
    COLORREF color = 0;
    int paints = 0;
    WNDPROC Proc() {
        return [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
            ++paints;
            PAINTSTRUCT ps;
            const DC dc = BeginPaint(h, &ps);
            RECT client;
            GetClientRect(h, &client);
            FillRect(dc, client, color);
            EndPaint(h, &ps);
            return 0;
        };
    }
};

// A top window T (200 x 150) holding X at (10, 10, 70, 50) and, above it,
// Y at (40, 20, 100, 60); X holds Z at (5, 5, 25, 25).
class PaintTest : public ::testing::Test {
public:
    std::deque<Painter> painters;
    HWND T, X, Y, Z;

    HWND Make(HWND parent, RECT r, COLORREF color, const char* name) {
        Painter& p = painters.emplace_back();
        p.color = color;
        CreateParams cp;
        cp.parent = parent;
        cp.x = r.left;
        cp.y = r.top;
        cp.width = r.Width();
        cp.height = r.Height();
        cp.className = name;
        cp.proc = p.Proc();
        return CreateWindowEx(cp);
    }
    void SetUp() override {
        T = Make(HWND{}, RECT{0, 0, 200, 150}, RGB(200, 200, 200), "T");
        X = Make(T, RECT{10, 10, 70, 50}, RGB(255, 0, 0), "X");
        Y = Make(T, RECT{40, 20, 100, 60}, RGB(0, 0, 255), "Y");
        Z = Make(X, RECT{5, 5, 25, 25}, RGB(0, 255, 0), "Z");
        Pump();
    }
    void TearDown() override {
        for (HWND h : GetTopLevelWindows()) DestroyWindow(h);
    }
    static Region Of(HWND h) {
        Region r;
        GetUpdateRegion(h, &r);
        return r;
    }
    static Region Rects(std::initializer_list<RECT> rects) {
        Region r;
        for (const RECT& x : rects) r.Add(x);
        return r;
    }
    COLORREF At(int x, int y) const { return ColorFromPixel(GetWindowSurface(T)->At(x, y)); }
};

std::string Describe(const Region& r) {
    std::string out;
    for (const RECT& x : r.Rects())
        out += "(" + std::to_string(x.left) + "," + std::to_string(x.top) + "," + std::to_string(x.right) + "," +
               std::to_string(x.bottom) + ")";
    return out.empty() ? "empty" : out;
}

TEST(RegionTest, KeepsPiecesDisjointThroughAddAndSubtract) {
    Region r(RECT{0, 0, 10, 10});
    r.Add(RECT{5, 5, 15, 15});
    EXPECT_EQ(r.Area(), 100 + 100 - 25);
    r.Subtract(RECT{2, 2, 8, 8});
    EXPECT_EQ(r.Area(), 175 - 36);
    EXPECT_FALSE(r.Contains(POINT{4, 4}));
    EXPECT_TRUE(r.Contains(POINT{1, 1}));
    EXPECT_TRUE(r.Contains(POINT{14, 14}));
    EXPECT_EQ(r.Bounds(), (RECT{0, 0, 15, 15}));
    r.Add(RECT{0, 0, 20, 20});
    EXPECT_EQ(r.Area(), 400);
    EXPECT_EQ(r, Region(RECT{0, 0, 20, 20}));
    r.Intersect(RECT{10, 10, 30, 30});
    EXPECT_EQ(r, Region(RECT{10, 10, 20, 20}));
}

// Each change, and the region that waits to be painted in every window
// afterwards (in that window's client coordinates).
TEST_F(PaintTest, EachChangeInvalidatesExactlyWhatItChanged) {
    struct Case {
        const char* what;
        std::function<void(PaintTest&)> change;
        std::function<std::map<std::string, Region>(PaintTest&)> expected;
    };
    const std::vector<Case> cases = {
        {"a child's own invalidation stays its own",
         [](PaintTest& t) {
             RECT r{0, 0, 5, 5};
             InvalidateRect(t.X, &r);
         },
         [](PaintTest&) { return std::map<std::string, Region>{{"X", Region(RECT{0, 0, 5, 5})}}; }},
        {"the parent's invalidation leaves its children alone",
         [](PaintTest& t) { InvalidateRect(t.T, nullptr); },
         [](PaintTest&) { return std::map<std::string, Region>{{"T", Region(RECT{0, 0, 200, 150})}}; }},
        {"a move exposes the old place, down to the sibling under it, and paints the window whole",
         [](PaintTest& t) { MoveWindow(t.Y, 120, 80, 60, 40); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"T", Region(RECT{40, 20, 100, 60})},
                                                  {"X", Region(RECT{30, 10, 60, 40})},
                                                  {"Y", Region(RECT{0, 0, 60, 40})}};
         }},
        {"a shrink exposes the old area it no longer covers",
         [](PaintTest& t) { MoveWindow(t.X, 10, 10, 20, 20); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"T", Region(RECT{10, 10, 70, 50})},
                                                  {"X", Region(RECT{0, 0, 20, 20})},
                                                  {"Y", Region(RECT{0, 0, 30, 30})},
                                                  {"Z", Region(RECT{0, 0, 15, 15})}};
         }},
        {"a hide exposes the window's area beneath it",
         [](PaintTest& t) { ShowWindow(t.Y, 0); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"T", Region(RECT{40, 20, 100, 60})},
                                                  {"X", Region(RECT{30, 10, 60, 40})}};
         }},
        {"a destruction exposes the window's area beneath it",
         [](PaintTest& t) { DestroyWindow(t.Y); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"T", Region(RECT{40, 20, 100, 60})},
                                                  {"X", Region(RECT{30, 10, 60, 40})}};
         }},
        {"raising a window paints it whole and nothing beneath",
         [](PaintTest& t) { SetWindowZOrder(t.X, true); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"X", Region(RECT{0, 0, 60, 40})},
                                                  {"Z", Region(RECT{0, 0, 20, 20})}};
         }},
        {"lowering a window exposes its area to what was beneath it",
         [](PaintTest& t) { SetWindowZOrder(t.Y, false); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"T", Region(RECT{40, 20, 100, 60})},
                                                  {"X", Region(RECT{30, 10, 60, 40})},
                                                  {"Y", Region(RECT{0, 0, 60, 40})}};
         }},
        {"a move to another parent exposes the old place and paints the window whole",
         [](PaintTest& t) { SetParent(t.Z, t.T); },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"X", Region(RECT{5, 5, 25, 25})},
                                                  {"Z", Region(RECT{0, 0, 20, 20})}};
         }},
        {"a change of text or of enabled state paints the window whole",
         [](PaintTest& t) {
             SetWindowText(t.X, "new");
             EnableWindow(t.Y, 0);
         },
         [](PaintTest&) {
             return std::map<std::string, Region>{{"X", Region(RECT{0, 0, 60, 40})},
                                                  {"Y", Region(RECT{0, 0, 60, 40})}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        painters.clear();
        SetUp();
        c.change(*this);
        const std::map<std::string, Region> want = c.expected(*this);
        const std::vector<std::pair<std::string, HWND>> windows = {{"T", T}, {"X", X}, {"Y", Y}, {"Z", Z}};
        for (const auto& [name, h] : windows) {
            if (!IsWindow(h)) continue;
            const auto it = want.find(name);
            const Region expected = it == want.end() ? Region{} : it->second;
            EXPECT_EQ(Of(h), expected) << name << ": " << Describe(Of(h)) << ", wanted " << Describe(expected);
        }
        Pump();
        const RepaintCheck check = CheckRepaint(T);
        ASSERT_TRUE(check.checked);
        EXPECT_EQ(check.differing, 0) << "around " << Describe(Region(check.bounds));
    }
}

TEST_F(PaintTest, AWindowDrawsOnlyOnWhatIsVisibleOfIt) {
    // X lies under Y and holds Z: a fill of all of X's client area leaves
    // both alone, whether inside a paint or straight from a handler.
    FillRect(GetDC(X), RECT{0, 0, 60, 40}, RGB(1, 2, 3));
    EXPECT_EQ(At(12, 12), RGB(1, 2, 3));           // X itself
    EXPECT_EQ(At(20, 20), RGB(0, 255, 0));         // Z, X's child
    EXPECT_EQ(At(50, 30), RGB(0, 0, 255));         // Y, above X
    EXPECT_EQ(At(5, 5), RGB(200, 200, 200));       // the parent, outside X
    // The parent draws around its children.
    FillRect(GetDC(T), RECT{0, 0, 200, 150}, RGB(9, 9, 9));
    EXPECT_EQ(At(5, 5), RGB(9, 9, 9));
    EXPECT_EQ(At(12, 12), RGB(1, 2, 3));
    EXPECT_EQ(At(50, 30), RGB(0, 0, 255));
    // A hidden window draws nothing.
    ShowWindow(Y, 0);
    FillRect(GetDC(Y), RECT{0, 0, 60, 40}, RGB(4, 4, 4));
    EXPECT_NE(At(50, 30), RGB(4, 4, 4));
}

TEST_F(PaintTest, APaintDrawsOnlyOnItsInvalidRegion) {
    // Two separate invalidations are two pieces: the area between them
    // keeps its pixels through the paint.
    painters[0].color = RGB(7, 7, 7);
    RECT a{150, 0, 160, 10}, b{150, 100, 160, 110};
    InvalidateRect(T, &a);
    InvalidateRect(T, &b);
    Pump();
    EXPECT_EQ(At(155, 5), RGB(7, 7, 7));
    EXPECT_EQ(At(155, 105), RGB(7, 7, 7));
    EXPECT_EQ(At(155, 50), RGB(200, 200, 200));
}

TEST_F(PaintTest, WhileAWindowPaintsEveryDcOnItKeepsToTheRegionBeingPainted) {
    // X paints with a DC of its own (as a canvas does), and an overlay
    // dots it after every paint, clipped to what was painted: a paint of a
    // corner must not wipe the dots elsewhere.
    SetWindowProc(X, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        FillRect(GetDC(h), RECT{0, 0, 60, 40}, RGB(255, 0, 0));
        EndPaint(h, &ps);
        return 0;
    });
    AddPaintOverlay(X, [](HWND, const DC& dc) {
        for (int y = 0; y < 40; y += 4)
            for (int x = 0; x < 60; x += 4) SetPixel(dc, x, y, RGB(0, 0, 0));
    });
    InvalidateRect(X, nullptr);
    Pump();
    ASSERT_EQ(At(10 + 28, 10 + 4), RGB(0, 0, 0));
    RECT corner{0, 0, 4, 4};
    InvalidateRect(X, &corner);
    Pump();
    EXPECT_EQ(At(10 + 28, 10 + 4), RGB(0, 0, 0));
    EXPECT_EQ(CheckRepaint(T).differing, 0);
}

TEST_F(PaintTest, TheRepaintCheckFindsAMissedInvalidation) {
    ASSERT_EQ(CheckRepaint(T).differing, 0);
    // Y's look changes and nobody says so: the whole paint shows the new
    // colour where the paint cycle kept the old one.
    painters[2].color = RGB(0, 128, 0);
    const RepaintCheck check = CheckRepaint(X);  // any window of the tree
    ASSERT_TRUE(check.checked);
    EXPECT_EQ(check.differing, 60 * 40);
    EXPECT_EQ(check.bounds, (RECT{40, 20, 100, 60}));
    EXPECT_EQ(check.painted.At(50, 30), PixelFromColor(RGB(0, 0, 255)));
    EXPECT_EQ(check.whole.At(50, 30), PixelFromColor(RGB(0, 128, 0)));
    const Surface difference = RepaintDifference(check);
    EXPECT_EQ(difference.At(50, 30), 0xFFFF00FFu);
    EXPECT_NE(difference.At(5, 5), 0xFFFF00FFu);
    // The check leaves the window as it was: nothing to paint, old pixels.
    EXPECT_FALSE(GetUpdateRect(Y, nullptr));
    EXPECT_EQ(At(50, 30), RGB(0, 0, 255));
    InvalidateRect(Y, nullptr);
    Pump();
    EXPECT_EQ(CheckRepaint(T).differing, 0);
}

TEST_F(PaintTest, TheRepaintCheckFindsAPaintThatLeavesPixelsAlone) {
    // A window whose paint draws nothing shows whatever lay there before:
    // here the red of X, which moved away.
    Painter& blank = painters.emplace_back();
    CreateParams cp;
    cp.parent = T;
    cp.x = 10;
    cp.y = 10;
    cp.width = 20;
    cp.height = 20;
    cp.proc = [&blank](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT) ++blank.paints;
        return DefWindowProc(h, m, w, l);
    };
    MoveWindow(X, 120, 90, 60, 40);
    SetWindowZOrder(X, false);
    Pump();
    FillRect(GetDC(T), RECT{10, 10, 30, 30}, RGB(255, 0, 0));
    CreateWindowEx(cp);
    Pump();
    EXPECT_GT(blank.paints, 0);
    const RepaintCheck check = CheckRepaint(T);
    EXPECT_EQ(check.differing, 20 * 20);
}

}  // namespace

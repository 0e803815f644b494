// The repaint check for tests whose windows live in the test's own process
// (no presenter): after a step, the window is painted whole from scratch
// (win::CheckRepaint) and compared with what the paint cycle left. A
// difference fails the test and writes both pictures beside the test's
// output, in repaint/<suite>.<test>/ under its working folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace support {

// Checks the top-level window that holds `hwnd`; `step` names what the
// test did last. False when the window differs.
inline bool ExpectWholeRepaint(win::HWND hwnd, const std::string& step) {
    if (!win::IsWindow(hwnd) || !win::IsWindowVisible(win::GetAncestorTop(hwnd))) return true;
    const win::RepaintCheck check = win::CheckRepaint(hwnd);
    if (!check.checked || check.differing == 0) return true;
    static int pictures = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "repaint";
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path folder = std::filesystem::current_path() / "repaint" / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string n = std::to_string(++pictures);
    const std::string painted = (folder / (n + "-painted.png")).string();
    const std::string whole = (folder / (n + "-whole.png")).string();
    win::SavePng(check.painted, painted);
    win::SavePng(check.whole, whole);
    win::SavePng(win::RepaintDifference(check), (folder / (n + "-difference.png")).string());
    const win::RECT& b = check.bounds;
    ADD_FAILURE() << "after " << step << ": the window differs from a repaint of everything in " << check.differing
                  << " pixels around " << b.left << "," << b.top << "," << b.right << "," << b.bottom
                  << "; as painted: " << painted << ", painted whole: " << whole;
    return false;
}

// The same for every visible top-level window of the process.
inline bool ExpectWholeRepaintEverywhere(const std::string& step) {
    bool whole = true;
    for (win::HWND h : win::GetTopLevelWindows())
        if (win::IsWindowVisible(h)) whole = ExpectWholeRepaint(h, step) && whole;
    return whole;
}

}  // namespace support

// The repaint check run inside a program on a screen, for the ui tests:
// with PELLAX_REPAINT_CHECK naming a folder, every time the message loop
// goes idle after a window's surface changed, that top-level window is
// painted whole from scratch (win::CheckRepaint) and compared with what the
// paint cycle left. Each check appends a line to `checks.log` in the
// folder:
//
//   <n> ok <width>x<height> <title>
//   <n> differs <pixels> <left>,<top>,<right>,<bottom> <painted.png> <whole.png> <title>
//
// and a difference writes both pictures there (the first few of a run),
// with <n>-difference.png marking the pixels that differ.
// A test reads the log after each of its steps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/win/Types.h"

namespace present {

class RepaintOracle {
public:
    // The folder from the environment; null when the check is off.
    static std::unique_ptr<RepaintOracle> FromEnvironment();
    explicit RepaintOracle(std::string folder);

    // Checks every visible top-level window whose surface changed since
    // its last check. Call only when nothing is queued or waits for paint.
    void CheckChanged();

private:
    void Check(win::HWND hwnd);

    std::string folder_;
    std::map<std::uint32_t, std::uint64_t> checkedVersion_;  // by HWND value
    int count_ = 0;
    int pictures_ = 0;
};

}  // namespace present

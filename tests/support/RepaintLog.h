// The tests' side of the repaint check that a program on a screen runs
// when PELLAX_REPAINT_CHECK names a folder (platform/present/RepaintOracle.h):
// the folder, beside the test's output (repaint/<suite>.<test> under the
// test's working folder, emptied when the test starts), and the reading of
// its log after the test's steps. Any difference fails the test with the
// step it showed after and the two pictures: the window as the paint cycle
// left it and as a paint of everything from scratch draws it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace support {

class RepaintLog {
public:
    RepaintLog() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "repaint";
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = (std::filesystem::current_path() / "repaint" / name).string();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        std::filesystem::create_directories(folder_, ec);
    }

    const std::string& Folder() const { return folder_; }
    std::string Log() const { return folder_ + "/checks.log"; }
    // For a shell command line that starts the program.
    std::string Assignment() const { return "PELLAX_REPAINT_CHECK='" + folder_ + "'"; }
    // Turns the check on for a presenter made in this process from now on.
    void Export() const { setenv("PELLAX_REPAINT_CHECK", folder_.c_str(), 1); }
    static void Unexport() { unsetenv("PELLAX_REPAINT_CHECK"); }

    // Reads what was logged since the last reading: a failure for each
    // difference, naming `step`. Lines are taken whole only.
    void Read(const std::string& step) {
        std::ifstream in(Log(), std::ios::binary);
        if (!in) return;
        in.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written
            offset_ += line.size() + 1;
            ++checks_;
            std::istringstream words(line);
            std::string n, verdict;
            words >> n >> verdict;
            if (verdict == "differs") {
                ++differences_;
                std::string pixels, bounds, painted, whole;
                words >> pixels >> bounds >> painted >> whole;
                std::string title;
                std::getline(words, title);
                ADD_FAILURE() << "after " << step << ": the window" << title << " differs from a repaint of"
                              << " everything in " << pixels << " pixels around " << bounds
                              << "; as painted: " << painted << ", painted whole: " << whole;
            }
        }
    }

    // Waits until the log has not grown for `quiet` (the program's paints
    // after the step are checked), then reads it.
    void Settle(const std::string& step, std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto size = Size();
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto now = Size();
            if (now != size) {
                size = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >= quiet) {
                break;
            }
        }
        Read(step);
    }

    // Checks read so far (a test that saw none had the check off).
    int Checks() const { return checks_; }
    int Differences() const { return differences_; }

private:
    std::uintmax_t Size() const {
        std::error_code ec;
        const auto n = std::filesystem::file_size(Log(), ec);
        return ec ? 0 : n;
    }

    std::string folder_;
    std::size_t offset_ = 0;
    int checks_ = 0;
    int differences_ = 0;
};

}  // namespace support

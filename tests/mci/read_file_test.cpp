// The formats' file reader on real files, a FIFO and a folder: what it
// refuses, and that reads go on from where the last one ended.
#include "platform/mci/formats/ReadFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace mci {
namespace {

class ReadFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pellax-read-file-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(ReadFileTest, RefusesWhatIsNotARegularFile) {
    const std::string fifo = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = (dir_ / "missing").string();
    const struct {
        std::string path, error;
    } cases[] = {
        {missing, "cannot read " + missing},
        // Opened without blocking: no writer is waited for.
        {fifo, fifo + " is not a regular file"},
        {dir_.string(), dir_.string() + " is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ReadFile file(c.path);
        EXPECT_EQ(file.Error(), c.error);
        char byte;
        std::size_t got = 1;
        EXPECT_FALSE(file.ReadSome(&byte, 1, got));
        EXPECT_EQ(got, 0u);
        EXPECT_FALSE(file.ReadAll(&byte, 1));
    }
}

TEST_F(ReadFileTest, ReadsGoOnWhereTheLastEnded) {
    ReadFile file(Write("song", "MThd0123456789"));
    ASSERT_EQ(file.Error(), "");
    EXPECT_EQ(file.Size(), 14u);
    char head[4];
    ASSERT_TRUE(file.ReadAll(head, sizeof head));
    EXPECT_EQ(std::string(head, 4), "MThd");
    // More asked than is left: what there is, and no error.
    char rest[32];
    std::size_t got = 0;
    ASSERT_TRUE(file.ReadSome(rest, sizeof rest, got));
    EXPECT_EQ(std::string(rest, got), "0123456789");
    // At the end, an exact read fails.
    EXPECT_FALSE(file.ReadAll(rest, 1));
}

TEST_F(ReadFileTest, AnExactReadPastTheEndFails) {
    ReadFile file(Write("short", "abc"));
    char buf[4];
    EXPECT_FALSE(file.ReadAll(buf, sizeof buf));
}

}  // namespace
}  // namespace mci

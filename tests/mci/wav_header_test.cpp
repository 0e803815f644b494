// WAVE headers: the format and where the data lies, in RIFF and RF64, and
// what is not a WAVE header.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/mci/formats/WavHeader.h"
#include "tests/support/MediaFiles.h"

using namespace mci;

namespace {

// Assembles WAVE headers byte by byte and checks what ReadWavHeader makes of them. Each call
// appends to one string and returns the builder, so a header reads as a chain in file order. The
// test writes each header out, stretches the file to the wanted size and compares the answer with
// the table row.
struct Builder {
    std::string bytes;
    // Copies up to the terminating null, so a zero byte has to be added with Le(0, 1).
    Builder& Text(const char* s) {
        bytes += s;
        return *this;
    }
    // Lowest byte first, as RIFF stores numbers: Le(1036, 4) appends 0C 04 00 00. n may be at most
    // 8, the width of v.
    Builder& Le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // A PCM "fmt " chunk.
    Builder& Format(unsigned channels, unsigned rate, unsigned bits) {
        // Bytes per sample frame: 2 channels of 16 bits give 4.
        const unsigned align = channels * bits / 8;
        return Text("fmt ").Le(16, 4).Le(1, 2).Le(channels, 2).Le(rate, 4).Le(rate * align, 4).Le(align, 2).Le(bits, 2);
    }
};

TEST(WavHeader, FormatAndDataOfRiffAndRf64) {
    support::TempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        std::uint64_t fileSize;  // the rest a hole
        bool ok;
        // The offset counts all that precedes the data. Plain RIFF has 12 + 24 + 8 = 44 bytes; a
        // 3-byte LIST chunk adds 8 + 3 + 1 of padding, giving 56; a ds64 chunk adds 8 + 28, giving
        // 80.
        std::uint64_t offset, data;
        unsigned align;
    } cases[] = {
        {"RIFF", Builder().Text("RIFF").Le(1036, 4).Text("WAVE").Format(2, 44100, 16).Text("data").Le(1000, 4).bytes,
         1044, true, 44, 1000, 4},
        {"an odd chunk before the format is padded",
         Builder().Text("RIFF").Le(0, 4).Text("WAVE").Text("LIST").Le(3, 4).Text("abc").Le(0, 1).Format(1, 8000, 8)
             .Text("data").Le(10, 4).bytes,
         100, true, 56, 10, 1},
        {"a size larger than the file is cut to it",
         Builder().Text("RIFF").Le(0, 4).Text("WAVE").Format(1, 22050, 16).Text("data").Le(5000, 4).bytes, 144, true, 44,
         100, 2},
        {"an unknown size runs to the end",
         Builder().Text("RIFF").Le(0xFFFFFFFF, 4).Text("WAVE").Format(2, 48000, 16).Text("data").Le(0xFFFFFFFF, 4).bytes,
         (6ull << 30) + 44, true, 44, 6ull << 30, 4},
        {"RF64 takes the size of its ds64 chunk",
         Builder().Text("RF64").Le(0xFFFFFFFF, 4).Text("WAVE").Text("ds64").Le(28, 4).Le(0, 8).Le(5ull << 30, 8)
             .Le(0, 8).Le(0, 4).Format(2, 44100, 16).Text("data").Le(0xFFFFFFFF, 4).bytes,
         (6ull << 30), true, 80, 5ull << 30, 4},
        {"data before a format", Builder().Text("RIFF").Le(0, 4).Text("WAVE").Text("data").Le(4, 4).bytes, 100, false,
         0, 0, 0},
        {"not a WAVE", Builder().Text("RIFF").Le(0, 4).Text("AVI LIST").bytes, 100, false, 0, 0, 0},
        {"cut short", Builder().Text("RIFF").Le(0, 4).Text("WAVE").Format(1, 8000, 8).bytes, 36, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("file.wav");
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before it is resized.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        std::filesystem::resize_file(path, c.fileSize);
        WavHeader h;
        EXPECT_EQ(ReadWavHeader(path, h), c.ok) << c.what;
        // Refused rows have an align of 0, which the frame count below would divide by.
        if (!c.ok) continue;
        EXPECT_EQ(h.dataOffset, c.offset) << c.what;
        EXPECT_EQ(h.dataBytes, c.data) << c.what;
        EXPECT_EQ(h.bytesPerFrame, c.align) << c.what;
        EXPECT_EQ(h.Frames(), c.data / c.align) << c.what;
    }
    const std::string fifo = dir.File("fifo.wav");
    // Nothing ever writes to this pipe, so a reader that opened it in the ordinary blocking way
    // would hang here instead of returning false.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WavHeader h;
    EXPECT_FALSE(ReadWavHeader(fifo, h));
    EXPECT_FALSE(ReadWavHeader(dir.File("none.wav"), h));
}

}  // namespace

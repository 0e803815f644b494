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

// Builds the bytes of a WAVE header field by field, each call appending to `bytes` and returning
// the same builder so that calls chain in file order. Chunk sizes are whatever the caller passes
// and are not checked against what follows, which is how a test states a size that is too large or
// unknown. The tests write these bytes to a file, set its length apart from them, and compare what
// ReadWavHeader finds with a table.
struct Builder {
    std::string bytes;
    // Appends up to the first zero byte, so fields that may hold zeros go through Le instead.
    Builder& Text(const char* s) {
        bytes += s;
        return *this;
    }
    // Appends the low `n` bytes of `v`, lowest first: Le(1000, 4) gives E8 03 00 00. `n` must not
    // exceed 8, the width of `v`.
    Builder& Le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // A PCM "fmt " chunk.
    Builder& Format(unsigned channels, unsigned rate, unsigned bits) {
        // Bytes in one frame over all channels: 2 channels of 16 bits give 4, one channel of 24
        // bits gives 3.
        const unsigned align = channels * bits / 8;
        return Text("fmt ").Le(16, 4).Le(1, 2).Le(channels, 2).Le(rate, 4).Le(rate * align, 4).Le(align, 2).Le(bits, 2);
    }
    // A "fmt " chunk of any tag, with `extra` bytes after its size field.
    Builder& Format(unsigned tag, unsigned channels, unsigned rate, unsigned align, unsigned bits,
                    const std::string& extra) {
        // The chunk holds 16 fixed bytes, the 2-byte count of the extra ones, then those, hence 18
        // plus their number. `extra` passes through Text as a C string, so it must hold no zero
        // byte or the chunk would be shorter than its stated size.
        return Text("fmt ").Le(18 + extra.size(), 4).Le(tag, 2).Le(channels, 2).Le(rate, 4).Le(rate * align, 4)
            .Le(align, 2).Le(bits, 2).Le(extra.size(), 2).Text(extra.c_str());
    }
    // WAVE_FORMAT_EXTENSIBLE around `subformat`.
    Builder& Extensible(unsigned subformat, unsigned channels, unsigned rate, unsigned bits, unsigned valid,
                        std::uint32_t mask) {
        // The frame size follows the container's bits, not `valid`: 24 valid bits in 32 in stereo
        // still take 8 bytes, so 800 bytes are 100 frames.
        const unsigned align = channels * bits / 8;
        Text("fmt ").Le(40, 4).Le(0xFFFE, 2).Le(channels, 2).Le(rate, 4).Le(rate * align, 4).Le(align, 2).Le(bits, 2);
        // The 22 extra bytes are 2 of valid bits, 4 of channel mask and 16 of subformat, whose
        // first two carry the format tag; with the 18 before them they make the 40 stated above.
        Le(22, 2).Le(valid, 2).Le(mask, 4).Le(subformat, 2);
        return Le(0x00100000, 4).Le(0xAA000080, 4).Le(0x719B3800, 4).Le(0, 2);
    }
    // Two bytes, low first, for the start of `extra`: 2041 is 0x07F9 and gives F9 07. `v` must fit
    // in 16 bits.
    static std::string Le16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
};

TEST(WavHeader, FormatAndDataOfRiffAndRf64) {
    support::TempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        std::uint64_t fileSize;  // the rest a hole
        // When false, the three expected values after it are zeros that are not compared.
        bool ok;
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
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its length is set. Truncating clears the previous case, which used the same
        // path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Sets how much data the file really has: at 144 bytes, a 44-byte header that claims 5000
        // bytes of data has only 100.
        std::filesystem::resize_file(path, c.fileSize);
        WavHeader h;
        EXPECT_EQ(ReadWavHeader(path, h), c.ok) << c.what;
        // Also keeps the division below from meeting the zero `align` of a rejected case.
        if (!c.ok) continue;
        EXPECT_EQ(h.dataOffset, c.offset) << c.what;
        EXPECT_EQ(h.dataBytes, c.data) << c.what;
        EXPECT_EQ(h.bytesPerFrame, c.align) << c.what;
        EXPECT_EQ(h.Frames(), c.data / c.align) << c.what;
    }
    const std::string fifo = dir.File("fifo.wav");
    // Nothing opens this pipe for writing, so a reader that opened it in the ordinary blocking way
    // would hang here instead of returning false.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WavHeader h;
    EXPECT_FALSE(ReadWavHeader(fifo, h));
    EXPECT_FALSE(ReadWavHeader(dir.File("none.wav"), h));
}

// Each coding the source reads, and how many sample frames its data
// holds: whole frames of PCM past odd sizes and the chunks around the
// data; ADPCM blocks, a last one cut short, and the "fact" count.
TEST(WavHeader, CodingsAndTheFramesTheirDataHolds) {
    using C = WavHeader::Coding;
    support::TempDir dir;
    // Puts the 12 bytes that open the file before the chunks. `b` is taken by value because a
    // chain returns a reference to a temporary, which is copied while it still lives.
    const auto riff = [](Builder b) { return Builder().Text("RIFF").Le(0, 4).Text("WAVE").bytes + b.bytes; };
    const struct {
        const char* what;
        std::string bytes;
        // Together with the stated data size this decides what can be read: 44 + 1002 leaves 1002
        // of 4000 bytes, which is 250 frames of 4 bytes and half a frame dropped.
        std::uint64_t fileSize;
        C coding;
        // For ADPCM the smaller of the "fact" count and what the blocks hold: 11 blocks of 2041
        // hold 22451, so a count of 22050 wins. Cut in the third block, 697 bytes less a 4-byte
        // block header leave 173 whole groups of 8 samples, plus the header's one, so 4082 + 1385
        // = 5467.
        std::uint64_t frames;
    } cases[] = {
        {"8-bit mono, an odd data chunk, its pad byte and a LIST after it",
         riff(Builder().Format(1, 22050, 8).Text("data").Le(22051, 4)), 44 + 22051 + 1 + 34, C::Pcm, 22051},
        {"24-bit, an odd size, a cue chunk before", riff(Builder().Format(1, 44100, 24).Text("cue ").Le(4, 4).Le(0, 4)
                                                               .Text("data").Le(3 * 51841, 4)),
         56 + 3 * 51841 + 1, C::Pcm, 51841},
        {"a frame cut in half is not played", riff(Builder().Format(2, 44100, 16).Text("data").Le(4000, 4)), 44 + 1002,
         C::Pcm, 250},
        {"extensible 32-bit float, six channels", riff(Builder().Extensible(3, 6, 48000, 32, 32, 0x3F).Text("data")
                                                           .Le(6 * 4 * 100, 4)),
         68 + 2400, C::Float, 100},
        {"extensible 24 valid bits in 32", riff(Builder().Extensible(1, 2, 48000, 32, 24, 0x3).Text("data").Le(800, 4)),
         68 + 800, C::Pcm, 100},
        {"64-bit float", riff(Builder().Format(3, 1, 8000, 8, 64, "").Text("data").Le(80, 4)), 46 + 80, C::Float, 10},
        {"mu-law with a fact chunk", riff(Builder().Format(7, 1, 8000, 1, 8, "").Text("fact").Le(4, 4).Le(8000, 4)
                                              .Text("data").Le(8000, 4)),
         58 + 8000, C::MuLaw, 8000},
        {"A-law stereo", riff(Builder().Format(6, 2, 8000, 2, 8, "").Text("data").Le(1000, 4)), 46 + 1000, C::ALaw, 500},
        {"IMA ADPCM: whole blocks, the fact count less than they hold",
         riff(Builder().Format(0x11, 1, 22050, 1024, 4, Builder::Le16(2041)).Text("fact").Le(4, 4).Le(22050, 4)
                  .Text("data").Le(11 * 1024, 4)),
         60 + 11 * 1024, C::ImaAdpcm, 22050},
        {"IMA ADPCM cut short in its third block", riff(Builder().Format(0x11, 1, 22050, 1024, 4, Builder::Le16(2041))
                                                            .Text("fact").Le(4, 4).Le(22451, 4).Text("data").Le(11 * 1024, 4)),
         60 + 2 * 1024 + 697, C::ImaAdpcm, 2 * 2041 + 1 + 693 / 4 * 8},
        {"MS ADPCM stereo cut short", riff(Builder().Format(2, 2, 22050, 1024, 4, Builder::Le16(1012) + std::string(30, 'c'))
                                               .Text("data").Le(4 * 1024, 4)),
         78 + 1024 + 114, C::MsAdpcm, 1012 + 2 + 100 * 2 / 2},
        {"MPEG audio in a WAVE file is the engine's to parse", riff(Builder().Format(0x55, 2, 44100, 1, 0, "").Text("data")
                                                                        .Le(1000, 4)),
         46 + 1000, C::Other, 0},
        {"12-bit PCM is the engine's", riff(Builder().Format(1, 1, 8000, 2, 12, "").Text("data").Le(100, 4)), 146, C::Other, 0},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("file.wav");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        std::filesystem::resize_file(path, c.fileSize);
        WavHeader h;
        // The header must be read even for a coding the source does not play; that shows in
        // `coding` and Playable(), not as a failed read.
        ASSERT_TRUE(ReadWavHeader(path, h)) << c.what;
        EXPECT_EQ(h.coding, c.coding) << c.what;
        EXPECT_EQ(h.Playable(), c.coding != C::Other) << c.what;
        // The zero frame count in the table's `Other` rows is only a filler, so it is not
        // compared.
        if (c.coding != C::Other) {
            EXPECT_EQ(h.Frames(), c.frames) << c.what;
        }
    }
}

}  // namespace

// Cue sheets: what a sheet says about files and track starts, how image
// files are laid out on the disc, and the refusals with the line at fault.
#include <gtest/gtest.h>

#include "platform/mci/formats/CdToc.h"
#include "platform/mci/formats/CueSheet.h"

using namespace mci;

namespace {

// Parses one sheet and checks the files in the order of their FILE lines, then the tracks against
// a table. A relative name is joined to the directory argument with its spaces kept, and an
// absolute name is taken as it stands. The type word sets the kind: WAVE gives Decoded, BINARY
// gives RawLittle and MOTOROLA gives RawBig.
TEST(CdCueSheet, ReadsFilesTracksAndIndexesOfATypicalSheet) {
    // A byte order mark, CR LF line ends, comments, text fields, a quoted
    // name with spaces, an unquoted one, an absolute one, a pregap index.
    const std::string text =
        "\xEF\xBB\xBFREM GENRE Test\r\n"
        "PERFORMER \"Somebody\"\r\n"
        "TITLE \"A Disc\"\r\n"
        "FILE \"side a/first track.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    TITLE \"One\"\r\n"
        "    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n"
        "    FLAGS DCP\r\n"
        "    INDEX 00 00:58:00\r\n"
        "    INDEX 01 01:00:12\r\n"
        "FILE rest.bin BINARY\r\n"
        "  TRACK 03 audio\r\n"
        "    PREGAP 00:02:00\r\n"
        "    INDEX 01 00:00:00\r\n"
        "FILE \"/abs/path/big.raw\" MOTOROLA\r\n"
        "  TRACK 04 AUDIO\r\n"
        "    INDEX 01 00:01:74\r\n";
    CueSheet sheet;
    std::string error;
    // A failed parse must end the test here, since the lines below index into the vectors it
    // fills.
    ASSERT_TRUE(ParseCueSheet(text, "/discs/x", sheet, error)) << error;

    ASSERT_EQ(sheet.files.size(), 3u);
    EXPECT_EQ(sheet.files[0].path, "/discs/x/side a/first track.wav");
    EXPECT_EQ(sheet.files[0].kind, CueSheet::FileKind::Decoded);
    EXPECT_EQ(sheet.files[1].path, "/discs/x/rest.bin");
    EXPECT_EQ(sheet.files[1].kind, CueSheet::FileKind::RawLittle);
    EXPECT_EQ(sheet.files[2].path, "/abs/path/big.raw");
    EXPECT_EQ(sheet.files[2].kind, CueSheet::FileKind::RawBig);

    // Starts are in frames, 75 to the second, counted from the start of the track's own file:
    // 01:00:12 is 60 x 75 + 12 = 4512, and 00:01:74 is 75 + 74 = 149. INDEX 01 alone sets the
    // start. Neither INDEX 00 of track 2 nor PREGAP of track 3 moves it.
    const struct {
        int number;
        std::size_t file;
        long start;
    } tracks[] = {{1, 0, 0}, {2, 0, 60 * 75 + 12}, {3, 1, 0}, {4, 2, 75 + 74}};
    ASSERT_EQ(sheet.tracks.size(), std::size(tracks));
    for (std::size_t i = 0; i < std::size(tracks); ++i) {
        EXPECT_EQ(sheet.tracks[i].number, tracks[i].number);
        EXPECT_EQ(sheet.tracks[i].file, tracks[i].file) << i;
        EXPECT_EQ(sheet.tracks[i].start, tracks[i].start) << i;
    }
}

// A track belongs to the FILE in force at its INDEX 01, not at its TRACK line. Track 2 is declared
// under a.wav, with INDEX 00 at frame 225 there, yet it must come out as file 1, start 0.
TEST(CdCueSheet, TrackWhoseStartLiesInTheNextFileBelongsToThatFile) {
    // The pregap of track 2 ends the first file; its INDEX 01 opens the second.
    const std::string text =
        "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:03:00\n"
        "FILE b.wav WAVE\nINDEX 01 00:00:00\n";
    CueSheet sheet;
    std::string error;
    ASSERT_TRUE(ParseCueSheet(text, ".", sheet, error)) << error;
    ASSERT_EQ(sheet.tracks.size(), 2u);
    EXPECT_EQ(sheet.tracks[1].file, 1u);
    EXPECT_EQ(sheet.tracks[1].start, 0);
}

TEST(CdCueSheet, MalformedSheetsAreRefusedWithTheLineAndTheReason) {
    // A track without INDEX 01 is noticed only when the next TRACK line comes, so that line is
    // named. When the text ends first there is no line to name, and the message starts with the
    // track itself.
    const struct {
        const char* text;
        const char* error;  // the start of the message
    } cases[] = {
        {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: TRACK comes before any FILE"},
        {"FILE \"a.wav WAVE\n", "line 1: a quoted name has no closing quote"},
        {"FILE a.wav\n", "line 1: FILE needs a name and a type"},
        {"FILE a.ogg VORBIS\n", "line 1: unknown file type"},
        {"FILE a.bin BINARY\nTRACK 01 MODE1/2352\n", "line 2: track 1 is a MODE1/2352 data track"},
        {"FILE a.bin BINARY\nTRACK 02 AUDIO\n", "line 2: the first track is not track 1"},
        {"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\n", "line 4: track 3 does not follow"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 00 00:00:00\nTRACK 2 AUDIO\n", "line 4: track 1 has no INDEX 01"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 00:60:00\n", "line 3: \"00:60:00\" is not a time"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 00:00:75\n", "line 3: \"00:00:75\" is not a time"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 1:2\n", "line 3: \"1:2\" is not a time"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 02 00:00:00\n", "line 3: index 02 is out of order"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 00:05:00\nTRACK 2 AUDIO\nINDEX 01 00:04:00\n",
         "line 5: index 01 does not lie after"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 00:00:00\nTRACK 100 AUDIO\n", "line 4: track number \"100\""},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 00:00:00\nCOLOUR blue\n", "line 4: unknown command"},
        {"FILE a.bin BINARY\nTRACK 1 AUDIO\n", "track 1 has no INDEX 01"},
        {"REM nothing here\n", "the sheet names no track"},
    };
    // The sheet and the message are new for each case, so nothing left from an earlier case can
    // make a later one pass.
    for (const auto& c : cases) {
        CueSheet sheet;
        std::string error;
        EXPECT_FALSE(ParseCueSheet(c.text, ".", sheet, error)) << c.text;
        // With 0 as its last start, rfind tries the front of the message alone: 0 means it begins
        // with the expected text, npos that it does not.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got \"" << error << "\" for:\n" << c.text;
    }
}

TEST(CdCueSheet, MoreFilesThan99TracksCanUseAreRefused) {
    // The first file takes three lines and each further one a single line, so from the second on,
    // file n stands on line n + 2.
    auto sheetOf = [](std::size_t files) {
        std::string text = "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
        for (std::size_t i = 1; i < files; ++i) text += "FILE a.wav WAVE\n";
        return text;
    };
    CueSheet sheet;
    std::string error;
    // Exactly the limit is still accepted. Only the first file has a track, so files without
    // tracks count towards the limit too.
    EXPECT_TRUE(ParseCueSheet(sheetOf(kCueMaxFiles), ".", sheet, error)) << error;
    EXPECT_EQ(sheet.files.size(), kCueMaxFiles);
    EXPECT_FALSE(ParseCueSheet(sheetOf(3000), ".", sheet, error));
    EXPECT_EQ(error, "line " + std::to_string(kCueMaxFiles + 3) + ": more than 100 files, more than 99 tracks can use");
}

TEST(CdCueSheet, FilesAreLaidEndToEndAfterTheLeadIn) {
    // File 0: 30 frames before track 1 (not part of the disc), track 1, and
    // the pregap of track 2; file 1: the rest of track 2, then track 3.
    CueSheet sheet;
    sheet.files = {{"a", CueSheet::FileKind::Decoded}, {"b", CueSheet::FileKind::RawLittle}};
    // The members are number, file and start; the start is relative to the file, as ParseCueSheet
    // leaves it.
    sheet.tracks = {{1, 0, 30}, {2, 1, 0}, {3, 1, 200}};
    CdToc toc;
    std::vector<CdImagePiece> pieces;
    std::string why;
    // The braces hold the length of each file in frames, in the order of sheet.files.
    ASSERT_TRUE(LayOutImage(sheet, {130, 500}, toc, pieces, why)) << why;

    // A start is 150 frames of lead-in, plus the lengths of the files before, plus the start
    // within the file. File 1 therefore begins at 150 + 130 = 280, and track 3 at 480.
    EXPECT_EQ(toc.starts, (std::vector<long>{150 + 30, 150 + 130, 150 + 130 + 200}));
    EXPECT_EQ(toc.leadOut, 150 + 130 + 500);
    // A track runs up to the next start, so track 1 is 280 - 180 = 100 frames and includes the
    // pregap of track 2. The last one runs to the lead-out: 780 - 480 = 300.
    EXPECT_EQ(toc.TrackLength(1), 100);
    EXPECT_EQ(toc.TrackLength(3), 300);
    // There is one piece per file, not per track. The first leaves out the 30 frames before track
    // 1 by its offset, and ends at 180 + 100 = 280, where the second begins without a gap.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].file, 0u);
    EXPECT_EQ(pieces[0].first, 180);
    EXPECT_EQ(pieces[0].count, 100);
    EXPECT_EQ(pieces[0].offset, 30);
    EXPECT_EQ(pieces[1].first, 280);
    EXPECT_EQ(pieces[1].count, 500);
    EXPECT_EQ(pieces[1].offset, 0);

    // A start at or past the end of its file cannot be played.
    sheet.tracks[2].start = 500;
    // File b holds frames 0 to 499, so 500 is the first start that lies outside it.
    EXPECT_FALSE(LayOutImage(sheet, {130, 500}, toc, pieces, why));
    EXPECT_NE(why.find("track 3 starts past the end of b"), std::string::npos) << why;
    // Neither can a disc longer than the packed formats reach.
    sheet.tracks[2].start = 200;
    // Track 3 has its good start back, so that length is the only fault. 100 minutes are 450000
    // frames, already one more than 99:59:74, even before the lead-in and file 0 are added.
    EXPECT_FALSE(LayOutImage(sheet, {130, 100L * 60 * 75}, toc, pieces, why));
    EXPECT_NE(why.find("longer than 99:59:74"), std::string::npos) << why;
}

}  // namespace

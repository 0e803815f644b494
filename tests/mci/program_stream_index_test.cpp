// The index of a program stream's pictures, on files ffmpeg makes: their
// times against ffprobe's, where ffprobe's are right; the times of
// pictures packed several to a packet, where they are not; and files that
// are cut short, are no program stream or are noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/mci/formats/ProgramStreamIndex.h"
#include "tests/support/MediaFiles.h"

using namespace mci;

namespace {

// ffprobe's presentation times of the first video stream's frames, 90 kHz, sorted.
std::vector<std::int64_t> ProbedTimes(const std::string& path) {
    std::string out;
    if (!support::RunTool("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp -of csv=p=0 " +
                              support::ShellQuote(path),
                          &out))
        return {};
    std::vector<std::int64_t> times;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) times.push_back(std::stoll(line));
    std::sort(times.begin(), times.end());
    return times;
}

std::string Make(const char* name, const std::string& options) {
    std::string output;
    const std::string path =
        support::MadeOnce(name, "ffmpeg -nostdin -v error -y " + options + " {out}", &output);
    EXPECT_FALSE(path.empty()) << output;
    return path;
}

constexpr const char* kBusy = "-f lavfi -i testsrc2=s=320x240:r=25:d=3";
constexpr const char* kTone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3";

TEST(ProgramStreamIndex, PictureTimesAreFfprobesWhereEachPictureHasItsOwnStamp) {
    const struct {
        const char* name;
        std::string options;
        int rateN, rateD;
    } cases[] = {
        {"index b pictures.vob", std::string(kBusy) + " " + kTone + " -c:v mpeg2video -b:v 3M -g 12 -bf 2 -c:a mp2 -f vob",
         25, 1},
        {"index ntsc.mpg",
         "-f lavfi -i testsrc2=s=320x240:r=30000/1001:d=3 -c:v mpeg1video -b:v 2M -g 15 -bf 1 -f mpeg", 30000, 1001},
        {"index intra.mpeg", std::string(kBusy) + " -c:v mpeg2video -b:v 4M -g 1 -f mpeg", 25, 1},
        {"index open groups.vob", std::string(kBusy) + " -c:v mpeg2video -b:v 3M -g 9 -bf 3 -f vob", 25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.options);
        ASSERT_FALSE(path.empty());
        const std::vector<std::int64_t> probed = ProbedTimes(path);
        ASSERT_FALSE(probed.empty());
        const ProgramStreamIndex index = ReadProgramStreamIndex(path);
        ASSERT_TRUE(index.Usable());
        EXPECT_EQ(index.rateN, c.rateN);
        EXPECT_EQ(index.rateD, c.rateD);
        EXPECT_EQ(index.videoStream, 0xE0);
        ASSERT_EQ(index.display.size(), probed.size());
        for (std::size_t i = 0; i < probed.size(); ++i) EXPECT_NEAR(index.display[i], probed[i], 1) << "picture " << i;
        EXPECT_EQ(index.End(), probed.back() + std::llround(index.Period()));
        // Every group starts on a picture that the file stamps, in a pack
        // at or after the one before's.
        ASSERT_FALSE(index.groups.empty());
        std::uint64_t pack = 0;
        for (int g : index.groups) {
            const auto& first = index.pictures[static_cast<std::size_t>(g)];
            EXPECT_GE(first.entryPack, pack);
            pack = first.entryPack;
        }
    }
}

TEST(ProgramStreamIndex, PicturesPackedSeveralToAPacketFollowEachOtherAtTheFrameRate) {
    // Flat pictures are a few dozen bytes: a packet holds many, and only
    // the first that starts in it is stamped. Where one straddles two
    // packets ffprobe (and the engine's parser) gives it the next one's
    // stamp; their times are the frame rate's steps all the same.
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"packed.mpg", "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg"},
        {"packed.mpeg", "-c:v mpeg2video -q:v 2 -f mpeg"},
        {"packed.vob", "-c:v mpeg2video -q:v 2 -c:a mp2 -f vob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            Make(c.name, std::string("-f lavfi -i color=c=black:s=64x48:r=25:d=1,geq=lum=16+8*N:cb=128:cr=128 ") +
                             "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 " + c.options);
        ASSERT_FALSE(path.empty());
        const ProgramStreamIndex index = ReadProgramStreamIndex(path);
        ASSERT_TRUE(index.Usable());
        ASSERT_EQ(index.pictures.size(), 25u);
        const std::int64_t first = ProbedTimes(path).front();
        for (std::size_t i = 0; i < index.pictures.size(); ++i)
            EXPECT_EQ(index.pictures[i].pts, first + static_cast<std::int64_t>(i) * 3600) << "picture " << i;
        // A stamp names the picture that the file gives it to.
        for (const auto& [stamp, picture] : index.stamped) EXPECT_EQ(index.FindStamped(stamp), picture);
        EXPECT_EQ(index.FindStamped(first + 3600 * 5), -1);  // a picture without a stamp of its own
    }
}

TEST(ProgramStreamIndex, ASeekGoesToTheGroupThatShowsThePicture) {
    const std::string path = Make("index b pictures.vob", std::string(kBusy) + " " + kTone +
                                                              " -c:v mpeg2video -b:v 3M -g 12 -bf 2 -c:a mp2 -f vob");
    ASSERT_FALSE(path.empty());
    const ProgramStreamIndex index = ReadProgramStreamIndex(path);
    ASSERT_TRUE(index.Usable());
    ASSERT_GE(index.groups.size(), 3u);
    // Each picture's entry is the last group, in decode order, whose first
    // picture shows at or before it: its own, or the one before where it
    // shows before its group's first (an open group's leading B pictures).
    for (std::size_t i = 0; i < index.pictures.size(); ++i) {
        const std::int64_t pts = index.pictures[i].pts;
        const int entry = index.EntryFor(pts);
        SCOPED_TRACE(i);
        EXPECT_LE(index.pictures[static_cast<std::size_t>(entry)].pts, pts);
        EXPECT_LE(entry, static_cast<int>(i));
        const auto next = std::upper_bound(index.groups.begin(), index.groups.end(), entry);
        if (next != index.groups.end()) EXPECT_GT(index.pictures[static_cast<std::size_t>(*next)].pts, pts);
        // Anywhere within the picture's time: the same group.
        EXPECT_EQ(index.EntryFor(pts + 1800), entry);
    }
}

TEST(ProgramStreamIndex, FilesThatAreCutShortNoProgramStreamOrNoiseAreReadWithinTheirBounds) {
    const std::string whole = Make("index b pictures.vob", std::string(kBusy) + " " + kTone +
                                                               " -c:v mpeg2video -b:v 3M -g 12 -bf 2 -c:a mp2 -f vob");
    ASSERT_FALSE(whole.empty());
    const ProgramStreamIndex all = ReadProgramStreamIndex(whole);
    ASSERT_TRUE(all.Usable());
    support::TempDir dir;
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto write = [&dir](const char* name, const std::string& content) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };

    // Cut at a quarter, in the middle of a packet: the pictures before the
    // cut, at the same times.
    const ProgramStreamIndex cut = ReadProgramStreamIndex(write("quarter.vob", bytes.substr(0, bytes.size() / 4 + 777)));
    ASSERT_TRUE(cut.Usable());
    EXPECT_LT(cut.pictures.size(), all.pictures.size() / 2);
    EXPECT_GT(cut.pictures.size(), all.pictures.size() / 8);
    for (std::size_t i = 0; i < cut.pictures.size(); ++i) EXPECT_EQ(cut.pictures[i].pts, all.pictures[i].pts);

    // Cut at its start, in the middle of a group: it starts at the next
    // group's headers.
    const ProgramStreamIndex late = ReadProgramStreamIndex(write("late start.vob", bytes.substr(bytes.size() / 3)));
    ASSERT_TRUE(late.Usable());
    EXPECT_NE(std::find(all.display.begin(), all.display.end(), late.First()), all.display.end());
    EXPECT_EQ(late.End(), all.End());

    // Bounds: a picture count or a byte count reached leaves it incomplete.
    IndexLimits few;
    few.maxPictures = 10;
    EXPECT_FALSE(ReadProgramStreamIndex(whole, few).Usable());
    IndexLimits short_;
    short_.maxBytes = 4096;
    EXPECT_FALSE(ReadProgramStreamIndex(whole, short_).Usable());

    // No program stream, noise after a pack header, a packet length past
    // the end, an empty file, a missing one.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string packed = bytes.substr(0, 2048) + noise;
    std::string longPacket = bytes.substr(0, 32);
    longPacket += std::string("\x00\x00\x01\xE0\xFF\xFF\x80\x80\x05", 9);
    for (const auto& [name, content] : {std::pair<const char*, std::string>{"noise.vob", noise},
                                        {"pack then noise.vob", packed},
                                        {"long packet.vob", longPacket},
                                        {"empty.vob", ""}}) {
        SCOPED_TRACE(name);
        const ProgramStreamIndex index = ReadProgramStreamIndex(write(name, content));
        EXPECT_LE(index.pictures.size(), 64u);
        for (std::size_t i = 1; i < index.display.size(); ++i) EXPECT_LE(index.display[i - 1], index.display[i]);
    }
    EXPECT_FALSE(ReadProgramStreamIndex(write("noise only.vob", noise)).Usable());
    EXPECT_FALSE(ReadProgramStreamIndex(dir.File("missing.vob")).Usable());
}

}  // namespace

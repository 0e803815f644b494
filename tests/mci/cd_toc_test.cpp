// The CD time formats on a table of contents: positions and lengths in
// TMSF, MSF and milliseconds, both ways, and the arguments refused.
#include <gtest/gtest.h>

#include "platform/mci/formats/CdToc.h"

using namespace mci;

namespace {

// Three tracks: 150..225 (1 s), 225..315 (1.2 s), 315..510 (2.6 s).
CdToc ThreeTracks() {
    CdToc toc;
    // Addresses include the two seconds of lead-in, so track 1 stands at 150 and not at 0. A track
    // has no length of its own: it ends where the next one starts, or at the lead-out.
    toc.starts = {150, 225, 315};
    toc.leadOut = 510;
    return toc;
}

TEST(CdToc, PositionsRoundTripInEveryFormat) {
    const CdToc toc = ThreeTracks();
    // TMSF counts from the start of the track, the other two from address 0. Address 316 is frame
    // 1 of track 3, but 4 s and 16 frames in MSF, and 316 x 1000 / 75 = 4213 ms, rounded down.
    const struct {
        long address;
        DWORD tmsf, msf, ms;
    } cases[] = {
        {150, MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_MSF(0, 2, 0), 2000},
        {224, MCI_MAKE_TMSF(1, 0, 0, 74), MCI_MAKE_MSF(0, 2, 74), 2986},
        {225, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_MSF(0, 3, 0), 3000},
        {316, MCI_MAKE_TMSF(3, 0, 0, 1), MCI_MAKE_MSF(0, 4, 16), 4213},
        {465, MCI_MAKE_TMSF(3, 0, 2, 0), MCI_MAKE_MSF(0, 6, 15), 6200},
        // The lead-out itself is the end of the last track.
        {510, MCI_MAKE_TMSF(3, 0, 2, 45), MCI_MAKE_MSF(0, 6, 60), 6800},
    };
    for (const auto& c : cases) {
        const struct {
            DWORD format, value;
        } forms[] = {{MCI_FORMAT_TMSF, c.tmsf}, {MCI_FORMAT_MSF, c.msf}, {MCI_FORMAT_MILLISECONDS, c.ms}};
        for (const auto& f : forms) {
            EXPECT_EQ(toc.EncodePosition(f.format, c.address), f.value) << c.address << " in " << f.format;
            long back = -1;
            EXPECT_EQ(toc.Decode(f.format, f.value, back), 0u) << c.address << " in " << f.format;
            EXPECT_EQ(back, c.address) << f.format;
        }
    }
    // Every frame survives the trip through milliseconds, although a frame
    // is not a whole number of them.
    for (long a = 150; a <= 510; ++a) {
        // Encoding rounds down, so decoding must not do the same: 224 becomes 2986 ms, which is
        // 223.95 frames, and cutting that off would give 223.
        long back = -1;
        ASSERT_EQ(toc.Decode(MCI_FORMAT_MILLISECONDS, toc.EncodePosition(MCI_FORMAT_MILLISECONDS, a), back), 0u);
        ASSERT_EQ(back, a);
    }
}

TEST(CdToc, TrackOffsetsMayRunIntoTheNextTrackButNotPastTheDisc) {
    const CdToc toc = ThreeTracks();
    long at = 0;
    // Track 1 is 75 frames long, and 1 s 30 is 105 frames into it. The address 255 is valid and
    // lies in track 2.
    EXPECT_EQ(toc.Decode(MCI_FORMAT_TMSF, MCI_MAKE_TMSF(1, 0, 1, 30), at), 0u);
    EXPECT_EQ(at, 150 + 105);
    EXPECT_EQ(toc.TrackAt(at), 2);

    // The edges are tight: 2 s 46 into track 3 is 315 + 196 = 511, one past the lead-out, as is
    // 6:61 in MSF. In milliseconds, 6807 is 510.5 frames, where 6800 is still the lead-out.
    const struct {
        DWORD format, value;
    } refused[] = {
        {MCI_FORMAT_TMSF, MCI_MAKE_TMSF(0, 0, 0, 0)},   // no track 0
        {MCI_FORMAT_TMSF, MCI_MAKE_TMSF(4, 0, 0, 0)},   // nor a fourth
        {MCI_FORMAT_TMSF, MCI_MAKE_TMSF(3, 0, 2, 46)},  // a frame past the lead-out
        {MCI_FORMAT_TMSF, MCI_MAKE_TMSF(1, 0, 60, 0)},  // not a time
        {MCI_FORMAT_TMSF, MCI_MAKE_TMSF(1, 0, 0, 75)},
        {MCI_FORMAT_MSF, MCI_MAKE_MSF(0, 1, 74)},       // before track 1
        {MCI_FORMAT_MSF, MCI_MAKE_MSF(0, 6, 61)},
        {MCI_FORMAT_MSF, MCI_MAKE_MSF(0, 3, 0) | 0x01000000},  // a fourth byte
        {MCI_FORMAT_MILLISECONDS, 1990},
        {MCI_FORMAT_MILLISECONDS, 6807},
    };
    for (const auto& r : refused) {
        // The marker shows that a refused value leaves the result untouched.
        at = -1;
        EXPECT_EQ(toc.Decode(r.format, r.value, at), MCIERR_OUTOFRANGE) << std::hex << r.value;
        EXPECT_EQ(at, -1);
    }
    // An unsupported format has an error of its own, apart from that for a value out of range.
    EXPECT_EQ(toc.Decode(MCI_FORMAT_SAMPLES, 0, at), MCIERR_BAD_TIME_FORMAT);
}

TEST(CdToc, LengthsBelongToNoTrackSoTmsfGivesThemAsMsf) {
    const CdToc toc = ThreeTracks();
    // Track 2 is 90 frames, 1 s 15, and track 3 is 195 frames, 2 s 45 or 2600 ms. EncodeLength is
    // static, as a length needs no table to be converted.
    EXPECT_EQ(CdToc::EncodeLength(MCI_FORMAT_TMSF, toc.TrackLength(2)), MCI_MAKE_MSF(0, 1, 15));
    EXPECT_EQ(CdToc::EncodeLength(MCI_FORMAT_MSF, toc.TrackLength(3)), MCI_MAKE_MSF(0, 2, 45));
    EXPECT_EQ(CdToc::EncodeLength(MCI_FORMAT_MILLISECONDS, toc.TrackLength(3)), 2600u);
    EXPECT_EQ(CdToc::EncodeLength(MCI_FORMAT_TMSF, 99L * 4500 + 59 * 75 + 74), MCI_MAKE_MSF(99, 59, 74));
}

TEST(CdToc, ValidityOfATableOfContents) {
    std::string why;
    EXPECT_TRUE(ThreeTracks().Valid(why)) << why;
    // The last track is measured against the lead-out, as in {150, 300} with 300. The hundred
    // equal starts would also be out of order, so the expected message fixes that the number of
    // tracks is checked before their order.
    const struct {
        std::vector<long> starts;
        long leadOut;
        const char* why;
    } bad[] = {
        {{}, 0, "the disc has no track"},
        {{150, 150}, 300, "track 1 is empty or out of order"},
        {{150, 300}, 300, "track 2 is empty or out of order"},
        {{150}, 100L * 4500 + 1, "the disc is longer than 99:59:74"},
        {std::vector<long>(100, 0), 0, "the disc has more than 99 tracks"},
    };
    for (const auto& b : bad) {
        CdToc toc;
        toc.starts = b.starts;
        toc.leadOut = b.leadOut;
        EXPECT_FALSE(toc.Valid(why));
        // The string is shared by the cases, so each refusal has to replace the reason of the one
        // before.
        EXPECT_EQ(why, b.why);
    }
}

}  // namespace

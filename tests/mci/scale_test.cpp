// The transport core's integer scaling against GStreamer's own, which the
// engine uses on the other side of the medium: both must name the same
// sample, frame and millisecond for every time.
#include "platform/mci/transport/Scale.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace mci {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(Scale, KnownCases) {
    struct Case {
        std::uint64_t v, num, den, floor, round;
    };
    const Case cases[] = {
        {0, 44100, kNsPerSecond, 0, 0},
        {1499999, 1, kNsPerMillisecond, 1, 1},       // 1.499999 ms
        {1500000, 1, kNsPerMillisecond, 1, 2},       // a half goes up
        {999999999, 44100, kNsPerSecond, 44099, 44100},
        {3, 1, 2, 1, 2},
        {5, 1, 3, 1, 2},                             // 1.67
        {4, 1, 3, 1, 1},                             // 1.33
        // The product needs more than 64 bits; the result does not.
        {kMax / 2, 4, 8, kMax / 4, kMax / 4 + 1},
        {std::uint64_t{1} << 62, 1000, 1000, std::uint64_t{1} << 62, std::uint64_t{1} << 62},
        // The result does not fit: the largest value.
        {kMax, 2, 1, kMax, kMax},
        {1, 1, 0, kMax, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " * " << c.num << " / " << c.den);
        EXPECT_EQ(ScaleFloor(c.v, c.num, c.den), c.floor);
        EXPECT_EQ(ScaleRound(c.v, c.num, c.den), c.round);
    }
}

TEST(Scale, AgreesWithTheEngine) {
    std::mt19937_64 random(20270103);
    // Times up to a day, and any 64-bit value, by the rates and frame
    // periods of real media.
    const std::uint64_t factors[] = {1,     8000,  11025,  22050,        44100,        48000,       96000,
                                     1001,  24000, 30000,  60000,        kNsPerSecond, kNsPerMillisecond,
                                     1001 * kNsPerSecond, 25 * kNsPerSecond * 1000};
    std::uniform_int_distribution<std::uint64_t> day(0, 86400 * kNsPerSecond);
    std::uniform_int_distribution<std::uint64_t> any;
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t v = i % 2 ? day(random) : any(random);
        const std::uint64_t num = factors[random() % std::size(factors)];
        const std::uint64_t den = factors[random() % std::size(factors)];
        ASSERT_EQ(ScaleFloor(v, num, den), gst_util_uint64_scale(v, num, den)) << v << " * " << num << " / " << den;
        ASSERT_EQ(ScaleRound(v, num, den), gst_util_uint64_scale_round(v, num, den))
            << v << " * " << num << " / " << den;
        ++compared;
    }
    EXPECT_EQ(compared, 20000);
}

}  // namespace
}  // namespace mci

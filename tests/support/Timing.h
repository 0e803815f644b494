// The time bounds of the tests on real media, and the slack that slower
// builds give them: PELLAX_TIME_SLACK (a whole factor, 1 when unset) is set
// by the sanitizer runs, whose instrumented code decodes and mixes several
// times slower than real time on a small machine. Lower bounds (a play that
// must not end early) never take the slack.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace support {

inline int TimeSlack() {
    static const int slack = [] {
        const char* v = std::getenv("PELLAX_TIME_SLACK");
        const int n = v ? std::atoi(v) : 1;
        return n >= 1 ? n : 1;
    }();
    return slack;
}

// Built with a sanitizer: its allocator keeps freed memory aside for a
// while (AddressSanitizer up to 256 MB) and shadows what is in use, so
// bounds on a process's memory hold only in the normal build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// An upper bound or a timeout, widened by the slack.
inline std::int64_t Slack(std::int64_t ms) { return ms * TimeSlack(); }
template <typename Rep, typename Period>
std::chrono::milliseconds Slack(std::chrono::duration<Rep, Period> d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d) * TimeSlack();
}

// The least of `expected` units of sound (frames' worth, samples) that a
// play must deliver, less `tolerance`. An instrumented build on a small
// machine hands sound to the clock late, and late sound is dropped: there
// a play needs to deliver only a share of it, one part in the slack.
inline double LeastHeard(double expected, double tolerance) {
    const int slack = TimeSlack();
    return slack == 1 ? expected - tolerance : expected / slack - tolerance;
}

}  // namespace support

// What the media engine writes to its log while a test runs.
#pragma once

#include <atomic>

namespace support {

// Counts the engine's critical warnings (its checks of how it is used that
// failed) while it lives; they still go to the log.
class EngineCriticals {
public:
    EngineCriticals();
    ~EngineCriticals();
    EngineCriticals(const EngineCriticals&) = delete;
    EngineCriticals& operator=(const EngineCriticals&) = delete;
    int Count() const { return count_.load(); }

private:
    unsigned handler_ = 0;
    std::atomic<int> count_{0};
};

}  // namespace support

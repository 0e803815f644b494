// What GStreamer reports through GLib's log as critical (a failed
// precondition inside it: a call it refused), caught while an instance
// lives, so that a test can fail on it instead of letting it scroll by.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace support {

class GstCriticals {
public:
    GstCriticals();

    // The messages caught since this was made, in order.
    std::vector<std::string> Messages() const;

private:
    std::size_t first_;
};

}  // namespace support

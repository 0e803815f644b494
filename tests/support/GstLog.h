// What GStreamer reports through GLib's log as critical (a failed
// precondition inside it: a call it refused), and its warnings that name
// one of the service's own elements (a pad that got its events out of
// order), caught while an instance lives, so that a test can fail on them
// instead of letting them scroll by.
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

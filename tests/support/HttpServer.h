// A real HTTP server for the tests of streams: lighttpd (with byte ranges)
// serving a folder on a loopback port of its own, ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/MediaFiles.h"

namespace support {

// A TCP port on the loopback that nothing listens on as this returns.
int FreePort();

class HttpServer {
public:
    // `kilobytesPerSecond` (0: no limit) holds each connection to that
    // rate, as a slow network would.
    explicit HttpServer(const std::string& root, int kilobytesPerSecond = 0);
    ~HttpServer() { Stop(); }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    void Stop();
    bool Running() const;
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    TempDir dir_;
    int port_;
    pid_t pid_ = -1;
};

}  // namespace support

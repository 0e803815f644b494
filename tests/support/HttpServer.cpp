// lighttpd for the tests; see HttpServer.h.
#include "tests/support/HttpServer.h"

#include "tests/present/ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

// Runs lighttpd as a child process on a loopback port and waits for it to accept connections. The
// constructor picks the port, writes a configuration into its temporary folder, starts the child
// and polls it with a plain TCP connect. Running makes the same probe later, so it reports whether
// something accepts on the port and not merely that a child was started.
extern char** environ;

namespace support {

namespace {

bool Answers(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

}  // namespace

// Leaving sin_port at 0 makes bind pick an unused port, which getsockname then reads back.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

HttpServer::HttpServer(const std::string& root, int kilobytesPerSecond) : port_(FreePort()) {
    const std::string conf = dir_.File("lighttpd.conf");
    {
        // The block closes the stream, so the whole configuration is on disk before lighttpd opens
        // it.
        std::ofstream out(conf);
        out << "server.document-root = \"" << root << "\"\n"
            << "server.bind = \"127.0.0.1\"\nserver.port = " << port_ << "\n"
            << "server.errorlog = \"" << dir_.File("error.log") << "\"\n"
            << "mimetype.assign = (\".wav\" => \"audio/x-wav\", \".mkv\" => \"video/x-matroska\", "
               "\".m3u8\" => \"application/vnd.apple.mpegurl\", \".ts\" => \"video/mp2t\")\n";
        if (kilobytesPerSecond > 0) out << "connection.kbytes-per-second = " << kilobytesPerSecond << "\n";
    }
    // In a group of its own that goes with the test program, however that ends.
    pid_ = present::test::StartChild({"lighttpd", "-D", "-f", conf});
    // Up to 100 probes 30 ms apart, about three seconds of sleeping. It gives up silently, so a
    // caller learns of failure from Running.
    for (int i = 0; i < 100 && pid_ > 0 && !Answers(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void HttpServer::Stop() {
    if (pid_ > 0) present::test::EndChild(pid_);
}

bool HttpServer::Running() const { return pid_ > 0 && Answers(port_); }

}  // namespace support

// Reading a regular file whole or in parts; see ReadFile.h.
#include "platform/mci/formats/ReadFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mci {

// Opens the file once and keeps any failure to do so in error_, which makes every later read
// return false; ReadAll builds on ReadSome, and both advance the descriptor's own position.
ReadFile::ReadFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot read " + path;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // fd_ stays open on this path, and the destructor closes it.
        error_ = path + " is not a regular file";
        return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

ReadFile::~ReadFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReadFile::ReadSome(void* into, std::size_t size, std::size_t& got) {
    got = 0;
    if (!error_.empty()) return false;
    auto* p = static_cast<unsigned char*>(into);
    while (got < size) {
        const ssize_t n = ::read(fd_, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // The end of the file is still success: asking for 10 bytes with 4 left gives got = 4 and
        // true, which ReadAll turns into false.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadFile::ReadAll(void* into, std::size_t size) {
    std::size_t got = 0;
    return ReadSome(into, size, got) && got == size;
}

}  // namespace mci

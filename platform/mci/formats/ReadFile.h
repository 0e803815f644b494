// A file that the service reads itself (a cue sheet, a MIDI song), opened
// without blocking, so that a FIFO is refused instead of hanging the open,
// and kept only if it is a regular file. The descriptor closes with the
// object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mci {

class ReadFile {
public:
    explicit ReadFile(const std::string& path);
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Empty when the file is open and regular; else why not, in words
    // that name the path ("cannot read P", "P is not a regular file").
    const std::string& Error() const { return error_; }
    std::uint64_t Size() const { return size_; }

    // Reads on from where the last read ended, up to `size` bytes or the
    // end of the file; `got` is what was read. False on a read error.
    bool ReadSome(void* into, std::size_t size, std::size_t& got);
    // Exactly `size` bytes; false on a read error or an early end.
    bool ReadAll(void* into, std::size_t size);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string error_;
};

}  // namespace mci

// Files the programs write. A new file is made beside the target under a
// name of its own (O_CREAT | O_EXCL | O_NOFOLLOW, so nothing planted under
// that name is written through), written, flushed to the disk and renamed
// over the target, and the folder is flushed after it: a reader sees the
// old file or the whole new one, and a failure leaves the old one as it
// was. Only a regular file is ever replaced (never a device, a FIFO, a
// folder, or anything through a symbolic link); a replaced file keeps its
// mode, and its group where the user may set it (its owner too for root).
//
// The temporary name is `NAME.pellax-HOST-PID-N.part`. Leftovers of that
// pattern in the folder whose process is gone (a kill -9 in the middle of
// a write) are removed whenever a writer opens there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win {

// Why a write failed, with what the user needs to know to act on it.
struct FileWriteError {
    enum class Kind {
        None,
        NotRegular,  // the target is a device, FIFO, folder or symbolic link
        NoFolder,    // the folder does not exist
        Denied,      // the folder or the file may not be written
        NoSpace,     // the disk (or the user's quota) is full
        TooLarge,    // more than the file system takes in one file
        Exists,      // the target was there already and was not to be replaced
        Other,
    };
    Kind kind = Kind::None;
    int errorNumber = 0;           // errno of the failed call, 0 if none
    std::uint64_t freeBytes = 0;   // NoSpace: what the disk had free for the user
    std::uint64_t neededBytes = 0; // NoSpace: what the write needed, 0 when not known

    explicit operator bool() const { return kind != Kind::None; }
    // One sentence about `path`: "... is not a regular file; it is not
    // replaced", "the disk is full (1.2 MB free, 40.0 MB needed)", ...
    std::string Text(const std::string& path) const;
};

// A byte count as a person reads it: "512 bytes", "1.5 KB", "4.0 GB".
std::string FormatBytes(std::uint64_t bytes);

class FileWriter {
public:
    struct Options {
        unsigned mode = 0666;  // of a new file, less the umask
        bool replace = true;   // false: an existing target is kept (Commit fails with Exists)
    };

    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();  // a writer not committed removes its temporary file

    // Makes the temporary file for `path`. False (Error() says why) when
    // the target may not be replaced or nothing can be made there.
    bool Open(const std::string& path, const Options& options);
    bool Open(const std::string& path) { return Open(path, Options{}); }

    // The temporary file, open for writing (and seeking, for muxers that
    // go back to a header); -1 when not open.
    int Descriptor() const { return fd_; }
    const std::string& TemporaryPath() const { return tempPath_; }

    // Asks the disk for `bytes` up front, so that a full disk is found
    // before the work; where the file system cannot reserve, nothing.
    bool Reserve(std::uint64_t bytes);
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }

    // Flushes the file, renames it over the target and flushes the folder.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Abandon();

    const FileWriteError& Error() const { return error_; }

private:
    bool SetError(int errorNumber);
    void CloseAll();

    int dirFd_ = -1;
    int fd_ = -1;
    std::string path_;      // the target as given
    std::string name_;      // its last component
    std::string tempName_;  // the temporary's, in the same folder
    std::string tempPath_;
    Options options_;
    std::uint64_t written_ = 0;   // by Write
    std::uint64_t reserved_ = 0;  // by Reserve
    FileWriteError error_;
};

// Writes `data` to `path` through a FileWriter; false with `error` set on failure.
bool WriteFileReplacing(const std::string& path, std::string_view data, FileWriteError* error = nullptr,
                        const FileWriter::Options& options = {});

// A new private file (mode 0600) in `folder` whose name follows the
// temporary pattern for `stem`, so that what a killed process leaves is
// removed as other leftovers are; the caller unlinks it when done. Returns
// the descriptor (-1 on failure) and the name in `path`.
int CreateTemporaryFile(const std::string& folder, const std::string& stem, std::string& path);

// The temporary name that process `pid` gives its `n`-th write of a file
// called `name` on this machine (the pattern above).
std::string TemporaryName(const std::string& name, long pid, unsigned n);

// Removes the leftovers of the temporary pattern in `folder` whose
// process is gone; only regular files of the current user. Returns how
// many went.
int RemoveLeftovers(const std::string& folder);

}  // namespace win

// Files written beside their target and renamed over it; see FileWriter.h.
#include "platform/win/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace win {

namespace {

// Content goes into a new file under a temporary name in the target's folder, which is then
// renamed over the target, so the old file stays whole until the new one is complete. Open clears
// leftovers and creates the temporary file, Reserve and Write fill it, and Commit flushes, closes
// and renames it. Abandon undoes what is unfinished and also runs from the destructor. These calls
// share the two descriptors, the temporary name and error_; once an error is recorded, Reserve,
// Write and Commit fail until the next Open. Temporary names carry host, process id and a counter,
// by which files of dead processes are recognised.
constexpr std::string_view kMarker = ".pellax-";
constexpr std::string_view kSuffix = ".part";
constexpr std::size_t kNameMax = 255;

// The host's name as it goes into a temporary name: letters, digits and
// '-' only, so that the name parses back; leftovers of another machine
// sharing the folder are never taken for ours.
const std::string& HostTag() {
    // Built on first use and kept, so names made and names parsed by this process agree even if
    // the host is renamed meanwhile.
    static const std::string tag = [] {
        // The zeroed buffer and the length one short keep a terminator even when the host name is
        // cut.
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "host");
        std::string t;
        for (const char* c = host; *c && t.size() < 32; ++c)
            t += std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' ? *c : '_';
        return t;
    }();
    return tag;
}

// `name` cut to at most `limit` bytes, not inside a UTF-8 sequence.
std::string CutName(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) return name;
    // name[end] is the first byte dropped; while it is a continuation byte the cut would split a
    // character. For "aé" (three bytes) and a limit of 2, end moves back to 1 and "a" remains.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}


// The process id of a temporary name of this host, or 0 when `name` is
// none (another host's, or not of the pattern).
pid_t LeftoverProcess(const std::string& name) {
    if (name.size() <= kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    // The last marker counts, since the target's own name may contain one.
    const std::size_t marker = name.rfind(kMarker);
    if (marker == std::string::npos) return 0;
    // The marker ends in '-', which the suffix does not contain, so the two cannot overlap and the
    // length cannot wrap. "a.txt.pellax-pc-812-3.part" gives "pc-812-3".
    const std::string fields = name.substr(marker + kMarker.size(), name.size() - kSuffix.size() - marker - kMarker.size());
    // HOST-PID-N: the two numbers are the last two fields.
    const std::size_t second = fields.rfind('-');
    // With second at 0, second - 1 would wrap and the next search would start from the end again.
    if (second == std::string::npos || second == 0) return 0;
    const std::size_t first = fields.rfind('-', second - 1);
    if (first == std::string::npos) return 0;
    // Splitting from the right leaves hyphens in the host part: "build-7-812-3" belongs to host
    // "build-7".
    if (fields.compare(0, first, HostTag()) != 0 || first != HostTag().size()) return 0;
    const std::string pid = fields.substr(first + 1, second - first - 1);
    const std::string n = fields.substr(second + 1);
    auto digits = [](const std::string& s) {
        // At most nine digits keep the value below 10^9, so std::stol cannot throw and the result
        // fits a 32-bit pid_t.
        if (s.empty() || s.size() > 9) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (!digits(pid) || !digits(n)) return 0;
    return static_cast<pid_t>(std::stol(pid));
}

// Deletes files of the temporary pattern whose process on this host is gone and returns how many
// went. Failures are passed over, as cleaning up must not stop the write that follows.
int RemoveLeftoversAt(int dirFd) {
    // closedir closes the descriptor handed to fdopendir, so the listing gets one of its own and
    // the caller's dirFd stays open.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return 0;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return 0;
    }
    int removed = 0;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const pid_t pid = LeftoverProcess(name);
        // Files of this process may belong to another writer still at work. A pid of 0 must not
        // reach kill, where it means the whole process group.
        if (pid <= 0 || pid == self) continue;
        // Alive, or another user's (EPERM): not a leftover.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A matching name alone is not enough: links, folders and other users' files stay.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Splits `path` into its folder ("." for a bare name) and last component.
bool SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        // "/x" gives the folder "/", not an empty string; "a/b/" gives an empty name, which is
        // refused below.
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    return !name.empty() && name != "." && name != "..";
}

int OpenFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not listed: names in it still
    // resolve through a path descriptor (its leftovers are not looked for,
    // and it cannot be flushed).
    if (fd < 0 && errno == EACCES) return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// Shared by all writers of the process; the atomic increment gives threads different numbers.
std::atomic<unsigned> counter{0};

std::string OwnTemporaryName(const std::string& name, unsigned n) { return TemporaryName(name, ::getpid(), n); }

// Opens a new file of the temporary pattern for `name` in `dirFd`.
int OpenNew(int dirFd, const std::string& name, unsigned mode, int flags, std::string& tempName) {
    // O_EXCL refuses a name that is taken, even by a dangling link, and only that failure leads to
    // the next number. Any other error goes back at once with errno set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = OwnTemporaryName(name, counter.fetch_add(1));
        const int fd = ::openat(dirFd, tempName.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                static_cast<::mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

// Only the target's name is shortened, never the tail, because LeftoverProcess needs the tail
// complete. The tail takes 77 bytes at most (32 of them the host), so the subtraction cannot wrap.
std::string TemporaryName(const std::string& name, long pid, unsigned n) {
    const std::string tail = std::string(kMarker) + HostTag() + "-" + std::to_string(pid) + "-" + std::to_string(n) +
                             std::string(kSuffix);
    return CutName(name, kNameMax - tail.size()) + tail;
}

std::string FormatBytes(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double v = static_cast<double>(bytes) / 1024.0;
    int u = 0;
    // Stops at the last unit; the largest 64-bit count is about 16 EiB. 1536 bytes come out as
    // "1.5 KiB".
    while (v >= 1024.0 && u < 5) {
        v /= 1024.0;
        ++u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}

// Only Denied, NoSpace and Other read errorNumber, so code that sets just the kind must use one of
// the others.
std::string FileWriteError::Text(const std::string& path) const {
    switch (kind) {
        case Kind::None: return {};
        case Kind::NotRegular:
            return path + " is not a regular file (it is a device, a pipe, a folder or a symbolic link), so it is "
                          "not replaced";
        case Kind::NoFolder: return "the folder of " + path + " does not exist";
        case Kind::Denied:
            return errorNumber == EROFS ? path + " is on a disk that is mounted read-only"
                                        : "the folder of " + path + " or the file itself may not be written";
        case Kind::NoSpace: {
            std::string t = (errorNumber == EDQUOT ? "the disk quota is used up for " : "the disk is full for ") +
                            path + ": " + FormatBytes(freeBytes) + " free";
            if (neededBytes > 0) t += ", " + FormatBytes(neededBytes) + " needed";
            return t;
        }
        case Kind::TooLarge: return path + " would be larger than its file system allows for one file";
        case Kind::Exists: return path + " exists already";
        case Kind::Other: break;
    }
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

FileWriter::~FileWriter() { Abandon(); }

// Returns false so that callers can write "call == 0 || SetError(errno)" and get the outcome of
// the step.
bool FileWriter::SetError(int errorNumber) {
    using K = FileWriteError::Kind;
    error_.errorNumber = errorNumber;
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT: {
            error_.kind = K::NoSpace;
            struct statvfs vfs {};
            // While Open is creating the file, and once Commit has given up fd_, only the folder
            // is left to ask for free space.
            const int on = fd_ >= 0 ? fd_ : dirFd_;
            if (on >= 0 && ::fstatvfs(on, &vfs) == 0)
                error_.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            break;
        }
        case EFBIG: error_.kind = K::TooLarge; break;
        case EACCES:
        case EPERM:
        case EROFS: error_.kind = K::Denied; break;
        case ENOENT:
        case ENOTDIR: error_.kind = K::NoFolder; break;
        case EEXIST: error_.kind = K::Exists; break;
        case ELOOP:
        case EISDIR: error_.kind = K::NotRegular; break;
        default: error_.kind = K::Other; break;
    }
    return false;
}

bool FileWriter::Open(const std::string& path, const Options& options) {
    Abandon();
    error_ = {};
    written_ = 0;
    reserved_ = 0;
    path_ = path;
    options_ = options;
    std::string folder;
    // A path without a usable last component, such as "docs/" or "..", is reported as not a
    // regular file.
    if (!SplitPath(path, folder, name_)) return SetError(EISDIR);
    dirFd_ = OpenFolder(folder);
    if (dirFd_ < 0) return SetError(errno);
    RemoveLeftoversAt(dirFd_);

    struct stat there {};
    const bool exists = ::fstatat(dirFd_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(there.st_mode)) {
        error_.kind = FileWriteError::Kind::NotRegular;
        CloseAll();
        return false;
    }
    if (exists && !options.replace) {
        error_.kind = FileWriteError::Kind::Exists;
        CloseAll();
        return false;
    }
    fd_ = OpenNew(dirFd_, name_, options.mode, O_RDWR, tempName_);
    if (fd_ < 0) {
        SetError(errno);
        // tempName_ may now hold a name that belongs to someone else. Closing dirFd_ makes a later
        // Abandon skip the unlink.
        CloseAll();
        return false;
    }
    tempPath_ = path.substr(0, path.size() - name_.size()) + tempName_;
    // The rename puts a new file in place of the old one, so owner, group and mode are carried
    // over here. A refusal does not stop the write.
    if (exists) {
        // The owner (for root) and the group go first: a change of owner
        // clears the set-id bits that the mode then sets again.
        if (::geteuid() == 0) {
            (void)::fchown(fd_, there.st_uid, there.st_gid);
        } else if (there.st_gid != ::getegid()) {
            (void)::fchown(fd_, static_cast<uid_t>(-1), there.st_gid);  // where the user is in the group
        }
        (void)::fchmod(fd_, there.st_mode & 07777);
    }
    return true;
}

bool FileWriter::Reserve(std::uint64_t bytes) {
    if (fd_ < 0 || error_) return false;
    if (bytes == 0) return true;
    reserved_ = bytes;
    // Claims the blocks but leaves the size alone, so a full disk shows before any data is written
    // and no zeros trail a shorter content.
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return true;
    const int e = errno;
    if (e == EOPNOTSUPP || e == ENOSYS || e == EINVAL) return true;  // nothing to reserve with here
    SetError(e);
    if (error_.kind == FileWriteError::Kind::NoSpace) error_.neededBytes = bytes;
    return false;
}

bool FileWriter::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || error_) return false;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(errno);
            // written_ + size is the total of the data so far: 600 written and 200 left give 800,
            // or 1000 if that much was reserved.
            if (error_.kind == FileWriteError::Kind::NoSpace) error_.neededBytes = std::max(reserved_, written_ + size);
            return false;
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0) return SetError(EIO);
        at += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool FileWriter::Commit() {
    if (fd_ < 0 || error_) {
        // Commit without an open file, for instance a second time, ends here; an earlier error is
        // kept.
        if (!error_) SetError(EBADF);
        Abandon();
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    bool ok = ::fsync(fd_) == 0 || SetError(errno);
    const int fd = fd_;
    // Cleared before the close so that Abandon cannot close the same number again.
    fd_ = -1;
    ok = (::close(fd) == 0 || SetError(errno)) && ok;
    if (ok) {
        // What is there now (it may have changed since Open) is replaced
        // only if it is a regular file; a new name is never taken over.
        struct stat there {};
        const bool exists = ::fstatat(dirFd_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && !S_ISREG(there.st_mode)) {
            error_.kind = FileWriteError::Kind::NotRegular;
            ok = false;
        } else if (exists && !options_.replace) {
            ok = SetError(EEXIST);
        } else if (exists) {
            ok = ::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) == 0 || SetError(errno);
        } else if (::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_NOREPLACE) == 0) {
            ok = true;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the flag: a link fails just the same
            // when the name is taken.
            ok = ::linkat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), 0) == 0 || SetError(errno);
            // After the link both names lead to the same file, and only the temporary one is
            // removed.
            if (ok) ::unlinkat(dirFd_, tempName_.c_str(), 0);
        } else if (errno == EEXIST && options_.replace) {
            // Made by someone else in the meantime: replaced as any file.
            ok = ::fstatat(dirFd_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode);
            if (!ok) error_.kind = FileWriteError::Kind::NotRegular;
            ok = ok && (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) == 0 || SetError(errno));
        } else {
            ok = SetError(errno);
        }
    }
    if (ok) {
        // The name has moved to the target; clearing it keeps Abandon from trying to unlink it.
        tempName_.clear();
        // The rename itself is on the disk only once the folder is.
        if (::fsync(dirFd_) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF) ok = SetError(errno);
    }
    Abandon();
    // False after a failed folder flush does not mean the old file is still there: the rename has
    // already happened.
    return ok;
}

void FileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Needs dirFd_, so it comes before CloseAll. Repeated calls find nothing left to do.
    if (!tempName_.empty() && dirFd_ >= 0) ::unlinkat(dirFd_, tempName_.c_str(), 0);
    tempName_.clear();
    CloseAll();
}

void FileWriter::CloseAll() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
}

bool WriteFileReplacing(const std::string& path, std::string_view data, FileWriteError* error,
                        const FileWriter::Options& options) {
    FileWriter writer;
    // The first failing step skips the rest, and the writer's destructor then removes the
    // temporary file.
    const bool ok = writer.Open(path, options) && writer.Reserve(data.size()) && writer.Write(data) && writer.Commit();
    if (error) *error = writer.Error();
    return ok;
}

// Returns an open descriptor that the caller must close, or -1 with errno set and path untouched.
// The file remains until the caller deletes it or a cleanup finds this process gone.
int CreateTemporaryFile(const std::string& folder, const std::string& stem, std::string& path) {
    const int dirFd = OpenFolder(folder);
    if (dirFd < 0) return -1;
    RemoveLeftoversAt(dirFd);
    std::string name;
    const int fd = OpenNew(dirFd, stem, 0600, O_RDWR, name);
    // close may overwrite errno, which the caller needs from OpenNew.
    const int saved = errno;
    ::close(dirFd);
    if (fd >= 0) path = (folder == "/" ? std::string() : folder) + "/" + name;
    errno = saved;
    return fd;
}

int RemoveLeftovers(const std::string& folder) {
    const int dirFd = OpenFolder(folder);
    if (dirFd < 0) return 0;
    const int n = RemoveLeftoversAt(dirFd);
    ::close(dirFd);
    return n;
}

}  // namespace win

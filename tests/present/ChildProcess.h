// Processes that the ui fixtures start (the X server, the window manager,
// the programs under test). Each runs in a process group of its own and is
// killed by the kernel when the test program ends, however it ends (a
// failed assertion, an abort, a crash), so that nothing a test started
// outlives it; EndChild ends the whole group at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace present::test {

struct ChildOptions {
    int fd3 = -1;        // becomes the child's descriptor 3 (Xvfb's -displayfd); others
                         // the child should not keep are to be close-on-exec
    bool quiet = false;  // standard output and error to /dev/null
};

// Starts `argv` (looked up on PATH); -1 when it cannot be started.
inline pid_t StartChild(const std::vector<std::string>& argv, ChildOptions options = {}) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        // Either side may run first: the group exists before anyone signals it.
        if (pid > 0) setpgid(pid, pid);
        return pid;
    }
    // The child: only calls that are safe between fork and exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the test program is already gone
    if (options.fd3 == 3) {
        fcntl(3, F_SETFD, 0);  // kept across exec
    } else if (options.fd3 >= 0) {
        dup2(options.fd3, 3);  // the copy is kept across exec
        close(options.fd3);
    }
    if (options.quiet) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            if (null > 3) close(null);
        }
    }
    execvp(args[0], args.data());
    _exit(127);
}

// Ends the child's group: SIGTERM, then SIGKILL after `grace`; waits for
// the child and sets `pid` to -1.
inline void EndChild(pid_t& pid, std::chrono::milliseconds grace = std::chrono::seconds(5)) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What the child started in its group goes too.
    kill(-pid, SIGKILL);
    pid = -1;
}

}  // namespace present::test

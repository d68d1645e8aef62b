// Faults the kernel itself makes in a test process: a seccomp filter makes a
// system call fail with the error a test picks, as a full quota, a failing
// disk or a file system without O_TMPFILE would. A filter stays for the
// life of the process and its children, so a test puts one in a child
// process (EXPECT_EXIT, fork), or a whole test program runs under one.
#ifndef TAMSEL_TESTS_SYSTEMCALLFAULTS_H
#define TAMSEL_TESTS_SYSTEMCALLFAULTS_H

#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace syscall_faults {

inline bool Install(sock_filter* filter, size_t count) {
    const sock_fprog program = {static_cast<unsigned short>(count), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

template <size_t kCount>
bool Install(sock_filter (&filter)[kCount]) {
    return Install(filter, kCount);
}

// A filter that answers the system calls `numbers` with action and lets
// every other call go.
inline std::vector<sock_filter> FilterOf(const std::vector<unsigned>& numbers, unsigned action) {
    const unsigned count = static_cast<unsigned>(numbers.size());
    std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (unsigned i = 0; i < count; ++i)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, numbers[i], static_cast<unsigned char>(count - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    return filter;
}

// Every call of the system calls `numbers` fails with error: all the calls
// that do one thing (listxattr, llistxattr and flistxattr, say), so that a
// test holds whichever of them the library makes.
inline bool FailSystemCalls(const std::vector<unsigned>& numbers, int error) {
    std::vector<sock_filter> filter = FilterOf(numbers, SECCOMP_RET_ERRNO | static_cast<unsigned>(error));
    return Install(filter.data(), filter.size());
}

// openat refuses O_TMPFILE, as some file systems (NFS) do, so that saves
// write named files.
inline bool RefuseNamelessFiles() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        // The flags' low 32 bits.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return Install(filter);
}

// Stops this thread at every call of the system calls `numbers`, runs seen
// with the call on another thread meanwhile, then lets the call go on: a test
// sees the state just before each step, as another process could see it.
// That thread is made before the filter, which so leaves it free.
inline bool WatchSystemCalls(const std::vector<unsigned>& numbers, std::function<void(const seccomp_data&)> seen) {
    std::vector<sock_filter> filter = FilterOf(numbers, SECCOMP_RET_USER_NOTIF);
    const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    std::promise<int> listener;
    std::thread watcher([seen = std::move(seen), descriptor = listener.get_future()]() mutable {
        const int notifications = descriptor.get();
        for (;;) {
            seccomp_notif call = {};
            if (ioctl(notifications, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
                if (errno == EINTR) continue;
                return;
            }
            seen(call.data);
            seccomp_notif_resp go_on = {call.id, 0, 0, SECCOMP_USER_NOTIF_FLAG_CONTINUE};
            ioctl(notifications, SECCOMP_IOCTL_NOTIF_SEND, &go_on);
        }
    });
    watcher.detach();
    const int notifications = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                                  ? static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                                             SECCOMP_FILTER_FLAG_NEW_LISTENER, &program))
                                  : -1;
    listener.set_value(notifications);
    return notifications >= 0;
}

// With TAMSEL_TEST_NAMED_TEMPORARIES=1 in its environment a test program runs
// whole with O_TMPFILE refused, so that every save test also covers the
// named temporary files that file systems without it get.
inline bool RefuseNamelessFilesIfAsked() {
    const char* asked = getenv("TAMSEL_TEST_NAMED_TEMPORARIES");
    if (!asked || asked[0] != '1') return false;
    if (!RefuseNamelessFiles()) {
        perror("TAMSEL_TEST_NAMED_TEMPORARIES: seccomp");
        abort();
    }
    return true;
}

// Whether this program runs with O_TMPFILE refused.
inline const bool g_namelessFilesRefused = RefuseNamelessFilesIfAsked();

}  // namespace syscall_faults

#endif

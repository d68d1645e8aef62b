// Faults the kernel itself makes in a test process: a seccomp filter makes a
// system call fail with the error a test picks, as a full quota, a failing
// disk or a file system without O_TMPFILE would. A filter stays for the
// life of the process and its children, so a test puts one in a child
// process (EXPECT_EXIT, fork), or a whole test program runs under one.
#ifndef TAMSEL_TESTS_SYSTEMCALLFAULTS_H
#define TAMSEL_TESTS_SYSTEMCALLFAULTS_H

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace syscall_faults {

template <size_t kCount>
bool Install(sock_filter (&filter)[kCount]) {
    const sock_fprog program = {static_cast<unsigned short>(kCount), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Every call of the system call `number` fails with error.
inline bool FailSystemCall(unsigned number, int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return Install(filter);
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

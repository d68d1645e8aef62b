// Preloaded into the tool by the tool tests: fsync of a folder fails with
// EIO, as on a failing disk, once the rename it would record is done; files
// sync as they do.
#include <errno.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Exported, though the build hides what it does not name.
extern "C" __attribute__((visibility("default"))) int fsync(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, descriptor));
}

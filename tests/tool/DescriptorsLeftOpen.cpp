// Preloaded into the tool by the tool tests: when the tool exits, names on
// standard error each descriptor open then that was not open when it
// started, so that a command that leaves a file or folder open fails its
// case whatever it prints.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const int kWatched = 1024;
bool g_openAtStart[kWatched];

// Marks the descriptors this process has open, but for the one that lists them.
void MarkOpen(bool* open) {
    DIR* entries = opendir("/proc/self/fd");
    if (!entries) return;
    while (const dirent* entry = readdir(entries)) {
        const int descriptor = atoi(entry->d_name);
        if (entry->d_name[0] != '.' && descriptor != dirfd(entries) && descriptor < kWatched) open[descriptor] = true;
    }
    closedir(entries);
}

__attribute__((constructor)) void AtStart() { MarkOpen(g_openAtStart); }

__attribute__((destructor)) void AtExit() {
    bool open[kWatched] = {};
    MarkOpen(open);
    for (int descriptor = 0; descriptor < kWatched; ++descriptor)
        if (open[descriptor] && !g_openAtStart[descriptor]) fprintf(stderr, "descriptor %d left open\n", descriptor);
}

}  // namespace

// A file system backend for tests: every call goes to the platform's own
// backend, except the faults a test plans here. It takes no heap memory, so
// that it leaves allocation counts alone.
#ifndef TAMSEL_TESTS_FAULTYFILESYSTEM_H
#define TAMSEL_TESTS_FAULTYFILESYSTEM_H

namespace faulty_fs {

// Forgets the planned faults and the counts.
void Reset();
// The Nth call of Write after Reset writes part of its bytes and fails, as a
// full disk does.
void FailWriteNumber(int number);
// The next CommitReplacement fails before the new file is in place.
void FailCommit();
// The next CommitReplacement puts the new file in place and then fails to
// sync its folder, as on a failing disk.
void FailFolderSync();
// Whether a planned fault was made since Reset.
bool FaultMade();
// Calls of Write since Reset.
int WriteCalls();

}  // namespace faulty_fs

#endif

// A small file system over a folder, for tests of a full or read-only data
// folder: a tmpfs of a given size, mounted in a mount namespace of the test
// program's own, so that nothing outside the program sees it and it goes
// with the program.
//
//   SMALL_DISK_PROGRAM();   // once, at file scope: the namespace, made before any thread starts
//   ...
//   testing_support::SmallDisk disk(dir + "/Documents", 64 * 1024);
//   if (!disk.mounted()) GTEST_SKIP() << testing_support::SmallDisk::why();
//   disk.fill();          // no byte left: every write fails with ENOSPC
//   disk.unfill();
//   disk.readOnly(true);  // every write fails with EROFS
//
// Mounting needs root (CAP_SYS_ADMIN); without it mounted() is false. The
// folder is made when missing; what it held is hidden while the disk is
// mounted. Unmounted by the destructor. Test thread only.
#pragma once
#include <cstddef>
#include <string>

namespace testing_support {

class SmallDisk {
public:
    SmallDisk(const std::string& folder, size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Writes a filler file until the disk is full; false when no filler
    // could be made.
    bool fill();
    // Removes the filler.
    void unfill();
    bool readOnly(bool on);

    // Called by SMALL_DISK_PROGRAM's static initialiser: true when the
    // program has a mount namespace of its own.
    static bool enterPrivateNamespace();
    // Why no disk can be mounted (for a skipped test).
    static std::string why();

private:
    std::string folder_;
    size_t bytes_;
    bool mounted_ = false;
};

}  // namespace testing_support

#define SMALL_DISK_PROGRAM() \
    static const bool smallDiskNamespace_ = testing_support::SmallDisk::enterPrivateNamespace()

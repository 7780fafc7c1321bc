/*
 * Mounts a size-limited tmpfs over a folder and can fill it or switch it to read-only.
 * enterPrivateNamespace() must succeed first; it sets g_private, without which the constructor
 * mounts nothing. Later calls depend on mounted_, and g_why keeps the latest reason for a failure.
 */
#include "support/SmallDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testing_support {

namespace {
bool g_private = false;
std::string g_why = "the program has no mount namespace of its own (SMALL_DISK_PROGRAM)";
}  // namespace

bool SmallDisk::enterPrivateNamespace() {
    // Moves only the calling thread to a new namespace; threads started later inherit it, so this
    // has to run before there are others.
    if (::unshare(CLONE_NEWNS) != 0) {
        g_why = std::string("no mount namespace: ") + std::strerror(errno) + " (mounting needs root)";
        return false;
    }
    // Nothing mounted here may reach the system's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_why = std::string("mounts cannot be made private: ") + std::strerror(errno);
        return false;
    }
    // Set only after both steps worked, so no disk is mounted where the system could see it.
    g_private = true;
    return true;
}

std::string SmallDisk::why() { return g_why; }

SmallDisk::SmallDisk(const std::string& folder, size_t bytes) : folder_(folder), bytes_(bytes) {
    if (!g_private) return;
    ::mkdir(folder.c_str(), 0755);
    // For 64 * 1024 bytes this reads "size=65536,mode=0755".
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) g_why = std::string("tmpfs not mounted: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the disk out of the folder even while a file on it is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill() {
    if (!mounted_) return false;
    const std::string path = folder_ + "/.filler";
    // O_APPEND lets a second fill() carry on after an existing filler instead of overwriting it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return false;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    // The last partial block.
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
    return true;
}

void SmallDisk::unfill() { std::remove((folder_ + "/.filler").c_str()); }

bool SmallDisk::readOnly(bool on) {
    if (!mounted_) return false;
    const std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
    // A remount replaces the mount flags, so nosuid and nodev are given again. Going read-only
    // fails while a file on the disk is open for writing.
    unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0);
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

}  // namespace testing_support

#include "tools/standin_core/cache_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/standin_core/config_check.h"

namespace standin_core {

CacheFileLock::CacheFileLock(std::string path) : path_(std::move(path)) {
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    throw CoreError("start service: initialize cache-file: open " + path_ + ": " +
                    std::strerror(errno));
  }
  // The database of a real core waits for its lock with a time-out; not
  // waiting at all keeps the failure inside the client's one-second start
  // check, so the client sees the exit and can clear the cache and retry.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    close(fd_);
    fd_ = -1;
    throw CoreError(reason == EWOULDBLOCK
                        ? std::string("start service: initialize cache-file: timeout")
                        : "start service: initialize cache-file: lock " + path_ + ": " +
                              std::strerror(reason));
  }
}

CacheFileLock::~CacheFileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace standin_core

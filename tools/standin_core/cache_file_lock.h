#pragma once
// The core's cache database, held under an exclusive lock for as long as the
// core runs, so a second core on the same file fails at start.
#include <string>

namespace standin_core {

class CacheFileLock {
 public:
  // Creates the file when missing and locks it without waiting; throws
  // CoreError when it cannot be opened or another process holds the lock.
  explicit CacheFileLock(std::string path);
  ~CacheFileLock();
  CacheFileLock(const CacheFileLock&) = delete;
  CacheFileLock& operator=(const CacheFileLock&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace standin_core

#pragma once
// What /proc says of a process the test started or watches.
#include <fstream>
#include <string>

namespace testing_support {

// Whether the process is gone: no entry, or a zombie waiting for its reaper.
inline bool processGone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace testing_support

#pragma once
// Reading what the services logged from the in-memory ring.
#include <string>
#include <string_view>
#include <vector>

#include "app/services/log/log_buffer.h"

namespace test_services {

// The ring's messages that contain `text`, oldest first.
inline std::vector<std::string> ringLinesWith(std::string_view text) {
  std::vector<std::string> lines;
  for (const app::LogEntry& entry : app::LogBuffer::instance().entries()) {
    if (entry.message.find(text) != std::string::npos) lines.push_back(entry.message);
  }
  return lines;
}

// Where the first message containing `text` sits in the ring; -1 if none.
inline int ringIndexOf(std::string_view text) {
  const auto entries = app::LogBuffer::instance().entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].message.find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace test_services

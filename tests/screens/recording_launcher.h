#pragma once
// The desktop's browser, as the url launcher plug-in reaches it: the
// addresses the screens asked it to open.
#include <string>
#include <vector>

#include "embedding/plugins.h"

namespace screen_test {

class RecordingLauncher final : public embedding::UrlLauncher {
 public:
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace screen_test

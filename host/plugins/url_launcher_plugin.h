#pragma once
// Opens addresses with the desktop's default handler (UrlLauncher).
#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace host {

class UrlLauncherPlugin final : public embedding::UrlLauncher {
 public:
  bool openUrl(const std::string& url) override;
};

void registerUrlLauncherPlugin(embedding::AppView& view);

}  // namespace host

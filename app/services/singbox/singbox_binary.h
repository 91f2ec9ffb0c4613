#pragma once
// The files the core needs in the support directory: the core program,
// installed from the application's assets; the two rule sets, shipped with
// it and refreshed from the network through the running proxy; the path of
// the configuration file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/task.h"

namespace app {

class SingboxBinary {
 public:
  static constexpr const char* kCoreAsset = "assets/singbox/sing-box";

  // True when it installed the core now, false when it was in place. Raises
  // "singbox.binary_not_found" or "singbox.permission_failed".
  static Task<bool> ensureBinaryFromAssetsIfMissing();
  // The installed core; else a core file beside the program; else the
  // installed core's path anyway.
  static std::string resolveRunnableBinaryPath();
  static std::string configPath();
  // Downloads the rule sets through the core's mixed inbound on `port`.
  // Never raises; a failed file keeps the previous one.
  static Task<void> updateRuleSetsViaProxy(int port, std::string baseUrl = defaultRuleSetBase());

  static std::string _baseDir();
  static std::string _binaryPath();
  static bool _isBinaryReady();
  static std::optional<std::int64_t> _assetBinarySize();
  static Task<void> _atomicWriteBinary(std::string path, std::string bytes);
  static Task<std::optional<std::string>> _tryLoadArchOrFallback(std::string name);
  static Task<std::optional<std::string>> _tryLoadAssetBytes(std::string name);
  static Task<std::optional<std::string>> _tryLoadAssetBytesWithLocalFallback(std::string name);
  static std::vector<std::string> _buildLocalAssetCandidates(const std::string& name);
  static Task<void> _copyRuleSetsFromAssets();

 private:
  static std::string defaultRuleSetBase();
};

}  // namespace app

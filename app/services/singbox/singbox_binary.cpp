#include "app/services/singbox/singbox_binary.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <stdexcept>

#include "app/config/implementation_settings.h"
#include "app/platform/assets.h"
#include "app/platform/command.h"
#include "app/platform/file_io.h"
#include "app/platform/localization.h"
#include "app/platform/paths.h"
#include "app/runtime/app_error.h"
#include "app/services/http/http_client.h"
#include "app/services/log/app_logger.h"
#include "embedding/project.h"

namespace app {
namespace {

constexpr auto kRuleSetConnectTimeout = std::chrono::seconds(15);
constexpr auto kRuleSetTotalTimeout = std::chrono::minutes(3);
// The country rule sets weigh a few hundred kilobytes.
constexpr std::size_t kMaxRuleSetBytes = 16 * 1024 * 1024;

// `name` is the file name both under assets/singbox/ and in the support directory. `path` is
// appended to the base URL as it stands and starts with a slash, so the base must not end in one.
struct RuleSetSource {
  const char* name;
  const char* path;
};
// The configuration's route section names the same two files, so a renamed file has to change in
// both places.
constexpr RuleSetSource kRuleSets[] = {
    {"geoip-cn.srs", "/SagerNet/sing-geoip/rule-set/geoip-cn.srs"},
    {"geosite-cn.srs", "/SagerNet/sing-geosite/rule-set/geosite-cn.srs"},
};

std::string joined(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

std::string currentDirectory() {
  gchar* cwd = g_get_current_dir();
  std::string result(cwd);
  g_free(cwd);
  return result;
}

}  // namespace

std::string SingboxBinary::_baseDir() {
  return supportDirectory();
}

std::string SingboxBinary::_binaryPath() {
  return joined(_baseDir(), "core");
}

std::string SingboxBinary::configPath() {
  return joined(_baseDir(), "config.json");
}

std::string SingboxBinary::defaultRuleSetBase() {
  return implementationSettings().rulesetBaseUrl;
}

// The rule sets are copied before the early return, so they are looked after on every call, even
// when the core is already in place.
Task<bool> SingboxBinary::ensureBinaryFromAssetsIfMissing() {
  Task<void> copyingRuleSets = _copyRuleSetsFromAssets();
  co_await copyingRuleSets;
  if (_isBinaryReady()) {
    appLogger.info("[SingboxBinary] binary already exists, skipping import");
    co_return false;
  }
  appLogger.info(std::string("[SingboxBinary] importing binary: arch=n/a, fallback=") + kCoreAsset);
  Task<std::optional<std::string>> loading = _tryLoadArchOrFallback(kCoreAsset);
  const std::optional<std::string> bytes = co_await loading;
  if (!bytes) throw AppError(tr("singbox.binary_not_found", kCoreAsset));
  appLogger.info("[SingboxBinary] loaded raw binary: " + std::to_string(bytes->size()) + " bytes");
  const std::string core = _binaryPath();
  Task<void> writing = _atomicWriteBinary(core, *bytes);
  co_await writing;
  // The rename puts a newly written file at the path, so the execute permission has to be given
  // again after each import.
  Task<CommandResult> permitting = runCommand({"chmod", "+x", core});
  const CommandResult chmod = co_await permitting;
  if (chmod.exitCode != 0) throw AppError(tr("singbox.permission_failed", chmod.standardError));
  co_return true;
}

// Ready means that a core file exists and its size does not contradict the shipped one. An
// installed file of 1000 bytes against a shipped one of 1200 gives false and leads to a new
// import.
bool SingboxBinary::_isBinaryReady() {
  const std::optional<std::int64_t> installed = fileLength(_binaryPath());
  if (!installed) return false;
  // A changed size is the only sign of a new core version.
  const std::optional<std::int64_t> shipped = _assetBinarySize();
  // When the shipped size cannot be read there is nothing to compare with, and the installed core
  // is kept.
  if (shipped && *shipped != *installed) {
    appLogger.info("[SingboxBinary] asset binary size changed (" + std::to_string(*installed) +
                   " → " + std::to_string(*shipped) + "), will re-import");
    return false;
  }
  return true;
}

// Measures the bundle's asset only. A core that came from one of the fallback places is not
// compared with its source.
std::optional<std::int64_t> SingboxBinary::_assetBinarySize() {
  return fileLength(Assets::bundle().path(kCoreAsset));
}

// The temporary file lies beside the target, so the rename stays within one file system and
// replaces the old core in one step. A failed write leaves the old core untouched, and a core that
// is still running keeps its old file, which Linux would not let anyone write into.
Task<void> SingboxBinary::_atomicWriteBinary(std::string path, std::string bytes) {
  const std::string temporary = path + ".new";
  appLogger.info("[SingboxBinary] atomic write: " + temporary + " → " + path);
  Task<void> writing = writeWholeFile(temporary, std::move(bytes));
  co_await writing;
  if (g_rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::runtime_error("cannot rename " + temporary + ": " + g_strerror(errno));
  }
  appLogger.info("[SingboxBinary] atomic rename done");
}

Task<std::optional<std::string>> SingboxBinary::_tryLoadArchOrFallback(std::string name) {
  // One core build per bundle: there is no per-architecture asset to prefer.
  Task<std::optional<std::string>> loading = _tryLoadAssetBytesWithLocalFallback(std::move(name));
  co_return co_await loading;
}

// A failed read becomes an empty result, which lets the caller go on to the fallback places.
Task<std::optional<std::string>> SingboxBinary::_tryLoadAssetBytes(std::string name) {
  try {
    Task<std::string> reading = readWholeFile(Assets::bundle().path(name));
    co_return co_await reading;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

Task<std::optional<std::string>> SingboxBinary::_tryLoadAssetBytesWithLocalFallback(
    std::string name) {
  Task<std::optional<std::string>> loading = _tryLoadAssetBytes(name);
  std::optional<std::string> bytes = co_await loading;
  if (bytes) co_return bytes;
  for (const std::string& candidate : _buildLocalAssetCandidates(name)) {
    if (!fileExists(candidate)) continue;
    try {
      Task<std::string> reading = readWholeFile(candidate);
      // The await has to stay inside the try block: that is where a read error surfaces, and
      // catching it here moves the loop to the next candidate.
      co_return co_await reading;
    } catch (const std::exception&) {
      // Unreadable: try the next place.
    }
  }
  co_return std::nullopt;
}

std::vector<std::string> SingboxBinary::_buildLocalAssetCandidates(const std::string& name) {
  const std::string exe = embedding::Project::executableDirectory();
  return {
      joined(currentDirectory(), name),
      joined(exe + "/data", name),        // the bundle's data folder
      joined(exe, name),                  // assets directly beside the program
      joined(exe + "/../Resources", name),  // a resources folder one level up
  };
}

// Tests existence only, so an installed core wins whatever its size. The last return may name a
// file that does not exist.
std::string SingboxBinary::resolveRunnableBinaryPath() {
  const std::string core = _binaryPath();
  if (fileExists(core)) return core;
  for (const std::string& candidate : _buildLocalAssetCandidates(kCoreAsset)) {
    if (fileExists(candidate)) return candidate;
  }
  return core;
}

Task<void> SingboxBinary::_copyRuleSetsFromAssets() {
  for (const RuleSetSource& ruleSet : kRuleSets) {
    const std::string name = ruleSet.name;
    // Each rule set has its own try block, so a failure with the first does not keep the second
    // from being copied.
    try {
      Task<std::optional<std::string>> loading =
          _tryLoadAssetBytesWithLocalFallback("assets/singbox/" + name);
      const std::optional<std::string> bytes = co_await loading;
      if (!bytes) continue;
      const std::string target = joined(_baseDir(), name);
      const std::optional<std::int64_t> existing = fileLength(target);
      // Equal size counts as unchanged and saves the write.
      if (existing && *existing == static_cast<std::int64_t>(bytes->size())) continue;
      Task<void> writing = writeWholeFile(target, *bytes);
      co_await writing;
      appLogger.info("[SingboxBinary] copied rule-set: " + name + " (" +
                     std::to_string(bytes->size()) + " bytes)");
    } catch (const std::exception& error) {
      appLogger.debug("[SingboxBinary] rule-set " + name + " not in assets (non-fatal): " +
                      error.what());
    }
  }
}

Task<void> SingboxBinary::updateRuleSetsViaProxy(int port, std::string baseUrl) {
  HttpClientOptions options;
  options.proxyUrl = "http://127.0.0.1:" + std::to_string(port);
  options.connectTimeout = kRuleSetConnectTimeout;
  options.totalTimeout = kRuleSetTotalTimeout;
  options.maxBodyBytes = kMaxRuleSetBytes;
  options.responseType = ResponseType::text;
  HttpClient client(std::move(options));
  for (const RuleSetSource& ruleSet : kRuleSets) {
    const std::string name = ruleSet.name;
    try {
      Task<HttpResponse> downloading = client.get(baseUrl + ruleSet.path);
      const HttpResponse response = co_await downloading;
      if (response.status != 200 || response.text.empty()) continue;
      Task<void> writing = writeWholeFile(joined(_baseDir(), name), response.text);
      co_await writing;
      appLogger.info("[SingboxBinary] updated rule-set: " + name + " (" +
                     std::to_string(response.text.size()) + " bytes)");
    } catch (const std::exception& error) {
      appLogger.debug("[SingboxBinary] rule-set update failed for " + name + ": " + error.what());
    }
  }
  client.close();
}

}  // namespace app

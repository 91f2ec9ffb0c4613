#include "app/services/singbox/singbox_service.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <csignal>
#include <stdexcept>

#include "app/models/text_trim.h"
#include "app/platform/child_process.h"
#include "app/platform/command.h"
#include "app/platform/file_io.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/runtime/app_error.h"
#include "app/runtime/deferred.h"
#include "app/runtime/sleep.h"
#include "app/runtime/worker_thread.h"
#include "app/services/crypto_helper.h"
#include "app/services/log/app_logger.h"
#include "app/services/native_plugins.h"
#include "app/services/singbox/chain_proxy_store.h"
#include "app/services/singbox/routing_rule_store.h"
#include "app/services/singbox/installed_core_check.h"
#include "app/services/singbox/singbox_binary.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_state.h"
#include "app/services/singbox/traffic_monitor.h"

namespace app {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartCheck = 1s;
constexpr auto kPlainConfigLifetime = 3s;
constexpr auto kReloadWait = 2s;
constexpr auto kStopGrace = 3s;
constexpr auto kKillGrace = 2s;
constexpr auto kOrphanGrace = 2s;
constexpr int kPortSearchSpan = 20;
// The core may log for days, and only the last lines explain a failure: its
// standard error is kept to the last 64 KiB, its standard output dropped.
constexpr ChildCapture kCoreCapture{.standardOutput = 0, .standardError = 64 * 1024};
// The lookup name in the secret store. Under another name the stored key would not be found and
// _getConfigKey would make a new one.
constexpr const char* kConfigKeySecret = "singbox_config_key";
// Written to the core's file with setcap: network administration for the TUN device, ports below
// 1024, and reading past file permissions. The suffix makes them effective and permitted as soon
// as the program runs.
constexpr const char* kTunCapabilities = "cap_net_admin,cap_net_bind_service,cap_dac_read_search+ep";
constexpr const char* kCacheFiles[] = {"cache.db", "cache.db-journal", "cache.db.lock",
                                       "cache.db-wal", "cache.db-shm"};

std::string boolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace

struct LaunchResult {
  int exitCode = ChildProcess::kRunning;
  std::shared_ptr<ChildProcess> process;  // set while it still runs
  std::string standardError;
};

namespace {


bool mentionsCacheDamage(std::string text) {
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  // Deliberately broad words: a match costs only one cleared cache and one more launch, and is
  // looked at only after the core has exited early.
  for (const char* word : {"cache.db", "database", "flock", "timeout"}) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// The last non-blank line of the core's error output.
std::string lastErrorLine(std::string_view errorText) {
  // Trimming first drops trailing blank lines, so "starting\nbad port\n\n" gives "bad port". Blank
  // output gives an empty text, for which startWithConfig uses its message without detail.
  std::string_view text = trimmed(errorText);
  while (!text.empty()) {
    const std::size_t newline = text.rfind('\n');
    const std::string_view line = newline == std::string_view::npos ? text : text.substr(newline + 1);
    if (!trimmed(line).empty()) return std::string(line);
    if (newline == std::string_view::npos) break;
    text = text.substr(0, newline);
  }
  return {};
}

std::shared_ptr<embedding::SystemProxy> systemProxyPlugin() {
  auto proxy = NativePlugins::systemProxy();
  // Throwing here means the callers can use the result without a null check.
  if (!proxy) throw PluginError("[SingboxService] no system proxy facility registered");
  return proxy;
}

}  // namespace

SingboxService::SingboxService(Preferences& preferences, SecretStore& secrets)
    : preferences_(preferences), secrets_(secrets) {}

SingboxService::~SingboxService() {
  lifetime_.end();
  traffic_.stop();
  // Its clean-up will not run now: the plain configuration holds secrets.
  if (state_.plainConfigPath) g_unlink(state_.plainConfigPath->c_str());
}

// Starts the core on the plain configuration and waits a second: a core
// still running then counts as started, even if it fails later.
Task<LaunchResult> SingboxService::launchOnce(std::string core, std::string plain) {
  std::shared_ptr<ChildProcess> process = ChildProcess::start({core, "run", "-c", plain}, kCoreCapture);
  state_.currentProcess = process;
  std::weak_ptr<ChildProcess> weak = process;
  // An exit within the start check is the launch's failure, reported by the
  // start itself; only a later one, of the core still current, is news.
  auto started = std::make_shared<bool>(false);
  process->onExit([this, weak, started, alive = lifetime_.guard()] {
    const auto ended = weak.lock();
    if (!alive || !state_.currentProcess || state_.currentProcess != ended) return;
    state_.currentProcess = nullptr;
    if (*started && !state_.reloadWaiting && state_.onCoreExited) {
      appLogger.warning("[SingboxService] the core exited on its own, code " +
                        std::to_string(ended->exitCode()));
      state_.onCoreExited(lastErrorLine(ended->standardError()));
    }
  });
  Task<bool> checking = process->waitForExit(kStartCheck);
  const bool exited = co_await checking;
  LaunchResult result;
  result.exitCode = exited ? process->exitCode() : ChildProcess::kRunning;
  if (!exited) {
    result.process = process;
    *started = true;
  }
  result.standardError = process->standardError();
  co_return result;
}

// The plain file lives only a few seconds, whatever happens after it is
// written (scheduled before the write, so a failed write, launch or reload
// leaves nothing behind); only the newest write's clean-up removes it, so an
// earlier one cannot delete a file a later start needs.
Task<void> SingboxService::removePlainConfigLater(std::string plain) {
  const auto alive = lifetime_.guard();
  const unsigned generation = ++state_.cleanupGeneration;
  co_await sleep(kPlainConfigLifetime);
  if (alive && state_.cleanupGeneration == generation) g_unlink(plain.c_str());
}

Task<std::string> SingboxService::buildConfiguration(SharedNodeList nodes, int inbound, int clash,
                                                     bool tun) {
  const auto alive = lifetime_.guard();
  Task<nlohmann::json> loadingRules = RoutingRuleStore::loadForConfig(preferences_);
  const nlohmann::json rules = co_await loadingRules;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  Task<nlohmann::json> loadingChains = ChainProxyStore::loadForConfig(preferences_, secrets_);
  const nlohmann::json chains = co_await loadingChains;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  const NodeList& list = *nodes;
  Task<std::string> writing = SingboxConfigBuilder::buildConfigForNodesInSteps(
      std::move(nodes), SingboxConfigInputs{
                            .nodes = list,
                            .allowLan = preferences_.getBool("allow_lan").value_or(false),
                            .chainProxies = chains,
                            .clashApiPort = clash,
                            .customRules = rules,
                            .enableTun = tun,
                            .mixedPort = inbound,
                            .dataDir = SingboxBinary::_baseDir(),
                            .showRegionGroups = showRegionGroupsFromConfig(),
                            .clashApiSecret = state_.clashApiSecret,
                        });
  co_return co_await writing;
}

int SingboxService::inboundPort() const {
  return state_.inboundPort;
}

std::string SingboxService::clashApiAddress() const {
  return state_.clashApiAddress;
}

int SingboxService::clashApiPort() const {
  const std::string& address = state_.clashApiAddress;
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return kDefaultClashApiPort;
  const std::string digits = address.substr(colon + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
      digits.size() > 5) {
    return kDefaultClashApiPort;
  }
  return std::stoi(digits);
}

std::string SingboxService::clashApiSecret() const {
  return state_.clashApiSecret;
}

bool SingboxService::tunEnabled() const {
  return state_.tunEnabled;
}

void SingboxService::setTunEnabled(bool enabled) {
  state_.tunEnabled = enabled;
}

void SingboxService::setOnCoreRestarted(std::function<void()> callback) {
  state_.onCoreRestarted = std::move(callback);
}

void SingboxService::setOnCoreExited(std::function<void(const std::string&)> callback) {
  state_.onCoreExited = std::move(callback);
}

bool SingboxService::isRunning() const {
  const bool running = state_.currentProcess != nullptr;
  appLogger.debug("[SingboxService] isRunning=" + boolText(running) + " (linux)");
  return running;
}

int SingboxService::_findFreePort(int start, int chosen) {
  for (int offset = 0; offset < kPortSearchSpan; ++offset) {
    const int port = start + offset;
    if (port == chosen) continue;
    GSocket* socket =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    if (!socket) continue;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
    // Reuse allowed, as the core itself binds: a port whose last connection
    // lingers in TIME_WAIT (a core just killed) is free for it, while one
    // another program listens on is still refused.
    const bool free = g_socket_bind(socket, address, TRUE, nullptr) &&
                      g_socket_listen(socket, nullptr);
    g_socket_close(socket, nullptr);
    g_object_unref(address);
    g_object_unref(loopback);
    g_object_unref(socket);
    if (free) return port;
  }
  return start;
}

Task<void> SingboxService::connectWithNodes(SharedNodeList nodes, bool tun,
                                            bool reuseCurrentPorts) {
  state_.lastNodes = nodes;
  int inbound = state_.inboundPort;
  int clash = clashApiPort();
  if (!reuseCurrentPorts) {
    inbound = _findFreePort(kFirstInboundPort);
    // The two ranges overlap: with the first ten Clash API ports busy, the
    // search would otherwise land on the inbound port it has not bound yet.
    clash = _findFreePort(kDefaultClashApiPort, inbound);
  }
  state_.inboundPort = inbound;
  state_.clashApiAddress = "127.0.0.1:" + std::to_string(clash);
  appLogger.debug("[SingboxService] connectWithNodes: " + std::to_string(nodes->size()) +
                  " nodes, inbound=" + std::to_string(inbound) +
                  ", clashApi=" + std::to_string(clash) + ", tun=" + boolText(tun));
  state_.clashApiSecret = CryptoHelper::randomHex(16);
  const auto alive = lifetime_.guard();
  Task<std::string> building = buildConfiguration(nodes, inbound, clash, tun);
  std::string configuration = co_await building;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  state_.tunEnabled = tun;
  Task<void> starting = startWithConfig(std::move(configuration));
  co_await starting;
  if (alive) traffic_.start();
}

Task<void> SingboxService::startWithConfig(std::string configJson) {
  appLogger.debug("[SingboxService] startWithConfig called, configJson length=" +
                  std::to_string(configJson.size()));
  const auto alive = lifetime_.guard();
  std::string core = SingboxBinary::resolveRunnableBinaryPath();
  const std::string cfg = SingboxBinary::configPath();
  if (!fileExists(core)) {
    Task<bool> installing = SingboxBinary::ensureBinaryFromAssetsIfMissing();
    co_await installing;
    if (!alive) throw AppError(tr("singbox.start_failed"));
    core = SingboxBinary::resolveRunnableBinaryPath();
    if (!fileExists(core)) throw AppError(tr("singbox.binary_missing"));
  }
  if (state_.tunEnabled) {
    // The capabilities were granted to the checked installed core: run that
    // file, and only while it still passes the same checks.
    Task<CheckedCore> checking = InstalledCoreCheck::verify();
    core = (co_await checking).path;
  }

  const std::string plain = cfg + ".tmp";
  g_unlink(cfg.c_str());
  g_unlink(plain.c_str());
  Task<std::string> gettingKey = _getConfigKey();
  const std::string key = co_await gettingKey;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  // Sealing a configuration of thousands of nodes takes longer than a frame.
  Task<std::string> sealing =
      onWorkerThread([text = configJson, key] { return CryptoHelper::encrypt(text, key); });
  std::string sealed = co_await sealing;
  Task<void> writingSealed = writeWholeFile(cfg, std::move(sealed), FileMode::ownerOnly);
  co_await writingSealed;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  detach(removePlainConfigLater(plain));
  // The last use of the text: the write owns it and frees it when done, so
  // a large document is not held while the core starts.
  Task<void> writingPlain = writeWholeFile(plain, std::move(configJson), FileMode::ownerOnly);
  co_await writingPlain;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  state_.plainConfigPath = plain;
  Task<LaunchResult> launching = launchOnce(core, plain);
  LaunchResult result = co_await launching;
  if (!alive) throw AppError(tr("singbox.start_failed"));

  if (result.exitCode != ChildProcess::kRunning && mentionsCacheDamage(result.standardError)) {
    appLogger.warning("[SingboxService] suspected cache.db issue on Linux, clearing and retrying");
    _clearCacheFile();
    state_.currentProcess = nullptr;
    try {
      Task<LaunchResult> relaunching = launchOnce(core, plain);
      LaunchResult second = co_await relaunching;
      if (second.exitCode == ChildProcess::kRunning) {
        appLogger.info("[SingboxService] recovered after cache.db cleanup (linux)");
        co_return;
      }
      result = std::move(second);
    } catch (const std::exception& error) {
      appLogger.error(std::string("[SingboxService] linux retry failed: ") + error.what());
    }
    if (!alive) throw AppError(tr("singbox.start_failed"));
  }
  if (result.exitCode == ChildProcess::kRunning) co_return;

  // No core reads it any more: it goes now rather than when its time is up.
  state_.currentProcess = nullptr;
  g_unlink(plain.c_str());
  const std::string line = lastErrorLine(result.standardError);
  if (line.empty()) throw CoreStartFailed(tr("singbox.start_failed"));
  throw CoreStartFailed(tr("singbox.start_failed_detail", line), line);
}

Task<void> SingboxService::stop() {
  traffic_.stop();
  // No core will read the plain configuration again, and the program may end
  // before its timed clean-up: it goes now, as does a copy a crashed run left.
  state_.plainConfigPath.reset();
  g_unlink((SingboxBinary::configPath() + ".tmp").c_str());
  appLogger.debug("[SingboxService] stop called");
  std::shared_ptr<ChildProcess> process = std::exchange(state_.currentProcess, nullptr);
  if (process) {
    process->sendSignal(SIGINT);
    Task<bool> interrupting = process->waitForExit(kStopGrace);
    if (!co_await interrupting) {
      process->sendSignal(SIGKILL);
      Task<bool> killing = process->waitForExit(kKillGrace);
      co_await killing;
    }
  }
  Task<void> sweeping = _killOrphanedDesktopProcesses();
  co_await sweeping;
  appLogger.debug("[SingboxService] stop done (linux)");
}

Task<void> SingboxService::_killOrphanedDesktopProcesses() {
  // pgrep and pkill read the pattern as a regular expression; the core path
  // is escaped so that only that very program's runs match.
  gchar* escaped = g_regex_escape_string((SingboxBinary::resolveRunnableBinaryPath() + " run").c_str(), -1);
  // The pattern is the core's path followed by " run", the way launchOnce starts it. Changing the
  // order of those arguments would make the sweep miss its targets.
  const std::string pattern = escaped;
  g_free(escaped);
  try {
    Task<CommandResult> finding = runCommand({"pgrep", "-f", pattern});
    // pgrep ends with 0 only when something matched, so the usual case returns here without the
    // two-second wait. The same check after the wait limits SIGKILL to what ignored SIGTERM.
    if ((co_await finding).exitCode != 0) co_return;
    Task<CommandResult> ending = runCommand({"pkill", "-SIGTERM", "-f", pattern});
    co_await ending;
    co_await sleep(kOrphanGrace);
    Task<CommandResult> checking = runCommand({"pgrep", "-f", pattern});
    if ((co_await checking).exitCode != 0) co_return;
    Task<CommandResult> killing = runCommand({"pkill", "-SIGKILL", "-f", pattern});
    co_await killing;
  } catch (const std::exception&) {
    // Sweeping is best effort: a missing pgrep must not stop a stop.
  }
}

Task<void> SingboxService::reloadWithNodes(SharedNodeList nodes, bool tun) {
  state_.lastNodes = nodes;
  const int clash = clashApiPort();
  const int inbound = state_.inboundPort;
  const auto alive = lifetime_.guard();
  Task<std::string> building = buildConfiguration(nodes, inbound, clash, tun);
  std::string configuration = co_await building;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  if (!state_.plainConfigPath) throw AppError(tr("singbox.reload_no_config"));
  const std::string plain = *state_.plainConfigPath;
  detach(removePlainConfigLater(plain));
  Task<void> writingPlain = writeWholeFile(plain, configuration, FileMode::ownerOnly);
  co_await writingPlain;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  Task<std::string> gettingKey = _getConfigKey();
  const std::string key = co_await gettingKey;
  std::string sealed = CryptoHelper::encrypt(configuration, key);
  // Written twice, the text is needed no more: it goes before the reload
  // wait rather than after it.
  std::string().swap(configuration);
  Task<void> writingSealed =
      writeWholeFile(SingboxBinary::configPath(), std::move(sealed), FileMode::ownerOnly);
  co_await writingSealed;
  if (!alive) throw AppError(tr("singbox.start_failed"));

  const bool previous = state_.tunEnabled;
  const std::shared_ptr<ChildProcess> process = state_.currentProcess;
  if (!process) throw AppError(tr("singbox.process_missing"));
  process->sendSignal(SIGHUP);
  state_.tunEnabled = tun;
  appLogger.debug("[SingboxService] SIGHUP sent, waiting for reload...");
  state_.reloadWaiting = true;
  co_await sleep(kReloadWait);
  if (!alive) co_return;
  state_.reloadWaiting = false;
  if (isRunning()) {
    appLogger.debug("[SingboxService] reload succeeded, tun=" + boolText(state_.tunEnabled));
    co_return;
  }
  state_.tunEnabled = previous;
  throw AppError(tr("singbox.reload_crashed"));
}

Task<void> SingboxService::reloadRunningCore(SharedNodeList nodes, bool tun) {
  const auto alive = lifetime_.guard();
  std::string failure;
  try {
    Task<void> reloading = reloadWithNodes(nodes, tun);
    co_await reloading;
    co_return;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!alive) throw AppError(tr("singbox.start_failed"));
  appLogger.warning("[SingboxService] reloadRunningCore 热重载失败，回退整端口重启: " + failure);
  Task<void> connecting = connectWithNodes(std::move(nodes), tun);
  co_await connecting;
}

Task<bool> SingboxService::restartCore() {
  if (!state_.lastNodes || state_.lastNodes->empty()) co_return false;
  const int inbound = state_.inboundPort;
  const int clash = clashApiPort();
  const auto alive = lifetime_.guard();
  try {
    Task<void> stopping = stop();
    co_await stopping;
    if (!alive) co_return false;
    Task<void> starting = _startWithFixedPorts(state_.lastNodes, inbound, clash);
    co_await starting;
    if (!alive) co_return false;
    if (state_.onCoreRestarted) state_.onCoreRestarted();
    co_return true;
  } catch (const PluginError&) {
    throw;
  } catch (const CoreStartFailed& error) {
    appLogger.error(std::string("[SingboxService] restartCore failed: ") + error.what());
    if (alive) state_.lastRestartFailure = error.lastErrorLine().empty() ? error.what() : error.lastErrorLine();
  } catch (const std::exception& error) {
    appLogger.error(std::string("[SingboxService] restartCore failed: ") + error.what());
    if (alive) state_.lastRestartFailure = error.what();
  }
  co_return false;
}

Task<void> SingboxService::_startWithFixedPorts(SharedNodeList nodes, int inbound, int clash) {
  state_.inboundPort = inbound;
  state_.clashApiAddress = "127.0.0.1:" + std::to_string(clash);
  state_.clashApiSecret = CryptoHelper::randomHex(16);
  const auto alive = lifetime_.guard();
  Task<std::string> building = buildConfiguration(nodes, inbound, clash, state_.tunEnabled);
  std::string configuration = co_await building;
  if (!alive) throw AppError(tr("singbox.start_failed"));
  Task<void> starting = startWithConfig(std::move(configuration));
  co_await starting;
  if (!alive) co_return;
  appLogger.debug("[SingboxService] restarted with fixed ports: inbound=" + std::to_string(inbound) +
                  ", clashApi=" + std::to_string(clash) + ", tun=" + boolText(state_.tunEnabled));
}

Task<void> SingboxService::setSystemProxy() {
  const auto alive = lifetime_.guard();
  Deferred<bool> written;
  systemProxyPlugin()->setProxy("127.0.0.1", state_.inboundPort,
                                [written](bool ok) mutable { written.resolve(ok); });
  const bool ok = co_await written;
  if (!ok) throw PluginError("[SingboxService] the desktop proxy settings could not be written");
  if (!alive) co_return;
  const int corePid = state_.currentProcess ? state_.currentProcess->pid() : 0;
  guard_.watch(corePid, SingboxBinary::resolveRunnableBinaryPath());
}

Task<void> SingboxService::clearSystemProxy() {
  const auto alive = lifetime_.guard();
  Deferred<bool> cleared;
  systemProxyPlugin()->clearProxy([cleared](bool ok) mutable { cleared.resolve(ok); });
  const bool ok = co_await cleared;
  if (!ok) throw PluginError("[SingboxService] the desktop proxy settings could not be cleared");
  if (alive) guard_.standDown();
}

// Root acts on a path, so the file behind it is checked just before the
// prompt and again after it.
Task<void> SingboxService::setTunPermission(GCancellable* cancellable) {
  Task<CheckedCore> checking = InstalledCoreCheck::verify();
  const CheckedCore core = co_await checking;
  Task<CommandResult> asking = runCommand({"pkexec", "setcap", kTunCapabilities, core.path}, cancellable);
  const CommandResult result = co_await asking;
  if (result.exitCode == 0) {
    Task<void> confirming = InstalledCoreCheck::confirmUnchanged(core);
    co_await confirming;
    co_return;
  }
  const std::string reason(trimmed(result.standardError));
  if (reason.find("dismissed") != std::string::npos ||
      reason.find("Not authorized") != std::string::npos) {
    throw TunAuthorisationCancelled(tr("singbox.auth_cancelled"));
  }
  throw AppError(tr("singbox.permission_failed", reason));
}

Task<void> SingboxService::clearTunPermission() {
  try {
    Task<CheckedCore> checking = InstalledCoreCheck::verify();
    const CheckedCore core = co_await checking;
    Task<CommandResult> removing = runCommand({"pkexec", "setcap", "-r", core.path});
    co_await removing;
  } catch (const std::exception&) {
    // Removing the capabilities is best effort.
  }
}

void SingboxService::_clearCacheFile() {
  const std::string directory = SingboxBinary::_baseDir();
  // Called only after the core has exited, since a running one would still hold these files open.
  // Absent ones are normal and skipped, and one that cannot be removed does not stop the others.
  for (const char* name : kCacheFiles) {
    const std::string path = directory + "/" + name;
    if (!fileExists(path)) continue;
    if (g_unlink(path.c_str()) == 0) {
      appLogger.info(std::string("[SingboxService] removed stale ") + name);
    } else {
      appLogger.debug(std::string("[SingboxService] failed to remove ") + name + ": " +
                      g_strerror(errno));
    }
  }
}

Task<std::string> SingboxService::_getConfigKey() {
  if (state_.configKeyCache) co_return *state_.configKeyCache;
  const auto alive = lifetime_.guard();
  // A random key per installation, kept in the desktop's secret store.
  Task<std::optional<std::string>> looking = secrets_.lookup(kConfigKeySecret);
  std::optional<std::string> key = co_await looking;
  if (!key || key->empty()) {
    key = CryptoHelper::randomHex(32);
    Task<void> storing = secrets_.store(kConfigKeySecret, *key);
    co_await storing;
  }
  if (!alive) throw AppError(tr("singbox.start_failed"));
  state_.configKeyCache = key;
  co_return *key;
}

}  // namespace app

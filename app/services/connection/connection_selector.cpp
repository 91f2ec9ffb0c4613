// Selector polling with the saved node and mode restored, latency
// gathering, and the automatic groups' current members. Every step after a
// wait checks the controller and the selector epoch: a newer poll, a TUN
// switch or a stopped core make older work stop.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <set>

#include "app/models/json_read.h"
#include "app/platform/preferences.h"
#include "app/runtime/main_loop.h"
#include "app/runtime/memory_release.h"
#include "app/runtime/sleep.h"
#include "app/runtime/when_all.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_service.h"

namespace app {

namespace {

using namespace std::chrono_literals;

constexpr int kSelectorAttempts = 15;

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The members as the core sent them, cut after the first few: the whole
// list of a large subscription is hundreds of kilobytes, which the log
// scrubs of credentials with regular expressions on the loop and then
// keeps in its ring.
constexpr std::size_t kLoggedMembers = 20;

std::string loggedMembers(const nlohmann::json* all) {
  if (all == nullptr) return "null";
  if (!all->is_array() || all->size() <= kLoggedMembers) return all->dump();
  nlohmann::json head = nlohmann::json::array();
  for (std::size_t i = 0; i < kLoggedMembers; ++i) head.push_back((*all)[i]);
  std::string text = head.dump();
  text.insert(text.size() - 1, ",… (+" + std::to_string(all->size() - kLoggedMembers) + " more)");
  return text;
}

// Asks about every tag in turn, as many at once as the Clash API's line
// lets through: a gathering for thousands of nodes keeps that many
// coroutines, not one per node, and stops asking once its work is stale.
struct TagWalk {
  ConnectionController::Tags tags;
  std::function<Task<bool>(std::string)> ask;
  std::function<bool()> current;
  std::vector<bool> answered;
  std::size_t next = 0;
};

Task<void> walkTags(std::shared_ptr<TagWalk> walk) {
  while (walk->next < walk->tags.size() && walk->current()) {
    const std::size_t at = walk->next++;
    Task<bool> asking = walk->ask(walk->tags[at]);
    const bool answered = co_await asking;
    walk->answered[at] = answered;
  }
}

// answered[i]: what `ask` said for tags[i]; false for tags not asked about.
Task<std::vector<bool>> askEveryTag(ConnectionController::Tags tags, std::function<Task<bool>(std::string)> ask,
                                    std::function<bool()> current) {
  auto walk = std::make_shared<TagWalk>();
  walk->answered.assign(tags.size(), false);
  walk->tags = std::move(tags);
  walk->ask = std::move(ask);
  walk->current = std::move(current);
  std::vector<Task<void>> walkers;
  const std::size_t width = std::min(SingboxClashApi::kLatencyQueueWidth, walk->tags.size());
  walkers.reserve(width);
  for (std::size_t i = 0; i < width; ++i) walkers.push_back(walkTags(walk));
  Task<void> all = whenAll(std::move(walkers));
  co_await all;
  co_return std::move(walk->answered);
}

Task<bool> afterwards(Task<void> step) {
  co_await step;
  co_return true;
}

}  // namespace

Task<void> ConnectionController::_fetchSelectorInfo() {
  const auto alive = lifetime_.guard();
  const int epoch = ++selectorEpoch_;
  appLogger.debug("[SelectorInfo] start polling epoch=" + std::to_string(epoch) + ", mobile=false");
  co_await sleep(3s);
  if (!alive || !aliveFor(epoch)) co_return;

  SingboxClashApi& clash = core_.clashApi();
  for (int attempt = 0; attempt < kSelectorAttempts; ++attempt) {
    if (attempt > 0) {
      co_await sleep(2s);
      if (!alive || !aliveFor(epoch)) co_return;
    }
    const std::string prefix = "[SelectorInfo] attempt " + std::to_string(attempt);
    if (attempt >= 3 && !core_.isRunning()) {
      appLogger.debug("[SelectorInfo] core stopped, abort polling");
      setCoreRunning(false);
      co_return;
    }
    std::optional<std::string> failure;
    try {
      Task<std::optional<nlohmann::json>> asking = clash.fetchGroupInfo(std::string(kSelectorTag));
      const std::optional<nlohmann::json> info = co_await asking;
      if (!alive || !aliveFor(epoch)) co_return;
      if (!info) {
        appLogger.debug(prefix + ": group info is null");
        continue;
      }
      Tags members;
      const auto* all = memberOf(*info, "all");
      if (all && all->is_array()) {
        for (const auto& member : *all) members.push_back(textOf(member));
      }
      std::string now = textOf(*info, "now");
      appLogger.debug(prefix + ": now=" + inQuotes(now) + ", nodes=" + std::to_string(members.size()) +
                      ", all=" + loggedMembers(all));

      Task<bool> restoring = restoreSavedNode(epoch, members, &now);
      const bool goOn = co_await restoring;
      if (!alive || !goOn) co_return;

      if (auto mode = preferences_.getString(kClashModeKey)) {
        try {
          Task<void> setting = clash.setClashMode(*mode);
          co_await setting;
          if (!alive || !aliveFor(epoch)) co_return;
          appLogger.debug("[SelectorInfo] restored saved clash mode: " + *mode);
        } catch (const std::exception&) {
          // The core keeps its own mode; the settings page shows it.
        }
        if (!alive || !aliveFor(epoch)) co_return;
      }

      // The answer of a large subscription took its turn of the loop to
      // read; the views and the gathering start in the next one.
      co_await nextIteration();
      if (!alive || !aliveFor(epoch)) co_return;
      selectedNode_ = now;
      groupMembers_ = std::move(members);
      selectionChanged_.emit();
      detach(_fetchIpLocation());
      detach(_fetchCachedLatencies(groupMembers_, epoch));
      detach(_fetchGroupNows(epoch));
      co_return;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!alive) co_return;
    appLogger.debug(prefix + " failed: " + *failure);
  }
  appLogger.warning("[SelectorInfo] max retries reached (15), abort polling");
}

// Puts the saved node back into the core's selector when the core still
// has it and it answers; an unreachable saved node gives way to the
// automatic group and is forgotten. Completes false when the polling must
// stop (the epoch is gone); the caller checks its own guard first.
Task<bool> ConnectionController::restoreSavedNode(int epoch, Tags members, std::string* now) {
  const auto alive = lifetime_.guard();
  const auto saved = preferences_.getString(kSelectedNodeKey);
  if (!saved || *saved == *now || std::find(members.begin(), members.end(), *saved) == members.end()) {
    co_return true;
  }
  SingboxClashApi& clash = core_.clashApi();
  try {
    Task<void> switching = clash.switchNode(*saved);
    co_await switching;
    if (!alive || !aliveFor(epoch)) co_return false;
    Task<std::optional<std::int64_t>> measuring = clash.measureNodeLatencyViaClashApi(*saved, 3s);
    const auto latency = co_await measuring;
    if (!alive || !aliveFor(epoch)) co_return false;
    if (!latency) {
      appLogger.debug("[SelectorInfo] saved node " + inQuotes(*saved) + " unreachable, fallback to auto");
      Task<void> fallback = clash.switchNode(std::string(kAutoGroupTag));
      co_await fallback;
      if (!alive || !aliveFor(epoch)) co_return false;
      *now = std::string(kAutoGroupTag);
      preferences_.remove(kSelectedNodeKey);
    } else {
      *now = *saved;
      appLogger.debug("[SelectorInfo] restored saved node: " + *saved + " (" +
                      std::to_string(*latency) + "ms)");
    }
  } catch (const std::exception&) {
    // The selector keeps what the core reported.
  }
  co_return alive && aliveFor(epoch);
}

Task<void> ConnectionController::_fetchCachedLatencies(Tags tags, int epoch) {
  const auto alive = lifetime_.guard();
  if (tags.empty() || !coreRunning_) co_return;
  setLatencyLoading(true);
  // The core's own history first: cheap, and filled by the URL tests its
  // automatic group runs after a start. The selector's first poll already
  // gave those tests their 3 seconds, so the first look goes out at once
  // and each answer shows as it arrives (the look-ups wait their turn in
  // the Clash API's line). Only a core that has recorded nothing yet gets
  // 3 more seconds and a second look before the app tests every node
  // itself.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass > 0) {
      co_await sleep(3s);
      if (!alive || !aliveFor(epoch)) co_return;
    }
    Task<std::vector<bool>> all = askEveryTag(
        tags, [this, epoch](std::string tag) { return fetchCachedOne(std::move(tag), epoch); },
        [this, alive, epoch] { return alive && aliveFor(epoch); });
    const std::vector<bool> found = co_await all;
    if (!alive || !aliveFor(epoch)) co_return;
    if (std::none_of(found.begin(), found.end(), [](bool f) { return f; })) continue;
    // The nodes without a history are unmeasured, and tags the core no
    // longer has are forgotten.
    LatencyMap unmeasured;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (!found[i]) unmeasured[tags[i]] = std::nullopt;
    }
    const std::set<std::string> current(tags.begin(), tags.end());
    std::erase_if(latencies_, [&](const auto& entry) { return !current.count(entry.first); });
    latencyLoading_ = false;
    recordLatencies(unmeasured);
    latenciesChanged_.emit(Tags{});
    detach(_fetchGroupNows(epoch));
    // The start-up burst (subscription, configuration, look-ups) is over.
    detach(releaseFreedMemorySoon());
    co_return;
  }
  if (!alive || !aliveFor(epoch)) co_return;
  Task<void> measuring = measureAll(std::move(tags), epoch);
  co_await measuring;
}

Task<bool> ConnectionController::fetchCachedOne(std::string tag, int epoch) {
  const auto alive = lifetime_.guard();
  Task<std::optional<std::int64_t>> asking = core_.clashApi().fetchNodeCachedLatency(tag);
  const auto latency = co_await asking;
  if (!alive || !aliveFor(epoch) || !latency) co_return false;
  recordLatencies({{tag, latency}});
  co_return true;
}

Task<void> ConnectionController::measureAll(Tags tags, int epoch) {
  const auto alive = lifetime_.guard();
  Task<std::vector<bool>> all = askEveryTag(
      std::move(tags), [this, epoch](std::string tag) { return afterwards(measureOne(std::move(tag), epoch)); },
      [this, alive, epoch] { return alive && aliveFor(epoch); });
  co_await all;
  if (!alive) co_return;
  setLatencyLoading(false);
  detach(_fetchGroupNows(epoch));
  detach(releaseFreedMemorySoon());
}

Task<void> ConnectionController::measureOne(std::string tag, int epoch) {
  const auto alive = lifetime_.guard();
  Task<std::optional<std::int64_t>> measuring = core_.clashApi().measureNodeLatencyViaClashApi(tag, 5s);
  const auto latency = co_await measuring;
  if (!alive || !aliveFor(epoch)) co_return;
  recordLatencies({{tag, latency}});
}

Task<std::optional<std::int64_t>> ConnectionController::testLatency(std::string tag) {
  const auto alive = lifetime_.guard();
  // Asked for by the user: ahead of a gathering still waiting in line.
  Task<std::optional<std::int64_t>> measuring = core_.clashApi().measureNodeLatencyViaClashApi(
      tag, 5s, implementationSettings().connectivityTestUrl, RequestQueue::Order::front);
  const auto latency = co_await measuring;
  if (alive) recordLatencies({{tag, latency}});
  co_return latency;
}

Task<void> ConnectionController::refreshGroupNows() {
  return _fetchGroupNows(selectorEpoch_);
}

Task<void> ConnectionController::_fetchGroupNows(int epoch) {
  const auto alive = lifetime_.guard();
  Tags groups;
  for (const auto& member : groupMembers_) {
    if (isGroupTag(member)) groups.push_back(member);
  }
  if (groups.empty()) {
    if (!groupNows_.empty()) {
      Tags changed;
      for (const auto& entry : groupNows_) changed.push_back(entry.first);
      groupNows_.clear();
      latenciesChanged_.emit(changed);
    }
    co_return;
  }
  std::vector<Task<std::optional<std::string>>> asks;
  asks.reserve(groups.size());
  SingboxClashApi& clash = core_.clashApi();
  for (const auto& group : groups) asks.push_back(clash.fetchGroupNow(group));
  Task<std::vector<std::optional<std::string>>> all = whenAll(std::move(asks));
  const auto answers = co_await all;
  if (!alive || !aliveFor(epoch)) co_return;
  Tags changed;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!answers[i] || answers[i]->empty()) continue;
    auto& now = groupNows_[groups[i]];
    if (now == *answers[i]) continue;
    now = *answers[i];
    changed.push_back(groups[i]);
  }
  // Latencies arrive often; views redraw only when a group really moved.
  if (!changed.empty()) latenciesChanged_.emit(changed);
}

}  // namespace app

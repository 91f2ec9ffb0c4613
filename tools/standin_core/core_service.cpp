/*
 * Brings the listeners, the cache lock and the group state in line with a configuration document.
 * start() and reload() both end in apply(), which first acquires whatever is new into local
 * variables and then swaps it into the members, so a throw while acquiring leaves the members
 * unchanged. start() lets a CoreError through; reload() logs it.
 */
#include "tools/standin_core/core_service.h"

#include "tools/standin_core/core_log.h"
#include "tools/standin_core/listen_socket.h"

namespace standin_core {

namespace {

bool listensBeyondLoopback(const ListenAddress& address) {
  GInetAddress* host = g_inet_address_new_from_string(address.host.c_str());
  const bool loopback = host != nullptr && g_inet_address_get_is_loopback(host);
  if (host) g_object_unref(host);
  return !loopback;
}

SocketPtr listenFor(const char* what, const ListenAddress& address) {
  try {
    return listenOn(address);
  } catch (const CoreError& e) {
    throw CoreError(std::string("start service: ") + what + ": " + e.what());
  }
}

}  // namespace

CoreService::CoreService(std::string configPath, std::chrono::milliseconds clashApiDelay)
    : configPath_(std::move(configPath)), clashApiDelay_(clashApiDelay) {}

void CoreService::start() {
  apply(loadCoreConfig(configPath_), clashApiDelay_);
}

void CoreService::reload() {
  try {
    apply(loadCoreConfig(configPath_), std::chrono::milliseconds(0));
  } catch (const CoreError& e) {
    printLogLine("ERROR", std::string("reload service: ") + e.what());
  }
}

void CoreService::apply(CoreConfig next, std::chrono::milliseconds clashApiDelay) {
  const CoreConfig* current = config_ ? &*config_ : nullptr;
  std::unique_ptr<CacheFileLock> cacheLock;
  // The same path keeps the lock already held instead of taking it a second time.
  if (next.cacheFile && (!cacheLock_ || cacheLock_->path() != *next.cacheFile)) {
    cacheLock = std::make_unique<CacheFileLock>(*next.cacheFile);
  }
  SocketPtr inboundSocket;
  if (!current || next.mixedInbound != current->mixedInbound) {
    inboundSocket = listenFor("start inbound/mixed", next.mixedInbound);
  }
  SocketPtr clashApiSocket;
  if (next.clashApi && (!current || next.clashApi != current->clashApi)) {
    clashApiSocket = listenFor("start clash-api: external controller listen error", *next.clashApi);
  }

  if (!next.cacheFile) {
    cacheLock_.reset();
  } else if (cacheLock) {
    cacheLock_ = std::move(cacheLock);
  }
  if (inboundSocket) {
    inbound_.reset();
    inbound_ = std::make_unique<MixedInbound>(std::move(inboundSocket), traffic_);
  }
  groups_.replaceOutbounds(next.outbounds);
  // Rebuilt on every pass, since the secret or the inbound's port can change while the controller
  // address stays.
  ClashApiSettings settings{next.clashApiSecret, next.mixedInbound.port,
                            listensBeyondLoopback(next.mixedInbound)};
  if (!next.clashApi) {
    clashApi_.reset();
  } else if (clashApiSocket) {
    clashApi_.reset();
    clashApi_ = std::make_unique<ClashApi>(std::move(clashApiSocket), groups_, traffic_,
                                           std::move(settings), clashApiDelay);
  } else {
    // clashApi_ exists here: no new socket means the address equals the current document's, for
    // which an earlier pass created it.
    clashApi_->update(std::move(settings));
  }
  if (next.hasTun && !(current && current->hasTun)) {
    printLogLine("WARN",
                 "inbound/tun: the stand-in core opens no TUN device; only the mixed inbound "
                 "carries traffic");
  }
  // Must stay last, because current points into config_ and next is read until here.
  config_ = std::move(next);
}

}  // namespace standin_core

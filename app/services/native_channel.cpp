/*
 * Keeps one process-wide table from channel name to handler. A channel object holds only its name
 * and looks the handler up when a call runs, so setHandler also takes effect for objects made
 * before it.
 */
#include "app/services/native_channel.h"

#include <map>

namespace app {
namespace {

std::map<std::string, NativeChannel::Handler>& handlers() {
  // Allocated once and not destroyed, so the table can still be used while other statics are being
  // torn down.
  static auto* byChannel = new std::map<std::string, NativeChannel::Handler>;
  return *byChannel;
}

}  // namespace

Task<nlohmann::json> NativeChannel::invokeMethod(std::string method,
                                                 nlohmann::json arguments) const {
  const auto found = handlers().find(name_);
  if (found == handlers().end()) {
    throw NotImplementedError("no native handler for " + method + " on channel " + name_);
  }
  // A copy: the handler may be replaced while its call runs.
  const Handler handler = found->second;
  auto call = handler(std::move(method), std::move(arguments));
  co_return co_await call;
}

void NativeChannel::setHandler(const std::string& channel, Handler handler) {
  if (handler) {
    handlers()[channel] = std::move(handler);
  } else {
    handlers().erase(channel);
  }
}

}  // namespace app

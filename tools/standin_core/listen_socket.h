#pragma once
// A listening TCP socket, bound at once so a taken port fails the start (or
// the reload) before anything else changes.
#include <gio/gio.h>

#include <memory>

#include "app/runtime/gio_async.h"
#include "tools/standin_core/config_check.h"

namespace standin_core {

using SocketPtr = std::unique_ptr<GSocket, app::GObjectUnref>;

// Throws CoreError ("listen tcp 127.0.0.1:12450: …") when the address cannot
// be bound.
SocketPtr listenOn(const ListenAddress& address);

}  // namespace standin_core

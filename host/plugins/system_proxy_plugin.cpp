/*
 * Switches the desktop's proxy on or off by writing its settings, through GSettings and, on KDE,
 * also through the kwriteconfig tool. setProxy() and clearProxy() share the two writers: a host
 * pointer means "on" with that address, a null one means "off". Each writer attempts all its
 * writes even after one fails and returns true only if all succeeded. The calls are synchronous:
 * they wait for the settings to sync and for each child process to end.
 */
#include "host/plugins/system_proxy_plugin.h"

#include <memory>

namespace host {

namespace {

constexpr const char* kProxySchema = "org.gnome.system.proxy";

// The schema when it is installed, else nullptr (no abort in g_settings_new).
GSettingsSchema* lookupSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // TRUE also searches the parent schema sources. The caller owns the returned reference.
  return source != nullptr ? g_settings_schema_source_lookup(source, kProxySchema, TRUE) : nullptr;
}

// Both keys are written even if the first write fails; the result is true only when both are
// accepted.
bool setChild(GSettings* settings, const char* child, const std::string& host, int port) {
  g_autoptr(GSettings) sub = g_settings_get_child(settings, child);
  if (sub == nullptr) return false;
  const bool hostOk = g_settings_set_string(sub, "host", host.c_str()) != FALSE;
  const bool portOk = g_settings_set_int(sub, "port", port) != FALSE;
  return hostOk && portOk;
}

std::string findKwriteconfig() {
  // The first name found wins, so version 6 is preferred when both are installed. An empty result
  // means neither is in PATH.
  for (const char* name : {"kwriteconfig6", "kwriteconfig5"}) {
    g_autofree gchar* path = g_find_program_in_path(name);
    if (path != nullptr) return path;
  }
  return {};
}

// Tells running KIO programs to reread kioslaverc (what KDE's own settings
// module does). Only on an existing session bus: no auto-launched one.
void notifyKio() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return;
  // A null destination broadcasts the signal to whoever listens on the bus.
  g_dbus_connection_emit_signal(bus, nullptr, "/KIO/Scheduler", "org.kde.KIO.Scheduler",
                                "reparseSlaveConfiguration", g_variant_new("(s)", ""), nullptr);
  // Emitting only queues the message; the flush sends it before returning, so it is not lost if
  // the process exits right away.
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

}  // namespace

// Needs at least the program name, since the warnings read argv.front(). Each element reaches the
// child as one argument, so a value with spaces needs no quoting.
bool runProgram(const std::vector<std::string>& argv) {
  std::vector<const gchar*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(a.c_str());
  // g_subprocess_newv() finds the end of the list by this null entry.
  args.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) process =
      g_subprocess_newv(args.data(),
                        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                      G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                        &error);
  if (process == nullptr) {
    g_warning("[SystemProxy] cannot run %s: %s", argv.front().c_str(), error->message);
    return false;
  }
  if (!g_subprocess_wait_check(process, nullptr, &error)) {
    g_warning("[SystemProxy] %s failed: %s", argv.front().c_str(), error->message);
    return false;
  }
  return true;
}

// Takes its own reference to a given backend, released in the destructor; null is passed on to
// GSettings, which then uses its default.
SystemProxyPlugin::SystemProxyPlugin(GSettingsBackend* backend)
    : backend_(backend != nullptr ? static_cast<GSettingsBackend*>(g_object_ref(backend))
                                  : nullptr) {}

SystemProxyPlugin::~SystemProxyPlugin() {
  if (backend_ != nullptr) g_object_unref(backend_);
}

bool SystemProxyPlugin::isKde() {
  const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
  // The variable may hold several names separated by colons, hence a search inside it; the match
  // is case-sensitive.
  return desktop != nullptr && std::string(desktop).find("KDE") != std::string::npos;
}

bool SystemProxyPlugin::setProxy(const std::string& host, int port) {
  if (isKde()) {
    // The result is dropped on purpose: a missing GNOME schema must not make the call fail on KDE.
    writeGnome(&host, port);
    return writeKde(&host, port);
  }
  return writeGnome(&host, port);
}

bool SystemProxyPlugin::clearProxy() {
  if (isKde()) {
    writeGnome(nullptr, 0);
    return writeKde(nullptr, 0);
  }
  return writeGnome(nullptr, 0);
}

bool SystemProxyPlugin::writeGnome(const std::string* host, int port) {
  GSettingsSchema* schema = lookupSchema();
  if (schema == nullptr) {
    g_warning("[SystemProxy] GSettings schema %s is not installed", kProxySchema);
    return false;
  }
  g_autoptr(GSettings) settings = g_settings_new_full(schema, backend_, nullptr);
  // The settings object keeps its own reference to the schema, so the one from the lookup is
  // released here.
  g_settings_schema_unref(schema);
  bool ok = true;
  if (host != nullptr) {
    // HTTP, HTTPS, SOCKS in this order, then the mode, so that a reader never
    // sees "manual" with old addresses.
    ok = setChild(settings, "http", *host, port) && ok;
    // The call stands before "&& ok" so that it still runs after an earlier failure; the other
    // order would skip it.
    ok = setChild(settings, "https", *host, port) && ok;
    ok = setChild(settings, "socks", *host, port) && ok;
    ok = (g_settings_set_string(settings, "mode", "manual") != FALSE) && ok;
  } else {
    // Only the mode changes; the stored hosts and ports remain.
    ok = (g_settings_set_string(settings, "mode", "none") != FALSE) && ok;
  }
  // Without this a process that exits right after loses the change.
  g_settings_sync();
  return ok;
}

bool SystemProxyPlugin::writeKde(const std::string* host, int port) {
  const std::string tool = findKwriteconfig();
  if (tool.empty()) {
    g_warning("[SystemProxy] neither kwriteconfig6 nor kwriteconfig5 is installed");
    return false;
  }
  auto write = [&tool](const char* key, const std::string& value) {
    return runProgram(
        {tool, "--file", "kioslaverc", "--group", "Proxy Settings", "--key", key, value});
  };
  bool ok = true;
  if (host != nullptr) {
    const std::string address = *host + " " + std::to_string(port);
    ok = write("httpProxy", "http://" + address) && ok;
    ok = write("httpsProxy", "http://" + address) && ok;
    ok = write("socksProxy", "socks://" + address) && ok;
    // Written after the addresses, so they are already in the file when the type changes.
    ok = write("ProxyType", "1") && ok;
  } else {
    ok = write("ProxyType", "0") && ok;
  }
  // Sent even after a failed write, because other keys may have changed.
  notifyKio();
  return ok;
}

void registerSystemProxyPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kSystemProxyKey, std::make_shared<SystemProxyPlugin>());
}

}  // namespace host

#include "host/plugins/system_proxy_plugin.h"

#include <memory>
#include <utility>

namespace host {

namespace {

constexpr const char* kProxySchema = "org.gnome.system.proxy";

// The schema when it is installed, else nullptr (no abort in g_settings_new).
GSettingsSchema* lookupSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  return source != nullptr ? g_settings_schema_source_lookup(source, kProxySchema, TRUE) : nullptr;
}

bool setChild(GSettings* settings, const char* child, const std::string& host, int port) {
  g_autoptr(GSettings) sub = g_settings_get_child(settings, child);
  if (sub == nullptr) return false;
  const bool hostOk = g_settings_set_string(sub, "host", host.c_str()) != FALSE;
  const bool portOk = g_settings_set_int(sub, "port", port) != FALSE;
  return hostOk && portOk;
}

std::string findKwriteconfig() {
  for (const char* name : {"kwriteconfig6", "kwriteconfig5"}) {
    g_autofree gchar* path = g_find_program_in_path(name);
    if (path != nullptr) return path;
  }
  return {};
}

using Then = std::function<void()>;

void kioFlushed(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Then> then(static_cast<Then*>(data));
  g_dbus_connection_flush_finish(G_DBUS_CONNECTION(source), result, nullptr);
  (*then)();
}

void sessionBusArrived(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Then> then(static_cast<Then*>(data));
  g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    (*then)();
    return;
  }
  g_dbus_connection_emit_signal(bus, nullptr, "/KIO/Scheduler", "org.kde.KIO.Scheduler",
                                "reparseSlaveConfiguration", g_variant_new("(s)", ""), nullptr);
  // Flushed before the caller hears back: the app may exit right after.
  g_dbus_connection_flush(bus, nullptr, &kioFlushed, then.release());
}

// Tells running KIO programs to reread kioslaverc (what KDE's own settings
// module does), then runs `then`. Only on an existing session bus: no
// auto-launched one.
void notifyKio(Then then) {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    then();
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &sessionBusArrived, new Then(std::move(then)));
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The kioslaverc entries for a proxy at host:port, or for none (`host`
// nullptr). ProxyType goes last, so that a reader never sees the proxy on with
// old addresses.
Entries kdeEntries(const std::string* host, int port) {
  if (host == nullptr) return {{"ProxyType", "0"}};
  const std::string address = *host + " " + std::to_string(port);
  return {{"httpProxy", "http://" + address},
          {"httpsProxy", "http://" + address},
          {"socksProxy", "socks://" + address},
          {"ProxyType", "1"}};
}

// One KDE write under way. The callbacks in flight own it, so the plug-in
// may go before it ends.
struct KdeWrite {
  std::string tool;
  Entries entries;
  std::size_t next = 0;
  bool ok = true;
  embedding::SystemProxy::Done done;
};

// Each kwriteconfig run rewrites the same file, so they go one at a time;
// a failed one does not stop the others.
void writeNextEntry(const std::shared_ptr<KdeWrite>& write) {
  if (write->next == write->entries.size()) {
    notifyKio([write] { write->done(write->ok); });
    return;
  }
  const auto& [key, value] = write->entries[write->next++];
  runProgram(
      {write->tool, "--file", "kioslaverc", "--group", "Proxy Settings", "--key", key, value},
      [write](bool ok) {
        write->ok = ok && write->ok;
        writeNextEntry(write);
      });
}

void writeKde(const std::string* host, int port, embedding::SystemProxy::Done done) {
  std::string tool = findKwriteconfig();
  if (tool.empty()) {
    g_warning("[SystemProxy] neither kwriteconfig6 nor kwriteconfig5 is installed");
    done(false);
    return;
  }
  writeNextEntry(std::make_shared<KdeWrite>(
      KdeWrite{std::move(tool), kdeEntries(host, port), 0, true, std::move(done)}));
}

struct RunningProgram {
  std::string name;
  std::function<void(bool ok)> done;
};

void programEnded(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<RunningProgram> program(static_cast<RunningProgram*>(data));
  g_autoptr(GError) error = nullptr;
  const bool ok = g_subprocess_wait_check_finish(G_SUBPROCESS(source), result, &error) != FALSE;
  if (!ok) g_warning("[SystemProxy] %s failed: %s", program->name.c_str(), error->message);
  program->done(ok);
}

}  // namespace

void runProgram(const std::vector<std::string>& argv, std::function<void(bool ok)> done) {
  std::vector<const gchar*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) process =
      g_subprocess_newv(args.data(),
                        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                      G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                        &error);
  if (process == nullptr) {
    g_warning("[SystemProxy] cannot run %s: %s", argv.front().c_str(), error->message);
    done(false);
    return;
  }
  // The pending wait holds its own reference to the process.
  g_subprocess_wait_check_async(process, nullptr, &programEnded,
                                new RunningProgram{argv.front(), std::move(done)});
}

SystemProxyPlugin::SystemProxyPlugin(GSettingsBackend* backend)
    : backend_(backend != nullptr ? static_cast<GSettingsBackend*>(g_object_ref(backend))
                                  : nullptr) {}

SystemProxyPlugin::~SystemProxyPlugin() {
  if (backend_ != nullptr) g_object_unref(backend_);
}

bool SystemProxyPlugin::isKde() {
  const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
  return desktop != nullptr && std::string(desktop).find("KDE") != std::string::npos;
}

void SystemProxyPlugin::setProxy(const std::string& host, int port, Done done) {
  const bool gnome = writeGnome(&host, port);
  if (isKde()) {
    writeKde(&host, port, std::move(done));
  } else {
    done(gnome);
  }
}

void SystemProxyPlugin::clearProxy(Done done) {
  const bool gnome = writeGnome(nullptr, 0);
  if (isKde()) {
    writeKde(nullptr, 0, std::move(done));
  } else {
    done(gnome);
  }
}

bool SystemProxyPlugin::writeGnome(const std::string* host, int port) {
  GSettingsSchema* schema = lookupSchema();
  if (schema == nullptr) {
    g_warning("[SystemProxy] GSettings schema %s is not installed", kProxySchema);
    return false;
  }
  g_autoptr(GSettings) settings = g_settings_new_full(schema, backend_, nullptr);
  g_settings_schema_unref(schema);
  bool ok = true;
  if (host != nullptr) {
    // HTTP, HTTPS, SOCKS in this order, then the mode, so that a reader never
    // sees "manual" with old addresses.
    ok = setChild(settings, "http", *host, port) && ok;
    ok = setChild(settings, "https", *host, port) && ok;
    ok = setChild(settings, "socks", *host, port) && ok;
    ok = (g_settings_set_string(settings, "mode", "manual") != FALSE) && ok;
  } else {
    ok = (g_settings_set_string(settings, "mode", "none") != FALSE) && ok;
  }
  // No g_settings_sync() here: it waits for the backend (dconf, over D-Bus)
  // to write and would hold the window meanwhile. The backend writes the
  // change on its own, asynchronously; only a process that exits at once
  // could lose it, so desktop_host syncs once, after its window is gone
  // (host/main.cpp), which keeps the exit clean-up's clearing.
  return ok;
}

void registerSystemProxyPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kSystemProxyKey, std::make_shared<SystemProxyPlugin>());
}

}  // namespace host

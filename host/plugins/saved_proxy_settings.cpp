#include "host/plugins/saved_proxy_settings.h"

#include <glib/gstdio.h>

#include <memory>

namespace host {

namespace {

constexpr const char* kProxySchema = "org.gnome.system.proxy";
constexpr const char* kGnomeGroup = "gnome";
constexpr const char* kKdeGroup = "kde";
constexpr const char* kKdeFile = "kioslaverc";
constexpr const char* kKdeGroupName = "Proxy Settings";

// What the user can set (credentials left out on purpose: never on our disk).
constexpr std::pair<const char*, const char*> kGnomeKeys[] = {
    {"", "autoconfig-url"}, {"", "ignore-hosts"}, {"", "use-same-proxy"},
    {"http", "host"},       {"http", "port"},     {"https", "host"},
    {"https", "port"},      {"ftp", "host"},      {"ftp", "port"},
    {"socks", "host"},      {"socks", "port"},    {"", "mode"},
};
constexpr const char* kKdeKeys[] = {"httpProxy", "httpsProxy",   "ftpProxy",
                                    "socksProxy", "NoProxyFor",  "Proxy Config Script",
                                    "ReversedException", "ProxyType"};

std::string gnomeName(const char* child, const char* key) {
  return *child == '\0' ? std::string(key) : std::string(child) + "." + key;
}

GSettings* openGnome(GSettingsBackend* backend) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source != nullptr ? g_settings_schema_source_lookup(source, kProxySchema, TRUE) : nullptr;
  if (schema == nullptr) return nullptr;
  GSettings* settings = g_settings_new_full(schema, backend, nullptr);
  g_settings_schema_unref(schema);
  return settings;
}

GSettings* childOf(GSettings* root, const char* child) {
  return *child == '\0' ? G_SETTINGS(g_object_ref(root)) : g_settings_get_child(root, child);
}

std::string findTool(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    g_autofree gchar* path = g_find_program_in_path(name);
    if (path != nullptr) return path;
  }
  return {};
}

const std::string* find(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

// The GNOME value printed as GVariant text: strings come quoted.
std::string printedString(const char* text) {
  g_autoptr(GVariant) value = g_variant_ref_sink(g_variant_new_string(text));
  g_autofree gchar* printed = g_variant_print(value, FALSE);
  return printed;
}

bool gnomeIsOwn(const std::map<std::string, std::string>& values) {
  const std::string* mode = find(values, "mode");
  if (mode == nullptr || *mode != printedString("manual")) return false;
  const std::string* port = find(values, "http.port");
  for (const char* child : {"http", "https", "socks"}) {
    const std::string* host = find(values, std::string(child) + ".host");
    const std::string* childPort = find(values, std::string(child) + ".port");
    if (host == nullptr || *host != printedString(kOwnProxyHost)) return false;
    if (childPort == nullptr || port == nullptr || *childPort != *port) return false;
  }
  return true;
}

bool kdeIsOwn(const std::map<std::string, std::string>& values) {
  const std::string* type = find(values, "ProxyType");
  const std::string* http = find(values, "httpProxy");
  if (type == nullptr || *type != "1" || http == nullptr) return false;
  const std::string prefix = std::string("http://") + kOwnProxyHost + " ";
  if (http->rfind(prefix, 0) != 0) return false;
  const std::string address = http->substr(std::string("http://").size());
  const std::string* https = find(values, "httpsProxy");
  const std::string* socks = find(values, "socksProxy");
  return https != nullptr && *https == "http://" + address && socks != nullptr &&
         *socks == "socks://" + address;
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

// One KDE write under way. The callbacks in flight own it, so the caller may
// go before it ends.
struct KdeWrite {
  std::string tool;
  KdeEntries entries;
  std::size_t next = 0;
  bool ok = true;
  std::function<void(bool)> done;
};

// Each kwriteconfig run rewrites the same file, so they go one at a time; a
// failed one does not stop the others.
void writeNextEntry(const std::shared_ptr<KdeWrite>& write) {
  if (write->next == write->entries.size()) {
    notifyKio([write] { write->done(write->ok); });
    return;
  }
  const auto& [key, value] = write->entries[write->next++];
  std::vector<std::string> argv{write->tool, "--file", kKdeFile, "--group", kKdeGroupName, "--key", key};
  if (value) {
    argv.push_back(*value);
  } else {
    argv.emplace_back("--delete");
  }
  runProgram(argv, [write](bool ok) {
    write->ok = ok && write->ok;
    writeNextEntry(write);
  });
}

struct KdeRead {
  std::string tool;
  std::size_t next = 0;
  std::map<std::string, std::string> values;
  std::function<void(std::optional<std::map<std::string, std::string>>)> done;
};

void readNextKey(const std::shared_ptr<KdeRead>& read) {
  if (read->next == std::size(kKdeKeys)) {
    read->done(std::move(read->values));
    return;
  }
  const char* key = kKdeKeys[read->next++];
  readProgram({read->tool, "--file", kKdeFile, "--group", kKdeGroupName, "--key", key},
              [read, key](std::optional<std::string> output) {
                if (!output) {
                  read->done(std::nullopt);
                  return;
                }
                while (!output->empty() && output->back() == '\n') output->pop_back();
                if (!output->empty()) read->values[key] = *output;
                readNextKey(read);
              });
}

struct RunningProgram {
  std::string name;
  std::function<void(std::optional<std::string>)> done;
};

void programEnded(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<RunningProgram> program(static_cast<RunningProgram*>(data));
  auto* process = G_SUBPROCESS(source);
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* output = nullptr;
  bool ok = g_subprocess_communicate_utf8_finish(process, result, &output, nullptr, &error) != FALSE;
  if (ok && !(g_subprocess_get_if_exited(process) && g_subprocess_get_exit_status(process) == 0)) {
    ok = false;
    g_warning("[SystemProxy] %s failed", program->name.c_str());
  } else if (!ok) {
    g_warning("[SystemProxy] %s failed: %s", program->name.c_str(), error->message);
  }
  if (ok) {
    program->done(std::string(output != nullptr ? output : ""));
  } else {
    program->done(std::nullopt);
  }
}

void startProgram(const std::vector<std::string>& argv, bool keepOutput,
                  std::function<void(std::optional<std::string>)> done) {
  std::vector<const gchar*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  const auto output = keepOutput ? G_SUBPROCESS_FLAGS_STDOUT_PIPE : G_SUBPROCESS_FLAGS_STDOUT_SILENCE;
  g_autoptr(GSubprocess) process = g_subprocess_newv(
      args.data(), static_cast<GSubprocessFlags>(output | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &error);
  if (process == nullptr) {
    g_warning("[SystemProxy] cannot run %s: %s", argv.front().c_str(), error->message);
    done(std::nullopt);
    return;
  }
  // The pending call holds its own reference to the process.
  g_subprocess_communicate_utf8_async(process, nullptr, nullptr, &programEnded,
                                      new RunningProgram{argv.front(), std::move(done)});
}

}  // namespace

bool SavedProxySettings::pointsAtOwnInbound() const {
  return (gnome && gnomeIsOwn(*gnome)) || (kde && kdeIsOwn(*kde));
}

bool SavedProxySettings::save(const std::string& path) const {
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (gnome) {
    for (const auto& [key, value] : *gnome) g_key_file_set_string(file, kGnomeGroup, key.c_str(), value.c_str());
  }
  if (kde) {
    // The group exists even when the user set no key at all.
    g_key_file_set_comment(file, kKdeGroup, nullptr, " kioslaverc [Proxy Settings]", nullptr);
    for (const auto& [key, value] : *kde) g_key_file_set_string(file, kKdeGroup, key.c_str(), value.c_str());
  }
  gsize length = 0;
  g_autofree gchar* text = g_key_file_to_data(file, &length, nullptr);
  g_autofree gchar* directory = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(directory, 0700);
  g_autoptr(GError) error = nullptr;
  const bool ok = g_file_set_contents_full(path.c_str(), text, static_cast<gssize>(length),
                                           G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error) != FALSE;
  if (!ok) g_warning("[SystemProxy] cannot keep the desktop's proxy settings: %s", error->message);
  return ok;
}

std::optional<SavedProxySettings> SavedProxySettings::load(const std::string& path) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  SavedProxySettings saved;
  for (const auto& [group, target] : {std::pair{kGnomeGroup, &saved.gnome}, std::pair{kKdeGroup, &saved.kde}}) {
    if (!g_key_file_has_group(file, group)) continue;
    target->emplace();
    g_auto(GStrv) keys = g_key_file_get_keys(file, group, nullptr, nullptr);
    for (gchar** key = keys; key != nullptr && *key != nullptr; ++key) {
      g_autofree gchar* value = g_key_file_get_string(file, group, *key, nullptr);
      if (value != nullptr) (**target)[*key] = value;
    }
  }
  return saved;
}

std::optional<std::map<std::string, std::string>> readGnomeProxy(GSettingsBackend* backend) {
  g_autoptr(GSettings) root = openGnome(backend);
  if (root == nullptr) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const auto& [child, key] : kGnomeKeys) {
    g_autoptr(GSettings) settings = childOf(root, child);
    if (settings == nullptr) continue;
    g_autoptr(GVariant) value = g_settings_get_value(settings, key);
    g_autofree gchar* printed = g_variant_print(value, TRUE);
    values[gnomeName(child, key)] = printed;
  }
  return values;
}

bool writeGnomeProxy(GSettingsBackend* backend, const std::map<std::string, std::string>& values) {
  g_autoptr(GSettings) root = openGnome(backend);
  if (root == nullptr) {
    g_warning("[SystemProxy] GSettings schema %s is not installed", kProxySchema);
    return false;
  }
  bool ok = true;
  // In the table's order: the mode comes last.
  for (const auto& [child, key] : kGnomeKeys) {
    const std::string* text = find(values, gnomeName(child, key));
    if (text == nullptr) continue;
    g_autoptr(GSettings) settings = childOf(root, child);
    g_autoptr(GVariant) value = g_variant_parse(nullptr, text->c_str(), nullptr, nullptr, nullptr);
    if (settings == nullptr || value == nullptr) {
      ok = false;
      continue;
    }
    ok = (g_settings_set_value(settings, key, value) != FALSE) && ok;
  }
  // No g_settings_sync() here: it waits for the backend (dconf, over D-Bus)
  // to write and would hold the window meanwhile. The backend writes the
  // change on its own, asynchronously; only a process that exits at once
  // could lose it, so desktop_host syncs once, after its window is gone
  // (host/main.cpp), which keeps the exit clean-up's clearing.
  return ok;
}

void readKdeProxy(std::function<void(std::optional<std::map<std::string, std::string>>)> done) {
  std::string tool = findTool({"kreadconfig6", "kreadconfig5"});
  if (tool.empty()) {
    g_warning("[SystemProxy] neither kreadconfig6 nor kreadconfig5 is installed");
    done(std::nullopt);
    return;
  }
  readNextKey(std::make_shared<KdeRead>(KdeRead{std::move(tool), 0, {}, std::move(done)}));
}

void writeKdeProxy(KdeEntries entries, std::function<void(bool ok)> done) {
  std::string tool = findTool({"kwriteconfig6", "kwriteconfig5"});
  if (tool.empty()) {
    g_warning("[SystemProxy] neither kwriteconfig6 nor kwriteconfig5 is installed");
    done(false);
    return;
  }
  writeNextEntry(std::make_shared<KdeWrite>(
      KdeWrite{std::move(tool), std::move(entries), 0, true, std::move(done)}));
}

KdeEntries kdeRestoreEntries(const std::map<std::string, std::string>& saved) {
  KdeEntries entries;
  for (const char* key : kKdeKeys) {
    const std::string* value = find(saved, key);
    entries.emplace_back(key, value != nullptr ? std::optional<std::string>(*value) : std::nullopt);
  }
  return entries;
}

bool desktopIsKde() {
  const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
  return desktop != nullptr && std::string(desktop).find("KDE") != std::string::npos;
}

void readDesktopProxy(GSettingsBackend* backend, bool kde, std::function<void(SavedProxySettings)> then) {
  SavedProxySettings current;
  current.gnome = readGnomeProxy(backend);
  if (!kde) {
    then(std::move(current));
    return;
  }
  readKdeProxy([current, then = std::move(then)](auto values) mutable {
    current.kde = std::move(values);
    then(std::move(current));
  });
}

void writeDesktopProxy(GSettingsBackend* backend, bool kde,
                       const std::optional<std::map<std::string, std::string>>& gnome, KdeEntries kdeEntries,
                       std::function<void(bool)> done) {
  const bool gnomeOk = gnome && writeGnomeProxy(backend, *gnome);
  if (kde) {
    writeKdeProxy(std::move(kdeEntries), std::move(done));
  } else {
    done(gnomeOk);
  }
}

void restoreDesktopProxy(const std::string& savedPath, GSettingsBackend* backend, bool kde,
                         std::function<void(bool ok)> done) {
  if (auto saved = SavedProxySettings::load(savedPath)) {
    // Kept where kreadconfig was missing: KDE's proxy just goes off.
    KdeEntries kdeEntries = saved->kde ? kdeRestoreEntries(*saved->kde) : KdeEntries{{"ProxyType", "0"}};
    writeDesktopProxy(backend, kde, saved->gnome, std::move(kdeEntries),
                 [savedPath, done = std::move(done)](bool ok) {
                   // Kept until written back, so a failed restore can be retried.
                   if (ok) g_unlink(savedPath.c_str());
                   done(ok);
                 });
    return;
  }
  if (backend != nullptr) g_object_ref(backend);
  readDesktopProxy(backend, kde, [backend, kde, done = std::move(done)](SavedProxySettings current) {
    if (!current.pointsAtOwnInbound()) {
      done(current.gnome.has_value() || current.kde.has_value());
    } else {
      writeDesktopProxy(backend, kde, std::map<std::string, std::string>{{"mode", "'none'"}}, {{"ProxyType", "0"}},
                   std::move(done));
    }
    if (backend != nullptr) g_object_unref(backend);
  });
}

void runProgram(const std::vector<std::string>& argv, std::function<void(bool ok)> done) {
  startProgram(argv, false, [done = std::move(done)](std::optional<std::string> output) {
    done(output.has_value());
  });
}

void readProgram(const std::vector<std::string>& argv,
                 std::function<void(std::optional<std::string> output)> done) {
  startProgram(argv, true, std::move(done));
}

}  // namespace host

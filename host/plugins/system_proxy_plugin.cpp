#include "host/plugins/system_proxy_plugin.h"

#include <glib/gstdio.h>

#include <utility>

#include "app/platform/paths.h"

namespace host {

struct SystemProxyPlugin::Desktop {
  std::string savedPath;
  GSettingsBackend* backend = nullptr;
  bool kde = false;

  ~Desktop() {
    if (backend != nullptr) g_object_unref(backend);
  }

  // The desktop's settings as they are now.
  void readCurrent(std::function<void(SavedProxySettings)> then) const {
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

  // GNOME at once, then KDE through its tools; success is KDE's on KDE.
  void write(const std::optional<std::map<std::string, std::string>>& gnome, KdeEntries kdeEntries,
             Done done) const {
    const bool gnomeOk = gnome && writeGnomeProxy(backend, *gnome);
    if (kde) {
      writeKdeProxy(std::move(kdeEntries), std::move(done));
    } else {
      done(gnomeOk);
    }
  }
};

namespace {

std::map<std::string, std::string> gnomeProxyAt(const std::string& host, int port) {
  g_autoptr(GVariant) hostValue = g_variant_ref_sink(g_variant_new_string(host.c_str()));
  g_autofree gchar* printedHost = g_variant_print(hostValue, FALSE);
  const std::string printedPort = std::to_string(port);
  std::map<std::string, std::string> values{{"mode", "'manual'"}};
  for (const char* child : {"http", "https", "socks"}) {
    values[std::string(child) + ".host"] = printedHost;
    values[std::string(child) + ".port"] = printedPort;
  }
  return values;
}

// ProxyType goes last, so that a reader never sees the proxy on with old
// addresses.
KdeEntries kdeProxyAt(const std::string& host, int port) {
  const std::string address = host + " " + std::to_string(port);
  return {{"httpProxy", "http://" + address},
          {"httpsProxy", "http://" + address},
          {"socksProxy", "socks://" + address},
          {"ProxyType", "1"}};
}

}  // namespace

SystemProxyPlugin::SystemProxyPlugin(std::string savedPath, GSettingsBackend* backend)
    : desktop_(std::make_shared<Desktop>()) {
  desktop_->savedPath = std::move(savedPath);
  if (backend != nullptr) desktop_->backend = static_cast<GSettingsBackend*>(g_object_ref(backend));
}

SystemProxyPlugin::~SystemProxyPlugin() = default;

bool SystemProxyPlugin::isKde() {
  const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
  return desktop != nullptr && std::string(desktop).find("KDE") != std::string::npos;
}

std::string SystemProxyPlugin::defaultSavedPath() {
  const std::string id(app::kApplicationId);
  g_autofree gchar* path =
      g_build_filename(g_get_user_data_dir(), id.c_str(), "system_proxy_saved.ini", nullptr);
  return path;
}

void SystemProxyPlugin::setProxy(const std::string& host, int port, Done done) {
  desktop_->kde = isKde();
  desktop_->readCurrent([desktop = desktop_, host, port, done = std::move(done)](
                            SavedProxySettings current) mutable {
    // Settings that are the app's own (an earlier port, a crashed run) leave
    // the kept record as it is; anything else is the user's and is kept.
    if (!current.pointsAtOwnInbound() && !current.save(desktop->savedPath)) {
      // Without the record, switching off could not give them back.
      done(false);
      return;
    }
    desktop->write(gnomeProxyAt(host, port), kdeProxyAt(host, port), std::move(done));
  });
}

void SystemProxyPlugin::clearProxy(Done done) {
  desktop_->kde = isKde();
  if (auto saved = SavedProxySettings::load(desktop_->savedPath)) {
    // Kept where kreadconfig was missing: KDE's proxy just goes off.
    const KdeEntries kde = saved->kde ? kdeRestoreEntries(*saved->kde) : KdeEntries{{"ProxyType", "0"}};
    desktop_->write(saved->gnome, kde, [desktop = desktop_, done = std::move(done)](bool ok) {
      // Kept until it has been written back, so a failed restore can be retried.
      if (ok) g_unlink(desktop->savedPath.c_str());
      done(ok);
    });
    return;
  }
  // Nothing kept: only settings that point at the app are turned off.
  desktop_->readCurrent([desktop = desktop_, done = std::move(done)](SavedProxySettings current) {
    if (!current.pointsAtOwnInbound()) {
      done(current.gnome.has_value() || current.kde.has_value());
      return;
    }
    desktop->write(std::map<std::string, std::string>{{"mode", "'none'"}}, {{"ProxyType", "0"}},
                   std::move(done));
  });
}

void registerSystemProxyPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kSystemProxyKey,
                                 std::make_shared<SystemProxyPlugin>(SystemProxyPlugin::defaultSavedPath()));
}

}  // namespace host

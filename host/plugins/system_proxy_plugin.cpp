#include "host/plugins/system_proxy_plugin.h"

#include <glib/gstdio.h>

#include <utility>

#include "app/platform/paths.h"

namespace host {

struct SystemProxyPlugin::Desktop {
  std::string savedPath;
  GSettingsBackend* backend = nullptr;

  ~Desktop() {
    if (backend != nullptr) g_object_unref(backend);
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
  return desktopIsKde();
}

std::string SystemProxyPlugin::defaultSavedPath() {
  const std::string id(app::kApplicationId);
  g_autofree gchar* path =
      g_build_filename(g_get_user_data_dir(), id.c_str(), embedding::kSavedProxyFileName, nullptr);
  return path;
}

void SystemProxyPlugin::setProxy(const std::string& host, int port, Done done) {
  const bool kde = isKde();
  readDesktopProxy(desktop_->backend, kde, [desktop = desktop_, kde, host, port, done = std::move(done)](
                                               SavedProxySettings current) mutable {
    // Settings that are the app's own (an earlier port, a crashed run) leave
    // the kept record as it is; anything else is the user's and is kept.
    if (!current.pointsAtOwnInbound() && !current.save(desktop->savedPath)) {
      // Without the record, switching off could not give them back.
      done(false);
      return;
    }
    writeDesktopProxy(desktop->backend, kde, gnomeProxyAt(host, port), kdeProxyAt(host, port),
                      [desktop, done = std::move(done)](bool ok) { done(ok); });
  });
}

void SystemProxyPlugin::clearProxy(Done done) {
  restoreDesktopProxy(desktop_->savedPath, desktop_->backend, isKde(),
                      [desktop = desktop_, done = std::move(done)](bool ok) { done(ok); });
}

void registerSystemProxyPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kSystemProxyKey,
                                 std::make_shared<SystemProxyPlugin>(SystemProxyPlugin::defaultSavedPath()));
}

}  // namespace host

#pragma once
// The user's own desktop proxy settings, kept while the app points the desktop
// at its inbound, so that switching off gives them back instead of "none".
//
// GNOME: the keys of "org.gnome.system.proxy" the user can set (mode,
// autoconfiguration URL, ignore-hosts, use-same-proxy and the host and port of
// each protocol), each kept as its printed GVariant. KDE: the proxy entries
// of kioslaverc, read and written with kreadconfig/kwriteconfig (6, else 5).
// Credentials are never read: the app never writes them, so they stay put.
//
// Kept as a key file written atomically (owner-only), so that a crash in the
// middle of saving leaves the previous record, never half of one.
#include <gio/gio.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// The host the app points the desktop at.
inline constexpr const char* kOwnProxyHost = "127.0.0.1";

struct SavedProxySettings {
  // "child.key" ("" child for the schema's root) → printed GVariant.
  std::optional<std::map<std::string, std::string>> gnome;
  // kioslaverc key → value; a key the user never set is absent.
  std::optional<std::map<std::string, std::string>> kde;

  // Whether these settings are the app's own (the desktop pointed at the
  // loopback inbound, say by a run that crashed): those are never the user's.
  bool pointsAtOwnInbound() const;

  bool save(const std::string& path) const;
  static std::optional<SavedProxySettings> load(const std::string& path);
};

// GNOME, synchronous: GSettings answers from memory. nullopt without the schema.
std::optional<std::map<std::string, std::string>> readGnomeProxy(GSettingsBackend* backend);
// Writes the values back, the mode last so no reader sees the mode with old
// addresses. False without the schema or when a write is refused.
bool writeGnomeProxy(GSettingsBackend* backend, const std::map<std::string, std::string>& values);

// KDE, asynchronous (one helper program per key, one after another).
// nullopt when no kreadconfig is installed.
void readKdeProxy(std::function<void(std::optional<std::map<std::string, std::string>>)> done);
// One kioslaverc change: a value to write, or nullopt to delete the key.
using KdeEntries = std::vector<std::pair<std::string, std::optional<std::string>>>;
void writeKdeProxy(KdeEntries entries, std::function<void(bool ok)> done);
// The changes that bring kioslaverc back to `saved`, ProxyType last.
KdeEntries kdeRestoreEntries(const std::map<std::string, std::string>& saved);

// XDG_CURRENT_DESKTOP names KDE.
bool desktopIsKde();

// The desktop's proxy settings as they are now (KDE's too when `kde`).
void readDesktopProxy(GSettingsBackend* backend, bool kde, std::function<void(SavedProxySettings)> then);
// Writes GNOME's values at once, then KDE's entries (when `kde`).
void writeDesktopProxy(GSettingsBackend* backend, bool kde,
                       const std::optional<std::map<std::string, std::string>>& gnome, KdeEntries kdeEntries,
                       std::function<void(bool ok)> done);
// Gives the desktop the settings kept at `savedPath` back and forgets them
// once written. With nothing kept, only settings that point at the app are
// turned off: a user's own proxy is never thrown away. `done` gets false when
// no desktop setting could be written (on KDE: KDE's).
void restoreDesktopProxy(const std::string& savedPath, GSettingsBackend* backend, bool kde,
                         std::function<void(bool ok)> done);

// Starts argv (no shell) and returns at once; `done` gets true when the
// program exits with status 0, false when it fails or cannot start.
void runProgram(const std::vector<std::string>& argv, std::function<void(bool ok)> done);
// The same, handing over the program's standard output (nullopt on failure).
void readProgram(const std::vector<std::string>& argv,
                 std::function<void(std::optional<std::string> output)> done);

}  // namespace host

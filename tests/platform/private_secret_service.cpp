/*
 * Starts a D-Bus daemon and a gnome-keyring-daemon in temporary folders and stops them again on
 * destruction. The constructor works in a fixed order: folders, environment, bus, bus address,
 * then keyring, because each process inherits what was set before it. It returns early when a step
 * fails, which leaves running_ false and lets the destructor clean up what exists.
 */
#include "tests/platform/private_secret_service.h"

#include <libsecret/secret.h>

#include <chrono>

#include "tests/platform/temp_dir.h"
#include "tests/support/loop.h"

namespace test_platform {
namespace {

// Asks the bus itself who is there, so the keyring is not started or unlocked by the question. No
// bus, no reply within a second and no owner all count as false.
bool nameHasOwner(const char* name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The first line the program prints, without its line end.
std::string firstLine(GSubprocess* process) {
  GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process));
  // Waits until the process has printed a line. When the output ends without one the result is
  // null, which becomes an empty text.
  gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
  std::string text = line != nullptr ? line : "";
  g_free(line);
  g_object_unref(lines);
  return text;
}

}  // namespace

PrivateSecretService::PrivateSecretService() {
  gchar* made = g_dir_make_tmp("private-keyring-XXXXXX", nullptr);
  if (made == nullptr) return;
  root_ = made;
  g_free(made);
  for (const char* name : {"home", "data", "runtime"}) {
    g_mkdir_with_parents((root_ + "/" + name).c_str(), 0700);
  }
  g_setenv("HOME", (root_ + "/home").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), TRUE);
  g_setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), TRUE);
  // No display: the keyring's password prompt cannot appear.
  g_unsetenv("DISPLAY");
  g_unsetenv("WAYLAND_DISPLAY");

  // With --nofork the daemon stays the process held here, so it can be stopped later. It prints
  // its address on standard output, which is the pipe read below.
  bus_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr, "dbus-daemon", "--session",
                          "--nofork", "--print-address=1", nullptr);
  if (bus_ == nullptr) return;
  const std::string address = firstLine(bus_);
  if (address.empty()) return;
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);

  keyring_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDIN_PIPE, nullptr, "gnome-keyring-daemon",
                              "--foreground", "--unlock", "--components=secrets", nullptr);
  if (keyring_ == nullptr) return;
  GOutputStream* password = g_subprocess_get_stdin_pipe(keyring_);
  // The daemon takes everything up to the end of its input as the password, so there is no line
  // end, and the pipe is closed to let it go on.
  g_output_stream_write_all(password, "pass", 4, nullptr, nullptr, nullptr);
  g_output_stream_close(password, nullptr, nullptr);
  running_ = testing_support::pumpUntil([] { return nameHasOwner("org.freedesktop.secrets"); },
                                        std::chrono::seconds(10));
}

PrivateSecretService::~PrivateSecretService() {
  // The keyring is stopped before the bus it uses. Waiting for each one makes sure that neither
  // still writes into the folder when it is removed.
  for (GSubprocess* process : {keyring_, bus_}) {
    if (process == nullptr) continue;
    g_subprocess_force_exit(process);
    g_subprocess_wait(process, nullptr, nullptr);
    g_object_unref(process);
  }
  if (!root_.empty()) TempDir::removeTree(root_);
}

bool PrivateSecretService::lockAll() const {
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr);
  if (service == nullptr) return false;
  GList* collections = secret_service_get_collections(service);
  // The result is the number of collections locked, so having none to lock is reported as a
  // failure, as is an error.
  const gint locked = secret_service_lock_sync(service, collections, nullptr, nullptr, nullptr);
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
  return locked > 0;
}

}  // namespace test_platform

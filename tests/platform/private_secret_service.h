#pragma once
// A D-Bus session of its own with a gnome-keyring in private folders, for a
// test that must change the keyring's state (lock it) without touching the
// session the other tests share. It points this process's environment at the
// new bus, so create it before anything connects to a session bus.
#include <gio/gio.h>

#include <string>

namespace test_platform {

class PrivateSecretService {
 public:
  PrivateSecretService();
  ~PrivateSecretService();
  PrivateSecretService(const PrivateSecretService&) = delete;
  PrivateSecretService& operator=(const PrivateSecretService&) = delete;

  // Whether the keyring answers on the new bus.
  bool running() const { return running_; }
  // Locks every collection, as a screen lock or a fresh login without the
  // keyring password would.
  bool lockAll() const;

 private:
  std::string root_;
  GSubprocess* bus_ = nullptr;
  GSubprocess* keyring_ = nullptr;
  bool running_ = false;
};

}  // namespace test_platform

#pragma once
// The tray icon as a StatusNotifierItem, spoken directly over GIO's D-Bus:
// the item (icon, title, tooltip) at /StatusNotifierItem and its menu at
// /MenuBar in the com.canonical.dbusmenu layout that tray hosts read. The item
// registers with the session's StatusNotifierWatcher whenever one appears, so
// a tray host started later still gets the icon; without a watcher or a
// session bus nothing shows and nothing fails.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace host {

class TrayPlugin final : public embedding::Tray {
 public:
  // `iconThemePath`: the folder holding the program's own icon theme
  // ("…/icons", with hicolor/ inside), for hosts that look there first.
  explicit TrayPlugin(std::string id, std::string iconThemePath);
  ~TrayPlugin() override;
  TrayPlugin(const TrayPlugin&) = delete;
  TrayPlugin& operator=(const TrayPlugin&) = delete;

  void show(const std::string& iconName, const std::string& title,
            const std::string& tooltip) override;
  void setMenu(std::vector<MenuItem> items, Activated activated) override;
  void remove() override;

  // The bus name the item is published under, "" while not published.
  const std::string& busName() const { return busName_; }

 private:
  bool publish();
  void emit(const char* path, const char* interface, const char* signal, GVariant* args);
  GVariant* itemProperty(const gchar* name) const;
  GVariant* menuProperty(const gchar* name) const;
  GVariant* menuLayout() const;
  GVariant* menuItemProperties(int id) const;
  void menuEvent(int id, const gchar* event);

  static void onItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                         gpointer self);
  static GVariant* onItemGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* name, GError** error, gpointer self);
  static void onMenuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                         gpointer self);
  static GVariant* onMenuGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* name, GError** error, gpointer self);
  static void onWatcherAppeared(GDBusConnection* connection, const gchar*, const gchar*,
                                gpointer self);

  std::string id_;
  std::string iconThemePath_;
  std::string iconName_;
  std::string title_;
  std::string tooltip_;
  std::vector<MenuItem> items_;
  Activated activated_;
  guint revision_ = 1;

  GDBusConnection* connection_ = nullptr;
  std::string busName_;
  guint itemObject_ = 0;
  guint menuObject_ = 0;
  guint ownName_ = 0;
  guint watchWatcher_ = 0;
};

void registerTrayPlugin(embedding::AppView& view);

}  // namespace host

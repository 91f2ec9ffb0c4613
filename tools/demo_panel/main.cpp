// demo_panel [--port N] [--encrypt PASSPHRASE] [--kind KIND] [--prefix PREFIX]
//            [--staff-reply SECONDS] [--email-verify] [--nodes N]
//
// Runs the demo panel until SIGINT or SIGTERM. See README.md for the demo
// account and what the panel serves.
#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "tools/demo_panel/demo_panel.h"
#include "tools/demo_panel/seed_data.h"

namespace {

// GLib calls this from the main loop rather than from the signal handler itself, so ordinary
// library calls are allowed here. Returning G_SOURCE_REMOVE drops the source after its first
// signal.
gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gint port = 18080;
  gint staffReplySeconds = 10;
  gint nodes = -1;
  gboolean emailVerify = FALSE;
  gchar* passphrase = nullptr;
  gchar* kindText = nullptr;
  gchar* prefix = nullptr;
  const GOptionEntry entries[] = {
      {"port", 'p', 0, G_OPTION_ARG_INT, &port, "Port on 127.0.0.1 (0: any free port)", "N"},
      {"encrypt", 'e', 0, G_OPTION_ARG_STRING, &passphrase,
       "Encrypt request and answer bodies with this passphrase", "PASSPHRASE"},
      {"kind", 'k', 0, G_OPTION_ARG_STRING, &kindText,
       "Panel kind: XBoard, V2Board or XiaoV2Board (default)", "KIND"},
      {"prefix", 0, 0, G_OPTION_ARG_STRING, &prefix, "API path prefix (default api/v1/)", "PREFIX"},
      {"staff-reply", 0, 0, G_OPTION_ARG_INT, &staffReplySeconds,
       "Seconds until support staff answer a ticket message (0: never)", "SECONDS"},
      {"email-verify", 0, 0, G_OPTION_ARG_NONE, &emailVerify,
       "Registration asks for an e-mail code (printed here, as the panel's mail)", nullptr},
      {"nodes", 0, 0, G_OPTION_ARG_INT, &nodes,
       "Serve N nodes made from the seeded ones (default: the seeded nodes)", "N"},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  GOptionContext* context = g_option_context_new("- the loopback demo panel");
  g_option_context_add_main_entries(context, entries, nullptr);
  GError* error = nullptr;
  const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
  g_option_context_free(context);
  if (!parsed) {
    std::cerr << "demo_panel: " << error->message << "\n";
    g_error_free(error);
    return 2;
  }

  demo_panel::DemoPanelOptions options;
  options.port = port;
  if (passphrase) options.passphrase = passphrase;
  if (prefix) options.apiPrefix = prefix;
  if (kindText) {
    const auto kind = demo_panel::parseKind(kindText);
    if (!kind) {
      std::cerr << "demo_panel: unknown kind " << kindText << " (XBoard, V2Board or XiaoV2Board)\n";
      return 2;
    }
    options.kind = *kind;
  }
  options.staffReplyAfter = std::chrono::seconds(std::max(0, staffReplySeconds));
  // The demo has no mail server: codes are "delivered" to this terminal.
  options.mailbox = [](const std::string& to, const std::string& text) {
    std::cout << "[mail to " << to << "] " << text << std::endl;
  };
  g_free(passphrase);
  g_free(kindText);
  g_free(prefix);

  demo_panel::DemoPanel panel(std::move(options));
  if (emailVerify) panel.state().publicConfig["is_email_verify"] = 1;
  if (nodes >= 0) demo_panel::repeatNodes(panel.state(), nodes);
  try {
    panel.start();
  } catch (const std::exception& e) {
    std::cerr << "demo_panel: " << e.what() << "\n";
    return 1;
  }
  std::cout << "Demo panel (" << demo_panel::kindName(panel.options().kind) << ", "
            << (panel.options().passphrase.empty() ? "plain" : "encrypted") << ") at "
            << panel.siteAddress() << "\nAPI base: " << panel.apiBase()
            << "\nDemo account: " << demo_panel::kDemoEmail
            << " (password in tools/demo_panel/README.md)" << std::endl;

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  std::cout << "Demo panel stopped." << std::endl;
  return 0;
}

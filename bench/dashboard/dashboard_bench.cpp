// The app's running costs, measured the way a user meets them, so one change
// can be compared with the next:
//
//   dashboard_bench dashboard N   signs the demo account in with N nodes
//                                 (the demo panel runs as a process of its
//                                 own, so every figure is the app's alone),
//                                 shows the dashboard over the stand-in core
//                                 and prints, once it has settled: the longest
//                                 main-loop iteration while it loaded (also
//                                 split at the moment the core runs), the
//                                 frames drawn and the app's timers fired
//                                 over 10 s, the CPU used over
//                                 30 s and the resident memory.
//   dashboard_bench lookups N     sends N latency tests at once to a stand-in
//                                 core with N nodes (each answered in 50 ms)
//                                 and prints how many came back unmeasured.
//
// Run it inside a private session with a display (bench/dashboard/run.sh).
// The app's real clock runs throughout: nothing here is simulated.
#include <gio/gio.h>
#include <gtkmm.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/components/html_view_module.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/runtime/clock.h"
#include "app/runtime/when_all.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/services/app_services.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/theme_prefs.h"
#include "embedding/app_view.h"
#include "tests/services/connection/demo_session.h"
#include "tests/services/singbox/standin_clash_core.h"
#include "tests/support/loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// The longest gap between two turns of the loop: a 1 ms timer that notes how
// late it runs.
class LoopWatch {
 public:
  LoopWatch() {
    last_ = Steady::now();
    id_ = g_timeout_add_full(G_PRIORITY_HIGH, 1, &LoopWatch::onTick, this, nullptr);
  }
  ~LoopWatch() { g_source_remove(id_); }
  double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  static gboolean onTick(gpointer self) {
    auto* watch = static_cast<LoopWatch*>(self);
    const Steady::time_point now = Steady::now();
    watch->longest_ = std::max(watch->longest_, now - watch->last_);
    watch->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint id_ = 0;
  Steady::time_point last_;
  Steady::duration longest_{};
};

// Runs the loop for `span` the way the app runs it: nothing of the bench's
// own wakes it meanwhile.
void runLoopFor(std::chrono::milliseconds span) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add_full(G_PRIORITY_HIGH, static_cast<guint>(span.count()),
                     +[](gpointer l) {
                       g_main_loop_quit(static_cast<GMainLoop*>(l));
                       return G_SOURCE_REMOVE;
                     },
                     loop, nullptr);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

// The app's clock, counting the timers of ours that fire: idle, only the
// notices' turn should.
class CountingClock final : public app::Clock {
 public:
  TimePoint now() const override { return real_.now(); }
  TimerId schedule(Duration delay, std::function<void()> fire) override {
    return real_.schedule(delay, [this, fire = std::move(fire)] {
      ++fired_;
      fire();
    });
  }
  void cancel(TimerId id) override { real_.cancel(id); }
  int fired() const { return fired_; }

 private:
  app::MainLoopClock real_;
  int fired_ = 0;
};

int countFrames(Gtk::Window& window, std::chrono::milliseconds span) {
  int frames = 0;
  GdkFrameClock* clock = gdk_window_get_frame_clock(window.get_window()->gobj());
  const gulong handler = g_signal_connect(
      clock, "paint", G_CALLBACK(+[](GdkFrameClock*, gpointer n) { ++*static_cast<int*>(n); }), &frames);
  runLoopFor(span);
  g_signal_handler_disconnect(clock, handler);
  return frames;
}

// `demo_panel --port 0 --nodes N`, running until this ends (or the bench
// dies: a crashed run leaves no panel behind); it tells the free port it
// took on its first line of output.
class PanelProcess {
 public:
  explicit PanelProcess(int nodes) {
    const std::string count = std::to_string(nodes);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    g_subprocess_launcher_set_child_setup(
        launcher, +[](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawn(launcher, &error, DEMO_PANEL_PATH, "--port", "0", "--nodes",
                                           count.c_str(), "--staff-reply", "0", nullptr);
    g_object_unref(launcher);
    if (!process_) {
      std::cerr << "demo_panel: " << error->message << "\n";
      g_error_free(error);
      return;
    }
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    gchar* line = g_data_input_stream_read_line_utf8(lines, nullptr, nullptr, nullptr);
    const std::string_view first = line ? line : "";
    constexpr std::string_view kAt = " at ";
    if (const auto at = first.find(kAt); at != std::string_view::npos) {
      siteAddress_ = first.substr(at + kAt.size());
    }
    g_free(line);
    g_object_unref(lines);
  }
  ~PanelProcess() {
    if (!process_) return;
    g_subprocess_send_signal(process_, SIGTERM);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  PanelProcess(const PanelProcess&) = delete;
  PanelProcess& operator=(const PanelProcess&) = delete;

  // "http://127.0.0.1:PORT"; empty when it did not start.
  const std::string& siteAddress() const { return siteAddress_; }

 private:
  GSubprocess* process_ = nullptr;
  std::string siteAddress_;
};

int dashboard(int nodes) {
  if (!testing_support::initGtkOnPrivateServer()) {
    std::cerr << "no display\n";
    return 1;
  }
  std::ostringstream quiet;
  app::appLogger.setConsole(quiet);
  static CountingClock clock;
  app::Clock::install(&clock);
  test_services::installStandinCore();
  app::HtmlViewModule::useModuleAt(HTML_MODULE_PATH);
  for (const char* key : {"selected_node", "clash_mode", "cached_node_tags"}) {
    app::Preferences::instance().remove(key);
  }
  const PanelProcess panel(nodes);
  if (panel.siteAddress().empty()) {
    std::cerr << "the demo panel did not start\n";
    return 1;
  }

  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  app::Theme::instance().attach(*app::Color::fromHex("#7154fe"));
  auto services = std::make_unique<app::AppServices>(app::Preferences::instance(), app::SecretStore::instance());
  services->panel()._setupApiClient(panel.siteAddress(), app::PanelSettings{});
  Gtk::Window window;
  window.set_default_size(400, 647);
  auto* view = Gtk::make_managed<embedding::AppView>(embedding::Project("/assets", "/lib/appcore.so"), nullptr);
  window.add(*view);
  app::Shell& shell = app::Shell::attach(*view);
  view->show();
  window.show();
  testing_support::pumpUntil([&] { return view->get_mapped(); });

  // Signing in starts on the sign-in screen, which has drawn its text (and
  // so loaded the fonts) by the time the dashboard replaces it.
  shell.navigator().replaceAll(std::make_unique<app::LoginScreen>(*services));
  runLoopFor(500ms);

  std::optional<LoopWatch> watch(std::in_place);
  test_services::signInDemoAccount(services->panel());
  shell.navigator().replaceAll(std::make_unique<app::DashboardScreen>(*services));
  app::ConnectionController& engine = services->connection();
  // The loop's longest turn until the core runs (the subscription parsed,
  // the configuration built) and from then on (the selector, latencies,
  // views), apart: different parts of the app answer for each.
  std::optional<double> untilCore;
  const bool loaded = testing_support::pumpUntil(
      [&] {
        if (!untilCore && engine.coreRunning()) {
          untilCore = watch->longestMs();
          watch.emplace();
        }
        if (nodes == 0) return engine.subscription().has_value() && !engine.loading();
        return engine.coreRunning() && !engine.groupMembers().empty() && !engine.latencyLoading();
      },
      180s);
  // The dashboard's first frames and the tabs built after them count too,
  // also when the subscription came before them.
  runLoopFor(1s);
  const double afterCore = untilCore ? watch->longestMs() : 0;
  const double longest = std::max(untilCore.value_or(watch->longestMs()), afterCore);
  watch.reset();
  if (!loaded) {
    std::fprintf(stderr, "not settled: subscription=%s core=%s members=%zu latencies loading=%s error=%s\n",
                 engine.subscription() ? "yes" : "no", engine.coreRunning() ? "running" : "stopped",
                 engine.groupMembers().size(), engine.latencyLoading() ? "yes" : "no",
                 engine.error().value_or("none").c_str());
  }
  // The animations of the first screen and the map's pulses play out.
  runLoopFor(20s);
  const int timersBefore = clock.fired();
  const int frames = countFrames(window, 10s);
  const int timers = clock.fired() - timersBefore;
  const double cpuBefore = cpuSeconds();
  runLoopFor(30s);
  const double cpu = cpuSeconds() - cpuBefore;
  const double resident = residentMegabytes();
  std::printf(
      "nodes=%d loaded=%s longest_loop_ms=%.1f until_core_ms=%.1f after_core_ms=%.1f idle_frames_10s=%d "
      "idle_timers_10s=%d cpu_30s_s=%.2f rss_mb=%.1f\n",
      nodes, loaded ? "yes" : "no", longest, untilCore.value_or(longest), afterCore, frames, timers, cpu, resident);
  testing_support::runToEnd(services->core().stop(), 30s);
  app::appLogger.setConsole(std::cout);
  return loaded ? 0 : 1;
}

int lookups(int count) {
  std::ostringstream quiet;
  app::appLogger.setConsole(quiet);
  app::SingboxService service(app::Preferences::instance(), app::SecretStore::instance());
  test_services::StandinClashCore core(service.state(), "bench-secret", std::max(0, count - 3));
  testing_support::LoopbackServer testUrl;
  testUrl.route("/generate_204", testing_support::ServedReply{.status = 204, .body = "", .delay = 50ms});
  std::vector<std::string> tags = {test_services::kHongKongNode, test_services::kSlashNode, test_services::kOddNode};
  for (int i = 0; i + 3 < count; ++i) tags.push_back(test_services::numberedNodeTag(i));
  tags.resize(static_cast<std::size_t>(count));
  std::vector<app::Task<std::optional<std::int64_t>>> tests;
  const Steady::time_point start = Steady::now();
  for (const auto& tag : tags) {
    tests.push_back(service.clashApi().measureNodeLatencyViaClashApi(tag, 5s, testUrl.url("/generate_204")));
  }
  const auto results = testing_support::runToEnd(app::whenAll(std::move(tests)), 600s);
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  const auto unmeasured = std::count_if(results.begin(), results.end(), [](const auto& r) { return !r; });
  std::printf("lookups=%d unmeasured=%ld seconds=%.1f\n", count, static_cast<long>(unmeasured), seconds);
  app::appLogger.setConsole(std::cout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? std::atoi(argv[2]) : 0;
  if (mode == "dashboard") return dashboard(count);
  if (mode == "lookups") return lookups(count);
  std::cerr << "usage: dashboard_bench dashboard NODES | lookups COUNT\n";
  return 2;
}

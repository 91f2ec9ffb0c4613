#pragma once
// co_await onWorkerThread(work): runs `work` on a GTask worker thread and
// resumes on the main loop with what it returned (or rethrows what it
// threw), for pure computations long enough to hold the window still.
//
// `work` gets nothing shared with the loop: it owns its inputs (captured by
// value), and may be destroyed on the worker thread.
#include <gio/gio.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/runtime/gio_async.h"
#include "app/runtime/task.h"

namespace app {

namespace detail {
template <class Work, class Result>
struct WorkerJob {
  Work work;
  std::optional<Result> result;
  std::exception_ptr error;

  static void run(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<WorkerJob*>(data);
    try {
      job->result.emplace(job->work());
    } catch (...) {
      job->error = std::current_exception();
    }
    g_task_return_boolean(task, TRUE);
  }
};
}  // namespace detail

template <class Work>
Task<std::invoke_result_t<Work&>> onWorkerThread(Work work) {
  using Job = detail::WorkerJob<Work, std::invoke_result_t<Work&>>;
  auto start = [&work](GAsyncReadyCallback done, gpointer data) {
    GTask* task = g_task_new(nullptr, nullptr, done, data);
    g_task_set_task_data(task, new Job{std::move(work), std::nullopt, nullptr},
                         [](gpointer job) { delete static_cast<Job*>(job); });
    g_task_run_in_thread(task, &Job::run);
    g_object_unref(task);
  };
  Task<AsyncResultPtr> running = gioAsync(start);
  const AsyncResultPtr finished = co_await running;
  // The thread is done with the job: what it made is the loop's now.
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(finished.get())));
  if (job->error) std::rethrow_exception(job->error);
  co_return std::move(*job->result);
}

}  // namespace app

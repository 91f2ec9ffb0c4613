#pragma once
// Awaiting a GIO-style asynchronous call: `start` receives the callback and
// user data to pass to the *_async function; the coroutine resumes with the
// GAsyncResult when GIO calls back (also after a cancellation).
//
//   auto start = [file](GAsyncReadyCallback cb, gpointer data) {
//     g_file_load_contents_async(file, nullptr, cb, data);
//   };
//   Task<AsyncResultPtr> loading = gioAsync(start);
//   const AsyncResultPtr res = co_await loading;
//   if (!alive) co_return;  // the await rule: see lifetime.h
//   g_file_load_contents_finish(file, res.get(), ...);
#include <gio/gio.h>

#include <memory>

#include "app/runtime/deferred.h"
#include "app/runtime/glib_ptr.h"
#include "app/runtime/task.h"

namespace app {

using AsyncResultPtr = std::unique_ptr<GAsyncResult, GObjectUnref>;

namespace detail {
inline void resolveAsyncResult(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Deferred<AsyncResultPtr>> done(static_cast<Deferred<AsyncResultPtr>*>(data));
  done->resolve(AsyncResultPtr(G_ASYNC_RESULT(g_object_ref(result))));
}
}  // namespace detail

template <class Start>
Task<AsyncResultPtr> gioAsync(Start start) {
  Deferred<AsyncResultPtr> done;
  start(&detail::resolveAsyncResult, new Deferred<AsyncResultPtr>(done));
  co_return co_await done;
}

}  // namespace app

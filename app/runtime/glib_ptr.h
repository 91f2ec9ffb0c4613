#pragma once
// Owning pointers for what GLib hands out, so C++ code frees it on every path,
// exceptions included. (C-style code may use g_autoptr instead.)
#include <gio/gio.h>

#include <memory>

namespace app {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GText = std::unique_ptr<char, GFreeDeleter>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace app

/*
 * Makes a uniquely named folder, lets a test fill it through write() and deletes it when the
 * object dies. The constructor stores the path that file() builds on, and the destructor hands
 * that path to removeTree(). readFile() is separate and takes a complete path.
 */
#pragma once
// A private temporary folder, removed with everything in it at the end of
// the test.
#include <glib.h>
#include <glib/gstdio.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_platform {

class TempDir {
 public:
  TempDir() {
    gchar* made = g_dir_make_tmp("platform-test-XXXXXX", nullptr);
    if (made == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = made;
    g_free(made);
  }
  // A copy would hold the same path, and whichever object died first would delete the folder under
  // the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { removeTree(path_); }

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes `contents` to `name`, creating the folders on the way.
  void write(std::string_view name, std::string_view contents) const {
    const std::string target = file(name);
    gchar* parent = g_path_get_dirname(target.c_str());
    g_mkdir_with_parents(parent, 0700);
    g_free(parent);
    // The explicit size means `contents` need not end in a null byte.
    if (!g_file_set_contents(target.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                             nullptr)) {
      throw std::runtime_error("cannot write " + target);
    }
  }

  static void removeTree(const std::string& path) {
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const gchar* name = g_dir_read_name(dir)) {
        const std::string child = path + "/" + name;
        // G_FILE_TEST_IS_DIR follows symbolic links, so the second test sends a link to a folder
        // to g_unlink, which removes the link and leaves its target alone.
        if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) &&
            !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK)) {
          removeTree(child);
        } else {
          g_unlink(child.c_str());
        }
      }
      g_dir_close(dir);
    }
    // g_rmdir takes an empty folder, so the children have to go first.
    g_rmdir(path.c_str());
  }

 private:
  std::string path_;
};

// The whole file, or nothing when it cannot be read.
inline std::optional<std::string> readFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  std::string text(contents, length);
  g_free(contents);
  return text;
}

}  // namespace test_platform

#pragma once
// Trust on first use for servers reached by a literal address whose
// certificate does not verify: the first certificate seen for an address and
// port is remembered by its SHA-256 fingerprint in a small JSON file, and
// later ones must match it. The file is read on every decision, so every
// client pointing at the same file agrees at once.
#include <gio/gio.h>

#include <string>
#include <string_view>

namespace app {

class CertificatePins {
 public:
  enum class Verdict { pinnedNow, matches, differs, notSaved };

  explicit CertificatePins(std::string path) : path_(std::move(path)) {}

  // The pin file in the support directory.
  static CertificatePins inSupportDirectory();

  // `endpoint` is "host:port" ("[v6]:port"). A first certificate is pinned
  // (the file written owner-only); one that cannot be saved is not trusted.
  Verdict check(const std::string& endpoint, GTlsCertificate* certificate) const;

  static std::string fingerprintOf(GTlsCertificate* certificate);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace app

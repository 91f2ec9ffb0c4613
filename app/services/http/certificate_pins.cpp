#include "app/services/http/certificate_pins.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <nlohmann/json.hpp>

#include "app/platform/paths.h"

namespace app {
namespace {

nlohmann::json readPins(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return nlohmann::json::object();
  nlohmann::json pins = nlohmann::json::parse(std::string(contents, length), nullptr, false);
  g_free(contents);
  return pins.is_object() ? pins : nlohmann::json::object();
}

bool writePins(const std::string& path, const nlohmann::json& pins) {
  const std::string text = pins.dump(2);
  return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace

CertificatePins CertificatePins::inSupportDirectory() {
  return CertificatePins(supportDirectory() + "/certificate_pins.json");
}

std::string CertificatePins::fingerprintOf(GTlsCertificate* certificate) {
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (der == nullptr) return {};
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
  std::string result(digest);
  g_free(digest);
  g_byte_array_unref(der);
  return result;
}

CertificatePins::Verdict CertificatePins::check(const std::string& endpoint,
                                                GTlsCertificate* certificate) const {
  const std::string fingerprint = fingerprintOf(certificate);
  if (fingerprint.empty()) return Verdict::differs;
  nlohmann::json pins = readPins(path_);
  if (const auto found = pins.find(endpoint); found != pins.end()) {
    return found->is_string() && found->get<std::string>() == fingerprint ? Verdict::matches
                                                                           : Verdict::differs;
  }
  pins[endpoint] = fingerprint;
  return writePins(path_, pins) ? Verdict::pinnedNow : Verdict::notSaved;
}

}  // namespace app

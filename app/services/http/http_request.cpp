/*
 * Stores headers as an ordered list and looks names up by a linear, case-blind search.
 */
#include "app/services/http/http_request.h"

#include <glib.h>

#include <algorithm>

namespace app {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Equal sizes are checked first; otherwise the bounded comparison could read past the shorter
  // view.
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void HttpRequest::setHeader(std::string_view name, std::string value) {
  // Erasing before appending leaves one field of that name, now at the end.
  std::erase_if(headers, [&](const auto& field) { return sameName(field.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  const auto it = std::find_if(headers.begin(), headers.end(),
                               [&](const auto& field) { return sameName(field.first, name); });
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

}  // namespace app

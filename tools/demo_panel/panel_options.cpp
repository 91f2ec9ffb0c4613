/*
 * Turns panel kinds into names and back through one shared spelling, and brings API prefixes into
 * a single form.
 */
#include "tools/demo_panel/panel_options.h"

namespace demo_panel {

std::string_view kindName(PanelKind kind) {
  switch (kind) {
    case PanelKind::XBoard:
      return "XBoard";
    case PanelKind::V2Board:
      return "V2Board";
    case PanelKind::XiaoV2Board:
      return "XiaoV2Board";
  }
  return "";
}

std::optional<PanelKind> parseKind(std::string_view text) {
  for (PanelKind kind : {PanelKind::XBoard, PanelKind::V2Board, PanelKind::XiaoV2Board}) {
    if (text == kindName(kind)) return kind;
  }
  return std::nullopt;
}

// For example "//api/v1" becomes "api/v1/", while "/" shrinks to nothing and stays empty, so that
// paths can simply be appended.
std::string normalizePrefix(std::string_view prefix) {
  while (prefix.starts_with('/')) prefix.remove_prefix(1);
  while (prefix.ends_with('/')) prefix.remove_suffix(1);
  return prefix.empty() ? std::string() : std::string(prefix) + "/";
}

}  // namespace demo_panel

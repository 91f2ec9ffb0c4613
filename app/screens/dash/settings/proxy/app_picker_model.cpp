#include "app/screens/dash/settings/proxy/app_picker_model.h"

#include <glib.h>

#include <algorithm>
#include <set>

#include "app/models/text_trim.h"

namespace app {
namespace {

std::string folded(const std::string& text) {
  gchar* lowered = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

}  // namespace

AppPickerModel::AppPickerModel(std::vector<std::string> initialValues)
    : initial_(std::move(initialValues)) {
  for (const std::string& value : initial_) {
    if (!selected(value)) selected_.push_back(value);
  }
}

void AppPickerModel::setFetched(std::vector<PickableEntry> fetched) {
  std::set<std::string> offered;
  for (const PickableEntry& entry : fetched) offered.insert(entry.packageName);
  entries_.clear();
  for (const std::string& value : initial_) {
    if (trimmed(value).empty() || offered.contains(value)) continue;
    offered.insert(value);
    entries_.push_back(PickableEntry{value, value, std::nullopt});
  }
  for (PickableEntry& entry : fetched) entries_.push_back(std::move(entry));
}

std::vector<PickableEntry> AppPickerModel::filtered(const std::string& search) const {
  if (search.empty()) return entries_;
  const std::string needle = folded(search);
  std::vector<PickableEntry> shown;
  for (const PickableEntry& entry : entries_) {
    if (folded(entry.label).find(needle) != std::string::npos ||
        folded(entry.packageName).find(needle) != std::string::npos) {
      shown.push_back(entry);
    }
  }
  return shown;
}

bool AppPickerModel::selected(const std::string& value) const {
  return std::find(selected_.begin(), selected_.end(), value) != selected_.end();
}

void AppPickerModel::toggle(const std::string& value) {
  const auto found = std::find(selected_.begin(), selected_.end(), value);
  if (found == selected_.end()) {
    selected_.push_back(value);
  } else {
    selected_.erase(found);
  }
}

}  // namespace app

#include "app/screens/dash/settings/proxy/app_picker_model.h"

#include <algorithm>
#include <set>

#include "app/models/text_case.h"
#include "app/models/text_trim.h"

namespace app {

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
  const std::string needle = lowerCased(search);
  std::vector<PickableEntry> shown;
  for (const PickableEntry& entry : entries_) {
    if (lowerCased(entry.label).find(needle) != std::string::npos ||
        lowerCased(entry.packageName).find(needle) != std::string::npos) {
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

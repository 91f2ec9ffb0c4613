#pragma once
// What the application picker holds: the offered programs, the ticked
// values in the order they were ticked, and the search.
#include <string>
#include <vector>

#include "app/models/pickable_entry.h"

namespace app {

class AppPickerModel {
 public:
  explicit AppPickerModel(std::vector<std::string> initialValues);

  // The fetched entries, after an entry of its own for each initial value
  // that names none of them (a program not running now), in order.
  void setFetched(std::vector<PickableEntry> fetched);
  const std::vector<PickableEntry>& entries() const { return entries_; }
  // The entries whose label or value contains `search`, regardless of case.
  std::vector<PickableEntry> filtered(const std::string& search) const;

  bool selected(const std::string& value) const;
  // Ticks or unticks; a value ticked again goes to the end.
  void toggle(const std::string& value);
  const std::vector<std::string>& selectedValues() const { return selected_; }

 private:
  std::vector<std::string> initial_;
  std::vector<PickableEntry> entries_;
  std::vector<std::string> selected_;
};

}  // namespace app

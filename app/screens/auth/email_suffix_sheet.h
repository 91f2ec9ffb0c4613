#pragma once
// The sheet of the registration form's allowed e-mail domains: one row per
// domain, "@" and the domain, the current one checked. A tap closes the
// sheet with that domain.
#include <string>
#include <vector>

#include "app/components/kit/bottom_sheet_wrapper.h"

namespace app {

class SheetHandle;

class EmailSuffixSheet : public BottomSheetWrapper {
 public:
  EmailSuffixSheet(SheetHandle& handle, const std::vector<std::string>& suffixes,
                   const std::string& current);
};

}  // namespace app

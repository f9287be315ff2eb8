#pragma once
// Names for screen readers. A control that shows no text of its own (an edit
// box, a drop-down list, a slider) is read with what a sighted user reads
// beside it: the label just before it in the template, else the title of the
// smallest frame around it.

#include "platform/afx/detail/WindowRecord.h"

#include <memory>
#include <vector>

struct DialogTemplate;

namespace afx::detail {

// `controls` are the template's controls as made, in the same order.
void NameUntitledControls(const DialogTemplate& tmpl, const std::vector<std::unique_ptr<HWND__>>& controls);

}  // namespace afx::detail

/*
 * Works from the template, not from the finished layout: each control without text of its own is
 * looked up by its index in the template, and the label found becomes its accessible name. A
 * control with neither label nor frame keeps the name it had.
 */
#include "platform/afx/detail/AccessibleNames.h"

#include "platform/afx/detail/QtText.h"
#include "platform/afxcore/Resources.h"
#include "platform/afxcore/WinUser.h"

namespace afx::detail {

namespace {

bool ShowsNoTextOfItsOwn(WindowKind kind)
{
    return kind == WindowKind::LineEdit || kind == WindowKind::TextEdit || kind == WindowKind::ComboBox ||
           kind == WindowKind::Trackbar;
}

bool IsTitledFrame(const DialogControlTemplate& control)
{
    return control.cls == ControlClass::Button && (control.style & BS_TYPEMASK) == BS_GROUPBOX && control.text &&
           *control.text;
}

bool Contains(const DialogControlTemplate& outer, const DialogControlTemplate& inner)
{
    // Shared edges count as inside, so a control that exactly fills the frame is still contained.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

// The label a sighted user reads with the control at `index`, or null.
const WCHAR* LabelOf(const DialogTemplate& tmpl, std::size_t index)
{
    const auto& controls = tmpl.controls;
    // Only the immediately preceding template entry counts as a label, and an empty static is
    // passed over in favour of a frame.
    if (index > 0 && controls[index - 1].cls == ControlClass::Static && controls[index - 1].text &&
        *controls[index - 1].text)
        return controls[index - 1].text;
    const DialogControlTemplate* frame = nullptr;
    // With nested frames of 200 by 100 and 80 by 40, the areas 20000 and 3200 make the inner one
    // win; equal areas keep the earlier frame.
    for (const DialogControlTemplate& candidate : controls)
        if (IsTitledFrame(candidate) && Contains(candidate, controls[index]) &&
            (!frame || candidate.cx * candidate.cy < frame->cx * frame->cy))
            frame = &candidate;
    return frame ? frame->text : nullptr;
}

}  // namespace

void NameUntitledControls(const DialogTemplate& tmpl, const std::vector<std::unique_ptr<HWND__>>& controls)
{
    for (std::size_t i = 0; i < controls.size() && i < tmpl.controls.size(); ++i) {
        if (!ShowsNoTextOfItsOwn(controls[i]->kind) || !controls[i]->widget)
            continue;
        if (const WCHAR* label = LabelOf(tmpl, i))
            controls[i]->widget->setAccessibleName(ToQString(CString(label)));
    }
}

}  // namespace afx::detail

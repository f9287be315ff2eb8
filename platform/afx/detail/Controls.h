#pragma once
// The controls of dialog templates, made of Qt widgets.

#include "platform/afxcore/Resources.h"
#include "platform/afx/detail/WindowRecord.h"

#include <QFont>

#include <memory>

namespace afx::detail {

// Creates the widget of a control from its template, placed in dialog units
// of the given base units, with its procedure and its CWnd object.
std::unique_ptr<HWND__> CreateControl(const DialogControlTemplate& control, HWND dialog, QWidget* parent,
                                      const QFont& font, int baseUnitX, int baseUnitY);

}  // namespace afx::detail

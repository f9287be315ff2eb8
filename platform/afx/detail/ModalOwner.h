#pragma once
// The widget that owns new modal windows: the active modal window, else the
// main window.

#include <QWidget>

namespace afx::detail {

QWidget* ModalOwner();

}  // namespace afx::detail

#pragma once
// The button row of the program's read-only information dialogs: "Copy" (copies what the dialog
// shows) and "Close" (the default; Esc too).

#include <functional>

class QDialog;
class QDialogButtonBox;

// A row for dialog whose "Copy" runs copy; "Close" and Esc reject the dialog. The row is the
// dialog's child; the caller lays it out.
QDialogButtonBox* CopyCloseButtons(QDialog* dialog, std::function<void()> copy);

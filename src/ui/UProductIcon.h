#pragma once
// The program's icon, drawn rather than shipped as a file: the main window, its child windows and
// the dialogs show it instead of the toolkit's.

class QIcon;

QIcon ProductIcon();

#pragma once
// Child windows of the main window's area open where the area puts them (cascaded below the ones
// already open), which may leave part of a large window outside the area: its buttons or columns
// then cannot be seen or reached. Called after the child is shown, this moves the child back into
// the area and, when the area is smaller, shrinks it to the area.

class QMdiSubWindow;

void FitIntoArea(QMdiSubWindow* child);

/*
 * Pulls an MDI child back into its area's visible viewport, shrinking it first; maximized,
 * minimized or area-less children are untouched.
 */
#include "ui/UChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

void FitIntoArea(QMdiSubWindow* child) {
  QMdiArea* area = child ? child->mdiArea() : nullptr;
  if (!area || child->isMaximized() || child->isMinimized()) return;
  const QRect room = area->viewport()->rect();
  QRect frame = child->geometry();
  frame.setSize(frame.size().boundedTo(room.size()).expandedTo(child->minimumSizeHint()));
  // Example: a room 1000 wide and a frame 400 wide at left 800 give min(800, 999 - 400 + 1) = 600,
  // which is then kept at least room.left().
  frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1)));
  frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height() + 1)));
  if (frame != child->geometry()) child->setGeometry(frame);
}

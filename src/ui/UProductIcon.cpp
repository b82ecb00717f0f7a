#include "ui/UProductIcon.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A table of three rows under a quill's stroke, on a rounded tile; drawn per size so that small
// icons stay crisp.
QPixmap Draw(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x4f, 0xbf));
  painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);
  // The table.
  const QRectF table(s * 0.18, s * 0.42, s * 0.64, s * 0.42);
  painter.setBrush(Qt::white);
  painter.drawRect(table);
  painter.setPen(QPen(QColor(0x1f, 0x4f, 0xbf), std::max(1.0, s / 32)));
  for (int row = 1; row < 3; ++row) {
    const qreal y = table.top() + table.height() * row / 3;
    painter.drawLine(QPointF(table.left(), y), QPointF(table.right(), y));
  }
  painter.drawLine(QPointF(table.left() + table.width() / 3, table.top()),
                   QPointF(table.left() + table.width() / 3, table.bottom()));
  // The quill: a curved stroke from the top right into the table.
  QPainterPath quill;
  quill.moveTo(s * 0.84, s * 0.10);
  quill.cubicTo(s * 0.62, s * 0.14, s * 0.48, s * 0.26, s * 0.42, s * 0.44);
  quill.cubicTo(s * 0.56, s * 0.34, s * 0.70, s * 0.26, s * 0.84, s * 0.10);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xf2, 0xb1, 0x34));
  painter.drawPath(quill);
  return pixmap;
}

}  // namespace

QIcon ProductIcon() {
  static const QIcon icon = [] {
    QIcon result;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) result.addPixmap(Draw(size));
    return result;
  }();
  return icon;
}

/*
 * Text holding NUL characters is joined from quoted pieces and char(0); binary data becomes an
 * X'...' blob literal of hex digits.
 */
#include "writing/USqliteSqlCreator.h"

QString TSqliteSqlCreator::TextLiteral(const QString& text) const {
  if (!text.contains(QChar(0))) return TSqlCreator::TextLiteral(text);
  QStringList pieces;
  // A NUL at the end leaves an empty last piece, which becomes ''.
  for (const QString& piece : text.split(QChar(0))) pieces.append(TSqlCreator::TextLiteral(piece));
  return pieces.join(QStringLiteral("||char(0)||"));
}

QString TSqliteSqlCreator::BytesLiteral(const QByteArray& bytes) const {
  return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

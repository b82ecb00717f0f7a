#include "platform/UStringUtils.h"

#include "platform/UException.h"

QStringList SplitString(const QString& text, const QString& separator) {
  return text.trimmed().split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString TextAfter(const QString& text, const QString& separator) {
  const qsizetype at = text.indexOf(separator);
  return at < 0 ? QString() : text.mid(at + separator.size());
}

QString TextBefore(const QString& text, const QString& separator) {
  const qsizetype at = text.indexOf(separator);
  return at < 0 ? QString() : text.left(at);
}

QString TextAfterLast(const QString& text, QChar ch) {
  const qsizetype at = text.lastIndexOf(ch);
  return at < 0 ? text : text.mid(at + 1);
}

QString TrimRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

QString RemoveTrailingChar(const QString& text, QChar ch) {
  return text.endsWith(ch) ? text.chopped(1) : text;
}

QString RemoveQuotes(const QString& text, QChar quote) {
  if (text.size() >= 2 && text.front() == quote && text.back() == quote) return text.mid(1, text.size() - 2);
  return text;
}

int StrToInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

qsizetype IndexOfUnpairedSurrogate(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate()) {
      if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        ++i;
        continue;
      }
      return i;
    }
    if (ch.isLowSurrogate()) return i;
  }
  return -1;
}

/*
 * Stores name=value pairs as plain lines in a QStringList. Lookups by name compare the whole given
 * name followed by "=", under the list's case sensitivity, while the accessors by index split at
 * the first "=".
 */
#include "platform/UNameValueList.h"

#include <QRegularExpression>

TNameValueList::TNameValueList(Qt::CaseSensitivity nameCase) : FNameCase(nameCase) {}

TNameValueList::TNameValueList(const QStringList& lines, Qt::CaseSensitivity nameCase)
    : FLines(lines), FNameCase(nameCase) {}

void TNameValueList::AddPair(const QString& name, const QString& value) {
  FLines.append(name + u'=' + value);
}

QString TNameValueList::Name(qsizetype index) const {
  const QString& line = FLines.at(index);
  const qsizetype at = line.indexOf(u'=');
  return at < 0 ? QString() : line.left(at);
}

QString TNameValueList::ValueFromIndex(qsizetype index) const {
  const QString& line = FLines.at(index);
  const qsizetype at = line.indexOf(u'=');
  return at < 0 ? QString() : line.mid(at + 1);
}

// A line is name's when it starts with the whole name and "=": a name that holds "=" (a column
// "x=y") is found as itself, and for every other name this is the text before the first "=".
qsizetype TNameValueList::IndexOfName(const QString& name) const {
  for (qsizetype i = 0; i < FLines.size(); ++i) {
    const QString& line = FLines.at(i);
    // The size check also keeps at(name.size()) in range. Example: name "x" matches "x=y=z", name
    // "x=y" matches "x=y=1", and "x" does not match "xy=1".
    if (line.size() > name.size() && line.at(name.size()) == u'=' &&
        QStringView(line).left(name.size()).compare(name, FNameCase) == 0)
      return i;
  }
  return -1;
}

QString TNameValueList::Value(const QString& name) const {
  const qsizetype index = IndexOfName(name);
  // The value starts after the given name and its "=", so "x=y" on the line "x=y=1" reads "1",
  // where ValueFromIndex would read "y=1".
  return index < 0 ? QString() : FLines.at(index).mid(name.size() + 1);
}

void TNameValueList::SetValue(const QString& name, const QString& value) {
  const qsizetype index = IndexOfName(name);
  // An existing line keeps its own spelling of the name: with case ignored, SetValue("id", "5")
  // turns "ID=3" into "ID=5".
  if (index < 0)
    AddPair(name, value);
  else
    FLines[index] = FLines.at(index).left(name.size()) + u'=' + value;
}

bool TNameValueList::Remove(const QString& name) {
  const qsizetype index = IndexOfName(name);
  if (index < 0) return false;
  FLines.removeAt(index);
  return true;
}

QStringList TNameValueList::Names() const {
  QStringList names;
  names.reserve(FLines.size());
  for (qsizetype i = 0; i < FLines.size(); ++i) names.append(Name(i));
  return names;
}

QString TNameValueList::Text() const {
  QString text;
  for (const QString& line : FLines) text += line + QStringLiteral("\r\n");
  return text;
}

void TNameValueList::SetText(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  FLines = text.split(lineBreak);
  // Text ending in a line break would otherwise leave an empty last line: "a\r\nb\r\n" gives two
  // lines, and empty text gives none.
  if (!FLines.isEmpty() && FLines.back().isEmpty()) FLines.removeLast();
}

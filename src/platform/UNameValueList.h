#pragma once
// An ordered list of "name=value" lines: the form in which inferred field types, destination
// fields, command-line parameters and many option sets travel between subsystems. Names are
// found without regard to letter case unless the list is made case-sensitive. A name may hold "="
// (a column "x=y"): the lookups by name match the whole name, while Name and ValueFromIndex, which
// know no name, split a line at its first "=".

#include <QString>
#include <QStringList>

class TNameValueList {
 public:
  explicit TNameValueList(Qt::CaseSensitivity nameCase = Qt::CaseInsensitive);
  explicit TNameValueList(const QStringList& lines, Qt::CaseSensitivity nameCase = Qt::CaseInsensitive);

  qsizetype Count() const { return FLines.size(); }
  bool IsEmpty() const { return FLines.isEmpty(); }
  const QString& operator[](qsizetype index) const { return FLines.at(index); }
  const QStringList& Lines() const { return FLines; }

  void Add(const QString& line) { FLines.append(line); }
  void AddPair(const QString& name, const QString& value);
  void Insert(qsizetype index, const QString& line) { FLines.insert(index, line); }
  void Delete(qsizetype index) { FLines.removeAt(index); }
  void Clear() { FLines.clear(); }

  // The text before the first "=", or empty when the line has none.
  QString Name(qsizetype index) const;
  // The text after the first "=", or empty when the line has none.
  QString ValueFromIndex(qsizetype index) const;

  // Index of the first line with that name, or -1.
  qsizetype IndexOfName(const QString& name) const;
  bool Contains(const QString& name) const { return IndexOfName(name) >= 0; }
  // Value of the first line with that name; empty when there is none.
  QString Value(const QString& name) const;
  // Replaces the value of the first line with that name, or appends name=value.
  void SetValue(const QString& name, const QString& value);
  // Removes the first line with that name; false when there was none.
  bool Remove(const QString& name);

  QStringList Names() const;
  // Lines joined with CR LF, each line ended by CR LF.
  QString Text() const;
  // Replaces the content by the lines of text (split at CR LF, CR or LF; no trailing empty line).
  void SetText(const QString& text);

 private:
  QStringList FLines;
  Qt::CaseSensitivity FNameCase;
};

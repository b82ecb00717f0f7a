/*
 * PostgreSQL's pieces for the generic table creator: name lengths counted in UTF-8 bytes and names
 * cut only between whole characters, the helper that writes PostgreSQL's dialect, a default clause
 * for values holding a backslash, and the lists of offered types and of types kept out of keys.
 */
#include "catalogue/UPostgresTableCreator.h"

#include "catalogue/UPostgresDBHelper.h"

namespace {

// The UTF-8 length of the character that starts at index (a surrogate pair is one character;
// a lone surrogate is written as U+FFFD), and how many code units it takes.
int Utf8CharLength(const QString& text, qsizetype index, qsizetype& units) {
  const char16_t unit = text.at(index).unicode();
  units = 1;
  if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
    units = 2;
    return 4;
  }
  // For example 0x41 gives 1, 0xE9 gives 2 and 0x20AC gives 3; a lone surrogate (0xD800 to 0xDFFF)
  // also falls to 3, the length of U+FFFD.
  return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

}  // namespace

int TPostgresTableCreator::NameLength(const QString& name) const {
  int bytes = 0;
  qsizetype units = 0;
  // Steps by units, so a surrogate pair is counted once: "aé😀" gives 1 + 2 + 4 = 7.
  for (qsizetype i = 0; i < name.size(); i += units) bytes += Utf8CharLength(name, i, units);
  return bytes;
}

QString TPostgresTableCreator::CutName(const QString& name, int maxLength) const {
  int bytes = 0;
  qsizetype units = 0;
  qsizetype i = 0;
  for (; i < name.size(); i += units) {
    const int length = Utf8CharLength(name, i, units);
    // Stops before the first character that would overflow, so a pair is never split: "aé😀" with
    // maxLength 5 keeps "aé" (3 bytes).
    if (bytes + length > maxLength) break;
    bytes += length;
  }
  return name.left(i);
}

std::unique_ptr<TDBHelper> TPostgresTableCreator::CreateDBHelper() const {
  return std::make_unique<TPostgresDBHelper>();
}

QString TPostgresTableCreator::GetDefaultClause() const {
  QString value = FFieldInfo.DefaultValue;
  // An E'' literal reads backslashes as escapes whatever standard_conforming_strings says, so each
  // backslash is doubled before quoting: C:\tmp becomes E'C:\\tmp'.
  if (!value.contains(u'\\')) return TTableCreator::GetDefaultClause();
  value.replace(u'\\', QStringLiteral("\\\\"));
  return QStringLiteral(" default E'") + FDBHelper->QuoteString(value) + u'\'';
}

void TPostgresTableCreator::FillFieldTypes() {
  FFieldTypeList = {"bigint",           "boolean",     "bytea",    "char(255)",    "date",
                    "double precision", "integer",     "interval", "json",         "jsonb",
                    "numeric(18, 2)",   "real",        "smallint", "text",         "time",
                    "timestamp",        "timestamptz", "uuid",     "varchar(255)", "xml"};
  FDefaultType = QStringLiteral("varchar(255)");
}

void TPostgresTableCreator::FillNoKeyTypes() {
  // IsNoKeyType matches these as whole texts, case ignored.
  FNoKeyTypes = {"json", "xml", "point", "line", "lseg", "box", "path", "polygon", "circle"};
}

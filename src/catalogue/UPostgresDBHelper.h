#pragma once
// PostgreSQL's dialect: the standard one (names in double quotes, "limit n", the upsert as
// "insert ... on conflict (key) do update"), date parameters cast to the column's type. Texts are
// UTF-8 and hold no NUL character (the server refuses the byte 0x00 in UTF-8), as the base says.

#include "catalogue/UDBHelper.h"

class TPostgresDBHelper : public TStandardDBHelper {
 public:
  // "cast(:" + param name + " as " + type text + ")"; ":" + param name when there is no type.
  QString GetDateParamSql(const QString& paramName, const QString& typeText) const override {
    if (typeText.trimmed().isEmpty()) return u':' + paramName;
    return QStringLiteral("cast(:") + paramName + QStringLiteral(" as ") + typeText + u')';
  }
  // timestamptz and timetz (as the dictionary shortens them, with or without a precision) and
  // their long names "... with time zone".
  bool KeepsTimeZoneOffset(const QString& typeText) const override {
    const QString type = typeText.trimmed().toLower();
    return type.startsWith(QStringLiteral("timestamptz")) || type.startsWith(QStringLiteral("timetz")) ||
           type.endsWith(QStringLiteral("with time zone"));
  }
  QString GetBlobTypesText() const override { return QStringLiteral("BYTEA"); }
};

#pragma once
// The statement builder of PostgreSQL tables (registered as
// "UPostgresSqlCreator.TPostgresSqlCreator"). A value is cast to its column's type only where a
// conversion is needed: never for character columns, where an explicit cast to varchar(n) or
// char(n) would silently cut a longer value (an assignment refuses it instead). Truth values are
// written True and False, numbers in quotes (a load hands every parameter over as text, which the
// column's cast reads: cast('1.5' as bigint) is refused as the load is, where cast(1.5 as bigint)
// would round), binary data as '\x' + hexadecimal digits, dates as the ISO text of the timestamp
// that loads bind (TPostgresWriter binds timestamps), and the inserts of a run that
// writes into a GENERATED ALWAYS identity column carry "overriding system value".

#include "writing/USqlCreator.h"

class TPostgresSqlCreator : public TSqlCreator {
 public:
  // Inserts (and the upsert's insert) name "overriding system value" when set.
  void SetOverridingSystemValue(bool overriding) { FOverriding = overriding; }
  bool OverridingSystemValue() const { return FOverriding; }

  QString CreateInsertSql() const override;
  QString CreateUpsertSql() const override;

  // Character types: varchar, char, character, bpchar, text, citext, name (with or without a
  // length).
  static bool IsCharacterType(const QString& typeText);

 protected:
  QString ValueExpression(int index, const QString& paramName, const QString& typeText, bool lob) const override;
  QString BooleanLiteral(bool value) const override;
  QString NumberLiteral(const QString& number) const override { return u'\'' + number + u'\''; }
  QString BytesLiteral(const QByteArray& bytes) const override;
  bool LiteralDatesAsTimestamps() const override { return true; }

 private:
  bool FOverriding = false;
};

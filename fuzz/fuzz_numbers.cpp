// Number forms: the values of one column, one a line (the first fixes the column's number form for
// the run, as the statement builder does), converted for integer, 64-bit, float, currency,
// decimal and boolean columns of SQL Server, SQLite and PostgreSQL, under the system's regional
// settings and under a decimal comma; and the number parser's own steps on each value.
//
// EConvertError and Exception are refusals; anything else escaping, a sanitizer report, or one of
// these broken is a finding:
// - a float column's value is NULL, a finite double, or (more digits than a double keeps) a
//   decimal text; the text it carries is in the database's form: it reads with a decimal point
//   to the same double, so a script holding it as a literal stores what the load stores;
// - an integer column's value is a 32-bit integer, or an integer text when it is longer;
// - what the plain decimal reading accepts is finite.

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "typing/UDateFormatParser.h"
#include "typing/UNumberFormatParser.h"
#include "typing/UTableStruct.h"
#include "writing/USqlCreator.h"
#include "writing/UValueConverter.h"

namespace {

using fuzz::Check;

struct TColumn {
  const char* Name;
  const char* DBType;
  TFieldType Type;
};

const TColumn Columns[] = {
    {"small", "smallint", ftSmallint}, {"whole", "int", ftInteger},      {"big", "bigint", ftLargeint},
    {"real", "float", ftFloat},        {"money", "money", ftCurrency},   {"exact", "decimal(38,10)", ftBCD},
    {"flag", "bit", ftBoolean},
};

bool IsIntegerText(const QString& text) {
  qsizetype i = !text.isEmpty() && (text.front() == u'-' || text.front() == u'+') ? 1 : 0;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (text.at(i) < u'0' || text.at(i) > u'9') return false;
  return true;
}

void CheckValue(const TColumn& column, const TFieldValue& value) {
  switch (value.Kind) {
    case TValueKind::Null:
    case TValueKind::Boolean:
      return;
    case TValueKind::Integer:
      if (column.Type != ftLargeint)
        Check(value.Integer >= INT32_MIN && value.Integer <= INT32_MAX, "an integer column's value is a 32-bit integer");
      return;
    case TValueKind::Number:
      if (column.Type == ftBCD) {
        double point = 0;
        Check(TextToFloat(value.Text, QStringLiteral("."), &point), "a decimal text reads with a decimal point");
      } else {
        Check(IsIntegerText(value.Text), "a long integer is an integer text");
      }
      return;
    case TValueKind::Float: {
      Check(std::isfinite(value.Float), "a float column's value is finite");
      bool ok = false;
      double point = value.Text.toDouble(&ok);
      if (!ok) ok = TextToFloat(value.Text, QStringLiteral("."), &point);
      Check(ok, "a float's text reads with a decimal point");
      Check(point == value.Float, "a float's text reads with a decimal point to the same double");
      return;
    }
    default:
      Check(false, "a number column's value is NULL, a number or a truth value");
  }
}

// One destination table of every number type, with its statement builder; made once per kind and
// regional setting (the builder reads the setting when it is made), prepared again for every
// input, which forgets the number forms of the previous one.
struct TDestination {
  TDBTableStruct Table;
  std::unique_ptr<TSqlCreator> Builder;

  explicit TDestination(const QString& kind) {
    Table.SetDBType(kind);
    Table.TableName = QStringLiteral("numbers");
    QStringList types;
    for (const TColumn& column : Columns) {
      Table.FieldNames.append(QLatin1String(column.Name));
      Table.FieldTypes.Set(QLatin1String(column.Name), column.Type);
      types.append(QLatin1String(column.Name) + u'=' + QLatin1String(column.DBType));
    }
    Table.FieldDBTypes = TNameValueList(types);
    Builder = TSqlCreator::CreateForKind(kind);
    Builder->SetTableStruct(&Table);
  }
};

void ConvertColumn(TDestination& destination, const QStringList& values) {
  destination.Builder->PrepareFields();
  TValueConverter converter(*destination.Builder, destination.Builder->Helper(), true);
  for (int field = 0; field < converter.FieldCount(); ++field) {
    for (const QString& value : values) {
      try {
        CheckValue(Columns[field], converter.Convert(field, value));
      } catch (const Exception&) {
      }
    }
  }
}

struct TRegional {
  TRegionalSettings Settings;
  std::unique_ptr<TNumberFormatParser> Parser;
  std::vector<std::unique_ptr<TDestination>> Destinations;
};

std::vector<TRegional>& Regionals() {
  static std::vector<TRegional> made = [] {
    std::vector<TRegional> list;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
      TRegional regional;
      regional.Settings = TRegionalSettings::FromLocale(locale);
      TRegionalSettings::SetCurrent(regional.Settings);
      regional.Parser = std::make_unique<TNumberFormatParser>();
      for (const QString& kind : {QStringLiteral("MsSql"), QStringLiteral("Sqlite"), QStringLiteral("Postgres")})
        regional.Destinations.push_back(std::make_unique<TDestination>(kind));
      list.push_back(std::move(regional));
    }
    TRegionalSettings::ResetCurrent();
    return list;
  }();
  return made;
}

void ParseAlone(const TNumberFormatParser& parser, const QString& value) {
  const TNumberFormat format = parser.DetectNumberFormat(value);
  Check(format != nfUndefined, "a detected number form is defined");
  for (const QString& target : {QStringLiteral("DB"), QStringLiteral("SQL")}) {
    try {
      parser.ConvertNumber(value, format, target);
    } catch (const Exception&) {
    }
  }
  try {
    const TBracketedNumber bracketed = ReadBracketedNumber(value);
    const QString number = parser.ConvertNumber(bracketed.Text, parser.DetectNumberFormat(bracketed.Text), QStringLiteral("DB"));
    if (bracketed.Negate) NegateNumberText(number);
  } catch (const Exception&) {
  }
  for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
    double number = 0;
    if (TextToFloat(value, separator, &number)) Check(std::isfinite(number), "a plain decimal reading is finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartProcess(argc, argv);
  Regionals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  QStringList values = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
  if (values.size() > 8) values.resize(8);
  for (TRegional& regional : Regionals()) {
    TRegionalSettings::SetCurrent(regional.Settings);
    for (const QString& value : values) ParseAlone(*regional.Parser, value);
    for (const std::unique_ptr<TDestination>& destination : regional.Destinations) ConvertColumn(*destination, values);
  }
  TRegionalSettings::ResetCurrent();
  return 0;
}

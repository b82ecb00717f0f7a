#include "access/UUniMetaData.h"

#include <sql.h>
#include <sqlext.h>

#include "access/UOdbcSupport.h"
#include "access/UUniProvider.h"

namespace {

// Texts of the unlimited types (varchar(max), text) report a size of 0 or about 2^30 or 2^31.
constexpr qint64 UnlimitedSize = 1073741823;

// A restriction as an ODBC argument: a null pointer (no restriction) for empty text.
struct TArgument {
  QString Text;
  SQLWCHAR* Pointer() { return Text.isEmpty() ? nullptr : reinterpret_cast<SQLWCHAR*>(Text.data()); }
  SQLSMALLINT Length() const { return Text.isEmpty() ? 0 : SQL_NTS; }
};

QString InfoText(void* connection, SQLUSMALLINT info) {
  SQLWCHAR text[64] = {};
  SQLSMALLINT length = 0;
  if (!Odbc::Succeeded(SQLGetInfoW(connection, info, text, sizeof(text), &length))) return QString();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), std::min<qsizetype>(length / 2, 63));
}

// Schema and table arguments of SQLTables and SQLColumns are search patterns; "_" and "%" in a
// name would match other names, so they are escaped.
QString EscapePattern(const QString& name, const QString& escape) {
  if (escape.isEmpty()) return name;
  QString result;
  for (const QChar ch : name) {
    if (ch == u'_' || ch == u'%' || QString(ch) == escape) result += escape;
    result += ch;
  }
  return result;
}

// Drivers without catalogues (SQLite, psqlODBC) reject or mishandle a catalogue argument.
QString CatalogArgument(void* connection, const QString& catalog) {
  return InfoText(connection, SQL_CATALOG_NAME) == QStringLiteral("Y") ? catalog : QString();
}

bool IsVariableText(int sqlType) {
  return sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARCHAR ||
         sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

bool IsTextOrBinary(int sqlType) {
  return IsVariableText(sqlType) || sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_BINARY;
}

QVariant Value(const std::vector<TField>& fields, size_t column) {
  return column - 1 < fields.size() ? fields[column - 1].Value : QVariant();
}

qint64 Number(const std::vector<TField>& fields, size_t column) {
  return column - 1 < fields.size() ? fields[column - 1].AsLargeInt() : 0;
}

}  // namespace

TUniMetaData::TUniMetaData(TConnection* connection) : FConnection(connection) {
  if (FConnection) FConnection->AddStatementUser(this);
}

TUniMetaData::~TUniMetaData() {
  if (FConnection) FConnection->RemoveStatementUser(this);
}

void TUniMetaData::SetFieldNames(const QStringList& names) {
  FFields.clear();
  for (const QString& name : names) {
    TField field;
    field.Name = name;
    FFields.push_back(field);
  }
}

void TUniMetaData::ShowRow() {
  FEof = FRow >= FRows.size();
  for (size_t i = 0; i < FFields.size(); ++i) FFields[i].Value = FEof ? QVariant() : FRows[FRow].Values.at(i);
}

void TUniMetaData::Open() {
  Close();
  const QString kind = FKind.toLower();
  const bool tables = kind == QStringLiteral("tables"), columns = kind == QStringLiteral("columns");
  const bool indexes = kind == QStringLiteral("indexes"), indexColumns = kind == QStringLiteral("indexcolumns");
  if (!tables && !columns && !indexes && !indexColumns) throw Exception(QStringLiteral("Unknown metadata kind: ") + FKind);
  if ((indexes || indexColumns) && Restriction(QStringLiteral("TABLE_NAME")).isEmpty())
    throw Exception(QStringLiteral("Metadata kind %1 needs the restriction TABLE_NAME").arg(FKind));
  if (!FConnection) throw Exception(QStringLiteral("The metadata object has no connection"));
  void* statement = Odbc::AllocateStatement(FConnection->RequireHandle());
  try {
    if (tables) ReadTables(statement);
    if (columns) ReadColumns(statement);
    if (indexes || indexColumns) ReadIndexes(statement, indexColumns);
  } catch (...) {
    Odbc::FreeStatement(statement);
    FRows.clear();
    throw;
  }
  Odbc::FreeStatement(statement);
  FActive = true;
  FRow = 0;
  ShowRow();
}

void TUniMetaData::Next() {
  if (!FActive || FEof) return;
  ++FRow;
  ShowRow();
}

void TUniMetaData::Close() {
  FActive = false;
  FEof = true;
  FRows.clear();
  FRow = 0;
}

void TUniMetaData::ReadTables(void* statement) {
  void* connection = FConnection->RequireHandle();
  const QString escape = InfoText(connection, SQL_SEARCH_PATTERN_ESCAPE);
  TArgument catalog{CatalogArgument(connection, Restriction(QStringLiteral("TABLE_CATALOG")))};
  TArgument schema{EscapePattern(Restriction(QStringLiteral("TABLE_SCHEMA")), escape)};
  TArgument table{EscapePattern(Restriction(QStringLiteral("TABLE_NAME")), escape)};
  TArgument type{Restriction(QStringLiteral("TABLE_TYPE"))};
  Odbc::Check(SQLTablesW(statement, catalog.Pointer(), catalog.Length(), schema.Pointer(), schema.Length(),
                         table.Pointer(), table.Length(), type.Pointer(), type.Length()),
              SQL_HANDLE_STMT, statement, QStringLiteral("SQLTables"));
  SetFieldNames({QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                 QStringLiteral("TABLE_TYPE")});
  std::vector<TField> row;
  Odbc::DescribeColumns(statement, row, FConnection->Provider().UsesUtf8Calls());
  while (Odbc::FetchRow(statement, row)) AddRow({Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 4)});
}

void TUniMetaData::ReadColumns(void* statement) {
  void* connection = FConnection->RequireHandle();
  const QString escape = InfoText(connection, SQL_SEARCH_PATTERN_ESCAPE);
  TArgument catalog{CatalogArgument(connection, Restriction(QStringLiteral("TABLE_CATALOG")))};
  TArgument schema{EscapePattern(Restriction(QStringLiteral("TABLE_SCHEMA")), escape)};
  TArgument table{EscapePattern(Restriction(QStringLiteral("TABLE_NAME")), escape)};
  TArgument column{EscapePattern(Restriction(QStringLiteral("COLUMN_NAME")), escape)};
  Odbc::Check(SQLColumnsW(statement, catalog.Pointer(), catalog.Length(), schema.Pointer(), schema.Length(),
                          table.Pointer(), table.Length(), column.Pointer(), column.Length()),
              SQL_HANDLE_STMT, statement, QStringLiteral("SQLColumns"));
  SetFieldNames({QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                 QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_POSITION"), QStringLiteral("DATA_TYPE"),
                 QStringLiteral("DATA_LENGTH"), QStringLiteral("DATA_PRECISION"), QStringLiteral("DATA_SCALE"),
                 QStringLiteral("NULLABLE"), QStringLiteral("DEFAULT_VALUE")});
  std::vector<TField> row;
  Odbc::DescribeColumns(statement, row, FConnection->Provider().UsesUtf8Calls());
  while (Odbc::FetchRow(statement, row)) {
    const int sqlType = static_cast<int>(Number(row, 5));
    const qint64 size = Number(row, 7);
    qint64 length = 0, precision = 0;
    if (IsTextOrBinary(sqlType)) {
      length = IsVariableText(sqlType) && (size <= 0 || size >= UnlimitedSize) ? -1 : size;
    } else if (Odbc::FieldTypeOfSqlType(sqlType) == ftBCD || IsNumericFieldType(Odbc::FieldTypeOfSqlType(sqlType)) ||
               sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE) {
      precision = size;
    }
    const QVariant scale = Value(row, 9);
    // SQLite's driver reports the declared type with its length ("varchar(100)").
    const QString typeName = Value(row, 6).toString().section(u'(', 0, 0).trimmed();
    AddRow({Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 4), Value(row, 17), typeName, length,
            precision, scale.isNull() ? QVariant(qint64(0)) : scale, qint64(Number(row, 11) == SQL_NO_NULLS ? 0 : 1),
            Value(row, 13)});
  }
}

void TUniMetaData::ReadIndexes(void* statement, bool columns) {
  void* connection = FConnection->RequireHandle();
  TArgument catalog{CatalogArgument(connection, Restriction(QStringLiteral("TABLE_CATALOG")))};
  TArgument schema{Restriction(QStringLiteral("TABLE_SCHEMA"))};
  TArgument table{Restriction(QStringLiteral("TABLE_NAME"))};
  const QString indexName = Restriction(QStringLiteral("INDEX_NAME"));
  Odbc::Check(SQLStatisticsW(statement, catalog.Pointer(), catalog.Length(), schema.Pointer(), schema.Length(),
                             table.Pointer(), table.Length(), SQL_INDEX_ALL, SQL_QUICK),
              SQL_HANDLE_STMT, statement, QStringLiteral("SQLStatistics"));
  QStringList names{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                    QStringLiteral("INDEX_CATALOG"), QStringLiteral("INDEX_SCHEMA"), QStringLiteral("INDEX_NAME")};
  names += columns ? QStringList{QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_POSITION"), QStringLiteral("SORT_ORDER")}
                   : QStringList{QStringLiteral("UNIQUE")};
  SetFieldNames(names);
  std::vector<TField> row;
  Odbc::DescribeColumns(statement, row, FConnection->Provider().UsesUtf8Calls());
  QStringList seen;
  while (Odbc::FetchRow(statement, row)) {
    if (Number(row, 7) == SQL_TABLE_STAT) continue;  // table statistics, not an index
    const QString name = Value(row, 6).toString();
    if (!indexName.isEmpty() && name != indexName) continue;
    std::vector<QVariant> values{Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 1), Value(row, 5), name};
    if (columns) {
      const QString order = Value(row, 10).toString().toUpper();
      values.insert(values.end(), {Value(row, 9), Value(row, 8), order == QStringLiteral("D") ? QStringLiteral("DESC")
                                                                                               : QStringLiteral("ASC")});
    } else {
      if (seen.contains(name)) continue;
      seen.append(name);
      values.push_back(qint64(Number(row, 4) == 0 ? 1 : 0));
    }
    AddRow(std::move(values));
  }
}

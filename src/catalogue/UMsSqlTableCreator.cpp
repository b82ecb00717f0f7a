/*
 * Supplies SQL Server's parts of CREATE TABLE to TTableCreator: the helper, the default and
 * identity clauses, the type lists, and the quoting of object names. QuoteObjectName writes a name
 * bare when IsRegularIdentifier accepts it and otherwise hands it to the helper's QuoteName.
 * IsRegularIdentifier checks names against a reserved-word set, which is built once, on first use.
 */
#include "catalogue/UMsSqlTableCreator.h"

#include <QSet>

#include "catalogue/UMsSqlDBHelper.h"

namespace {

// SQL Server's reserved keywords (Transact-SQL and ODBC-independent), and GO, which ends a
// batch in scripts.
const QSet<QString>& ReservedWords() {
  // The function-local static is filled by a lambda that runs only once; C++11 makes that first
  // initialization thread-safe.
  static const QSet<QString> words = [] {
    const char* const list[] = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
        "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE", "COLLATE",
        "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE",
        "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
        "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
        "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE",
        "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE",
        "FROM", "FULL", "FUNCTION", "GO", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY",
        "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN",
        "KEY", "KILL", "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT",
        "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET",
        "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY",
        "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES",
        "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT",
        "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE",
        "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN",
        "SOME", "STATISTICS", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN",
        "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE",
        "UPDATETEXT", "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH",
        "WITHIN", "WRITETEXT"};
    QSet<QString> set;
    // Every entry is uppercase ASCII, and lookups uppercase the name first.
    for (const char* word : list) set.insert(QString::fromLatin1(word));
    return set;
  }();
  return words;
}

}  // namespace

// Each call returns a new helper, owned by the caller.
std::unique_ptr<TDBHelper> TMsSqlTableCreator::CreateDBHelper() const { return std::make_unique<TMsSqlDBHelper>(); }

QString TMsSqlTableCreator::GetDefaultClause() const {
  // The value is always written as a text literal, even for numeric columns: a default of 5 gives
  // " DEFAULT '5' ".
  return QStringLiteral(" DEFAULT '") + FDBHelper->QuoteString(FFieldInfo.DefaultValue) + QStringLiteral("' ");
}

void TMsSqlTableCreator::FillFieldTypes() {
  // There are 29 entries, and the default type is one of them.
  FFieldTypeList = {"bigint", "binary(50)", "bit", "char(255)", "datetime", "decimal(18, 2)", "float", "image",
                    "int", "money", "nchar(255)", "ntext", "numeric(18, 2)", "nvarchar(255)", "nvarchar(MAX)",
                    "real", "smalldatetime", "smallint", "smallmoney", "sql_variant", "text", "timestamp",
                    "tinyint", "uniqueidentifier", "varbinary(50)", "varbinary(MAX)", "varchar(255)",
                    "varchar(MAX)", "xml"};
  // nvarchar(255) is the default type, and it is also in the list above.
  FDefaultType = QStringLiteral("nvarchar(255)");
}

void TMsSqlTableCreator::FillNoKeyTypes() {
  FNoKeyTypes = {"binary",    "image", "sql_variant",  "text", "ntext",
                 "varbinary", "xml",   "varchar(MAX)", "nvarchar(MAX)"};
}

bool TMsSqlTableCreator::IsRegularIdentifier(const QString& name) {
  // The reserved-word check ignores letter case, so "select", "Select" and "SELECT" are all
  // bracketed.
  if (name.isEmpty() || ReservedWords().contains(name.toUpper())) return false;
  const QChar first = name.front();
  // The first character must be a letter or "_", so "1st" and "#tmp" are bracketed.
  // QChar::isLetter accepts any Unicode letter, not only ASCII.
  if (!first.isLetter() && first != u'_') return false;
  for (const QChar ch : name)
    if (!ch.isLetter() && !ch.isDigit() && ch != u'_' && ch != u'@' && ch != u'#') return false;
  return true;
}

QString TMsSqlTableCreator::QuoteObjectName(const QString& name) const {
  // For example, "PK_Orders" stays as it is and "Order Details" becomes "[Order Details]".
  return IsRegularIdentifier(name) ? name : FDBHelper->QuoteName(name);
}

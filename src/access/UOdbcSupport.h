#pragma once
// Shared pieces of the access layer's .cpp files; not for use outside src/access/. Handles are
// passed as void* and ODBC return codes as short, so that no ODBC header reaches a header.

#include <QString>
#include <vector>

#include "platform/UFieldTypes.h"

class TField;

namespace Odbc {

// The process-wide ODBC environment, asking for ODBC 3 behaviour (otherwise drivers report the
// old date and time type codes). Throws EDatabaseError when unixODBC cannot provide it.
void* Environment();

bool Succeeded(short result);
// Every diagnostic record of the handle, trimmed and joined by "; "; empty when there is none.
// Read as UTF-8 through the narrow call when utf8 is set (TUniProvider::UsesUtf8Calls): the driver
// manager keeps such a driver's messages in the locale's code set, and only the narrow call gives
// their bytes back unchanged in every locale.
QString Diagnostics(short handleType, void* handle, bool utf8 = false);
// Throws EDatabaseError with the diagnostics (fallback: action + " failed") unless the result is
// a success or SQL_NO_DATA.
void Check(short result, short handleType, void* handle, const QString& action, bool utf8 = false);

void* AllocateStatement(void* connectionHandle);
void FreeStatement(void* statementHandle);

// SQLPrepare and SQLExecDirect of the statement text: UTF-16 through the wide calls, or UTF-8
// through the narrow ones when utf8 is set (TUniProvider::UsesUtf8Calls). Return the ODBC result.
short Prepare(void* statementHandle, const QString& sql, bool utf8);
short ExecDirect(void* statementHandle, const QString& sql, bool utf8);

// Describes the result columns of an executed statement into fields (names, types, sizes); the
// names are read as UTF-8 through the narrow call when utf8 is set.
void DescribeColumns(void* statementHandle, std::vector<TField>& fields, bool utf8);
// Fetches the next row into the fields' values; false after the last row. Throws EDatabaseError.
bool FetchRow(void* statementHandle, std::vector<TField>& fields);
// Moves past every remaining result of the statement, raising the first error among them (SQL
// Server reports an error of a later statement of a batch only there).
void DrainResults(void* statementHandle, bool utf8 = false);

// The field data type of an ODBC SQL type code.
TFieldType FieldTypeOfSqlType(int sqlType);

}  // namespace Odbc

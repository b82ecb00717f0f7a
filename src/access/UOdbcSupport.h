#pragma once
// Shared pieces of the access layer's .cpp files; not for use outside src/access/. Handles are
// passed as void* and ODBC return codes as short, so that no ODBC header reaches a header.

#include <QString>
#include <vector>

#include "app/UFieldTypes.h"

class TField;

namespace Odbc {

// The process-wide ODBC environment, asking for ODBC 3 behaviour (otherwise drivers report the
// old date and time type codes). Throws EDatabaseError when unixODBC cannot provide it.
void* Environment();

bool Succeeded(short result);
// Every diagnostic record of the handle, trimmed and joined by "; "; empty when there is none.
QString Diagnostics(short handleType, void* handle);
// Throws EDatabaseError with the diagnostics (fallback: action + " failed") unless the result is
// a success or SQL_NO_DATA.
void Check(short result, short handleType, void* handle, const QString& action);

void* AllocateStatement(void* connectionHandle);
void FreeStatement(void* statementHandle);

// Describes the result columns of an executed statement into fields (names, types, sizes).
void DescribeColumns(void* statementHandle, std::vector<TField>& fields);
// Fetches the next row into the fields' values; false after the last row. Throws EDatabaseError.
bool FetchRow(void* statementHandle, std::vector<TField>& fields);
// Moves past every remaining result of the statement, raising the first error among them (SQL
// Server reports an error of a later statement of a batch only there).
void DrainResults(void* statementHandle);

// The field data type of an ODBC SQL type code.
TFieldType FieldTypeOfSqlType(int sqlType);

}  // namespace Odbc

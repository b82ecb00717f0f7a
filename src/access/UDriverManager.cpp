/*
 * Reports what the local ODBC driver manager offers, using the process-wide environment from
 * Odbc::Environment. Version appends to the build-time version the one reported on a connection
 * handle that is allocated but never connected. Drivers walks the registered drivers with
 * SQLDrivers. Both return what they have so far when the environment cannot be allocated, instead
 * of passing the exception on.
 */
#include "access/UDriverManager.h"

#include <sql.h>
#include <sqlext.h>

#include "access/UOdbcSupport.h"
#include "platform/UException.h"

namespace {

// SQL_DM_VER is answered by the driver manager itself, on a connection handle that has not
// connected yet.
QString RunningVersion() {
  SQLHDBC connection = SQL_NULL_HDBC;
  try {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Odbc::Environment(), &connection))) return QString();
  } catch (const Exception&) {
    return QString();
  }
  char version[64] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN result = SQLGetInfo(connection, SQL_DM_VER, version, sizeof version, &length);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  return SQL_SUCCEEDED(result) ? QString::fromLatin1(version).trimmed() : QString();
}

}  // namespace

QString TDriverManager::Version() {
  QString text = QStringLiteral("unixODBC " UNIXODBC_BUILD_VERSION);
  if (const QString running = RunningVersion(); !running.isEmpty())
    text += QStringLiteral(" (driver manager ") + running + u')';
  return text;
}

QStringList TDriverManager::Drivers() {
  QStringList drivers;
  void* environment = nullptr;
  try {
    environment = Odbc::Environment();
  } catch (const Exception&) {
    return drivers;
  }
  SQLCHAR name[256];
  SQLCHAR attributes[1024];
  SQLSMALLINT nameLength = 0;
  SQLSMALLINT attributesLength = 0;
  // SQL_FETCH_FIRST starts the listing over on the shared environment. Each later pass asks for
  // SQL_FETCH_NEXT, and any result that SQL_SUCCEEDED rejects ends the loop, whether it is
  // SQL_NO_DATA or an error.
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST; SQL_SUCCEEDED(SQLDrivers(
           environment, direction, name, sizeof name, &nameLength, attributes, sizeof attributes, &attributesLength));
       direction = SQL_FETCH_NEXT)
    drivers.append(QString::fromUtf8(reinterpret_cast<const char*>(name)));
  return drivers;
}

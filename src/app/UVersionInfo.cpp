/*
 * Collects the texts the about box and error report show about the running program. The version
 * and build type come from build-time macros, alongside the compiler. Each library's reported
 * version is the one it runs with. For each database kind, the driver named in the settings is
 * shown, marked when it is a native library or unknown to the driver manager.
 */
#include "app/UVersionInfo.h"

#include <QtGlobal>

#include "access/PostgreSQLUniProvider.h"
#include "access/SQLiteUniProvider.h"
#include "access/UDriverManager.h"
#include "connection/USSHConnection.h"
#include "platform/UAppSettings.h"
#include "typing/UDateFormatDetector.h"

QString TVersionInfo::Version() { return QStringLiteral(QUILLMARROW_VERSION); }

QString TVersionInfo::Compiler() {
#if defined(__clang__)
  // Clang is tested first because it also defines __GNUC__ and would otherwise be reported as GCC;
  // its version text is trimmed of surrounding blanks.
  return QStringLiteral("Clang " __clang_version__).trimmed();
#elif defined(__GNUC__)
  return QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
  return QStringLiteral("unknown compiler");
#endif
}

QString TVersionInfo::BuildType() { return QStringLiteral(QUILLMARROW_BUILD_TYPE); }

QList<std::pair<QString, QString>> TVersionInfo::Libraries() {
  QString qt = QString::fromLatin1(qVersion());
  // The version loaded at run time is shown, followed by the version of the headers the program
  // was built against only when the two texts differ.
  if (qt != QStringLiteral(QT_VERSION_STR)) qt += QStringLiteral(" (built with " QT_VERSION_STR ")");
  return {
      {QStringLiteral("Qt"), qt},
      {QStringLiteral("ODBC"), TDriverManager::Version()},
      {QStringLiteral("libssh"), TSSHConnection::LibraryVersion()},
      {QStringLiteral("PCRE2"), TDatePattern::LibraryVersion()},
      {QStringLiteral("SQLite"), TSQLiteUniProvider::LibraryVersion()},
      {QStringLiteral("libpq"), TPostgreSQLUniProvider::LibraryVersion()},
  };
}

// The drivers come from the current settings, and the registered list is read once for all three
// kinds.
QStringList TVersionInfo::Drivers() {
  const TAppSettings& settings = TAppSettings::Current();
  const QStringList registered = TDriverManager::Drivers();
  const std::pair<QString, QString> drivers[] = {
      {QStringLiteral("SQL Server"), settings.MsSqlDriver},
      {QStringLiteral("PostgreSQL"), settings.PostgresDriver},
      {QStringLiteral("SQLite"), settings.SqliteDriver},
  };
  QStringList lines;
  for (const auto& [kind, driver] : drivers) {
    QString line = kind + QStringLiteral(": ") + driver;
    // The native-library check runs before the registration test, so a native SQLite driver is
    // never marked as unregistered; the registered-name match ignores letter case.
    if (kind == QStringLiteral("SQLite") && TSQLiteUniProvider::IsNativeDriver(driver))
      line += QStringLiteral(" (the SQLite library, no ODBC driver)");
    else if (kind == QStringLiteral("PostgreSQL") && TSQLiteUniProvider::IsNativeDriver(driver))
      line += QStringLiteral(" (the libpq library, no ODBC driver)");
    else if (!registered.contains(driver, Qt::CaseInsensitive)) line += QStringLiteral(" (not registered with unixODBC)");
    lines.append(line);
  }
  return lines;
}

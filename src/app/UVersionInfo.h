#pragma once
// What the about box and the error report say about the running program: its version, how it was
// built, the libraries it links and the ODBC driver each database kind uses. The commit and the
// date of the build are the window's (they change with every commit, and only the window shows
// them, so only it is built again).

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TVersionInfo {
 public:
  // "0.1.0".
  static QString Version();
  // "GCC 12.2.0".
  static QString Compiler();
  // "RelWithDebInfo".
  static QString BuildType();
  // Each library the program links, with the version it runs with: Qt, unixODBC, libssh, PCRE2.
  static QList<std::pair<QString, QString>> Libraries();
  // For each database kind, the ODBC driver config.ini names for it (databases are reached
  // through these drivers, not linked), marked when unixODBC does not know it:
  // "SQL Server: FreeTDS", "SQLite: SQLite3 (not registered with unixODBC)".
  static QStringList Drivers();
};

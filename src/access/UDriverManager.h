#pragma once
// What the ODBC driver manager (unixODBC) of this machine offers: its version and the drivers
// registered with it (odbcinst.ini), for the about box and the "Options" dialog. Nothing here
// connects anywhere.

#include <QString>
#include <QStringList>

class TDriverManager {
 public:
  // "unixODBC 2.3.11 (driver manager 03.52.0002.0003)": the version the program was built with and
  // the one that answers at run time; the second part is left off when it cannot be asked.
  static QString Version();
  // The names of the registered drivers, as logons name them ("FreeTDS", "PostgreSQL Unicode");
  // empty when the driver manager cannot be reached.
  static QStringList Drivers();
};

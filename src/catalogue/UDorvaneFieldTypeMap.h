#pragma once
// The column type proposed for a field data type when a destination table is created from the
// structure of the data: one table per database kind (type-map key = SQL type text), chosen by
// the destination kind. Text columns take the "DefaultFieldType" setting of config.ini instead
// when one is set.
//
//   key         SQL Server        SQLite     PostgreSQL
//   integer     int               INTEGER    integer
//   largeint    bigint            INTEGER    bigint
//   bytes       binary            BLOB       bytea
//   boolean     bit               INTEGER    boolean
//   string      varchar(255)      TEXT       varchar(255)
//   datetime    datetime          DATETIME   timestamp
//   date        datetime          DATE       date
//   time        datetime          TIME       time
//   float       float             REAL       double precision
//   blob        varbinary(MAX)    BLOB       bytea
//   widestring  nvarchar(255)     TEXT       varchar(255)
//   memo        varchar(MAX)      TEXT       text
//   unknown     varchar(255)      TEXT       varchar(255)
//   timestamp   datetime          DATETIME   timestamp
//   guid        uniqueidentifier  TEXT       uuid
//
// SQLite's DATETIME, DATE and TIME columns hold the converted dates as text in ISO order, which
// sorts and compares correctly.

#include <QString>
#include <vector>

#include "platform/UNameValueList.h"

class TDorvaneFieldTypeMap {
 public:
  TDorvaneFieldTypeMap();

  // Chooses the table of a database kind or provider name ("MsSql", "SQL Server", "Sqlite",
  // "Postgres", ...); a kind without a table leaves none chosen.
  void SelectDBType(const QString& dbType);
  // The SQL type of a field type name ("ftString"); empty while no table is chosen. A key the
  // table does not list gives the table's "unknown" type; "string" gives the default field
  // type when one is set.
  QString GetDBFieldType(const QString& typeName) const;
  // Each line column = type name of a field-type list mapped to column = SQL type, in order.
  TNameValueList MapFieldTypes(const TNameValueList& fieldTypes) const;

  // The default field type; initially TAppSettings' "DefaultFieldType".
  QString DefaultFieldType;

 private:
  struct TKindTable {
    QString Kind;
    TNameValueList Types;
  };
  std::vector<TKindTable> FTables;
  int FCurrent = -1;  // index into FTables; -1: none chosen
};

#pragma once
// A destination of the database writer tests: a real SQLite file or a schema of its own on the
// PostgreSQL test server, reached through the kind's object factory the way the destination
// options reach it, and a writer driven the way the conversion loop drives it.

#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "access/UConnection.h"
#include "connection/UDBObjectFactory.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"

class TWriterDestination {
 public:
  // "Sqlite", "SqliteOdbc" (a SQLite file through the SQLite3 ODBC driver; its Kind is "Sqlite"),
  // "Postgres" or "PostgresOdbc" (the server through psqlODBC; its Kind is "Postgres"). Throws
  // when the database cannot be reached.
  explicit TWriterDestination(const QString& kind);
  // Drops the PostgreSQL schema (the SQLite file goes with the test's home).
  ~TWriterDestination();

  const QString& Kind() const { return FKind; }
  bool IsPostgres() const { return FKind == QStringLiteral("Postgres"); }
  TDBObjectFactory& Factory() { return *FFactory; }
  TConnection& Connection() { return *FFactory->GetConnection(); }
  // The schema of the test's tables: empty for SQLite.
  const QString& Schema() const { return FSchema; }
  // The table's name as statements write it ("w_123_4.orders" or "orders").
  QString Table(const QString& name) const { return FSchema.isEmpty() ? name : FSchema + u'.' + name; }

  void Exec(const QString& sql);
  // Every row of the statement's result, its fields' texts joined by "|" (NULL as "<null>").
  QStringList Rows(const QString& sql);
  QString Value(const QString& sql);

  // A structure filled from the catalogue for the table, with the load type, the update key and,
  // when given, the destination fields in use.
  std::unique_ptr<TDBTableStruct> Structure(const QString& table, const QString& loadType = "Append",
                                            const QString& key = QString(), const QStringList& fields = {});
  // The kind's writer from the convert factory, given the structure.
  std::unique_ptr<TDBWriter> Writer(TDBTableStruct& structure);

 private:
  QString FKind;
  QString FSchema;
  std::unique_ptr<TDBObjectFactory> FFactory;
};

// The outcome of one run: the failure message of every record that failed, by its 0-based
// position among the rows given.
struct TLoadResult {
  QMap<int, QString> Failures;
  QString AfterWorkError;
  // Records passed as written that the destination did not keep, by writer record number.
  QMap<int, QString> Lost;
  // Rows a batch writer held and never wrote (the error limit was reached before them).
  QList<int> Unwritten;
};

// BeforeWork; per row StartRecord, SetValue for every value, Write (each failure recorded, as
// the loop does, also the refusals a batch writer reports later); AfterWork. A BeforeWork failure
// passes out.
TLoadResult LoadRows(TDataWriter& writer, const QList<QStringList>& rows);

#pragma once
// The fixture of the end-to-end tests: the real executable run on session files and JSON fixtures
// written by the test, into a real SQLite file or a schema of its own on the PostgreSQL test
// server; with readers for the rows, the log lines and the bad-rows file.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"

using TKeys = QList<QPair<QString, QString>>;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("cmdline");
    Db = Folder + "/out.db";
    Log = Folder + "/run.log";
  }

  QString Write(const QString& name, const QByteArray& content) {
    const QString fileName = Folder + '/' + name;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WriteBytes(fileName, content);
    return fileName;
  }

  // A 1 To 1 session ("JsonToTable") into the SQLite file Db, with keys overriding the defaults.
  QString Session(const QString& name, const TKeys& overrides, bool withTarget = true) {
    TKeys keys{{"ConvertType", "JsonToTable"}, {"SourceType", "Json"},   {"DestType", "Table"},
               {"SourceStoreType", "File"},    {"SourceFile", ""},       {"DataItem", "[]"},
               {"Sublevel", "1"},              {"DestSchema", ""},       {"DestTable", "orders"},
               {"LoadType", "0"},              {"DestFields", ""},       {"LoadRowsType", "All"},
               {"LoadRows", "0"},              {"SkipRows", "0"},        {"ErrorsToAllow", "50"}};
    for (const auto& [key, value] : overrides) {
      bool replaced = false;
      for (auto& entry : keys)
        if (entry.first == key) entry.second = value, replaced = true;
      if (!replaced) keys.append({key, value});
    }
    QByteArray text = "[Load]\n";
    for (const auto& [key, value] : keys) text += (key + '=' + value + '\n').toUtf8();
    if (withTarget) text += ("[TargetDB]\nDBType=SQLite\nDatabase=" + Db + '\n').toUtf8();
    return Write(name, text);
  }

  TProcessResult Run(QStringList arguments, const QList<QPair<QString, QString>>& environment = {}) {
    arguments.append("logfile=" + Log);
    return RunQuillmarrow(arguments, environment, 120000);
  }

  // The destination of a case that runs on both kinds: the SQLite file Db, or a schema of its own
  // on the PostgreSQL test server (dropped at the end of the case), with the command-line logon
  // parameters that reach it.
  struct TDestination {
    bool Postgres = false;
    std::unique_ptr<TConnection> Connection;
    QString Schema;
    QStringList Logon;

    QString Table(const QString& name) const { return Schema.isEmpty() ? name : Schema + '.' + name; }
    void Exec(const QString& sql) const {
      TUniQuery query(Connection.get());
      query.SetSQL(sql);
      query.Execute();
    }
    ~TDestination() {
      if (Connection && !Schema.isEmpty()) Connection->ExecSQL("drop schema " + Schema + " cascade");
    }
  };

  std::unique_ptr<TDestination> Destination(bool postgres) {
    auto destination = std::make_unique<TDestination>();
    destination->Postgres = postgres;
    if (!postgres) {
      QFile::remove(Db);
      destination->Connection = ConnectSqliteFile(Db);
      destination->Logon = QStringList{"dbtype=SQLite", "database=" + Db};
      return destination;
    }
    const TPgTestServer server = *PgTestServer();
    destination->Connection = ConnectPgTestServer();
    destination->Schema = UniqueName("cmdline");
    destination->Exec("create schema " + destination->Schema);
    destination->Logon = QStringList{"dbtype=PostgreSQL", "server=" + server.Host, "port=" + QString::number(server.Port),
                                     "database=" + server.Database, "username=" + server.User,
                                     "password=" + server.Password};
    return destination;
  }

  // The first value ("id") of every record in the bad-rows file.
  // The "id" of every record of a bad-rows file (its records are JSON texts, one a line).
  static QStringList BadIds(const QString& fileName) {
    static const QRegularExpression id("\"id\"\\s*:\\s*(\\d+)");
    QStringList ids;
    for (const QString& line : QString::fromUtf8(ReadBytes(fileName)).split("\r\n", Qt::SkipEmptyParts))
      ids.append(id.match(line).captured(1));
    return ids;
  }

  // The log's messages without their time stamps; the further lines of a message (each starts
  // with a TAB) joined to it with LF.
  QStringList LogLines() const {
    static const QRegularExpression stamp("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] ");
    QStringList lines;
    for (QString line : QString::fromUtf8(ReadBytes(Log)).split("\r\n", Qt::SkipEmptyParts)) {
      if (line.startsWith('\t') && !lines.isEmpty())
        lines.last() += '\n' + line.mid(1);
      else
        lines.append(line.remove(stamp));
    }
    return lines;
  }

  void Exec(const QString& sql) {
    auto connection = ConnectSqliteFile(Db);
    TUniQuery query(connection.get());
    query.SetSQL(sql);
    query.Execute();
  }

  QStringList Rows(const QString& sql) {
    auto connection = ConnectSqliteFile(Db);
    return ReadRows(connection.get(), sql);
  }

  static QStringList ReadRows(TConnection* connection, const QString& sql) {
    TUniQuery query(connection);
    query.SetSQL(sql);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
      QStringList values;
      for (int i = 0; i < query.FieldCount(); ++i) values.append(query.Fields(i).IsNull() ? "NULL" : query.Fields(i).AsString());
      rows.append(values.join('|'));
    }
    return rows;
  }

  static QByteArray Lines(int first, int last, const char* shape = "{\"id\":%1,\"name\":\"n%1\"}\n") {
    QByteArray text;
    for (int i = first; i <= last; ++i) text += QString(shape).arg(i).toUtf8();
    return text;
  }

  QString Folder, Db, Log;
};


#pragma once
// The import of one command: source=<file or folder> and table=<name> (with a few options) make a
// session of their own, which then runs like a saved one. A file gives a 1 To 1 session, a folder
// an N To 1 session over its files matching "mask". The data item is the one the source step
// selects on its own (the records of a JSON Lines file, or the single member of a one-member
// document); the columns map by name onto an existing table (the field map's auto-match), with
// "auto detect" date formats; a table that does not exist is made from the data during the run
// (create_table, default 1).
//
//   TImportCommand command(params, destFactory, sessionFactory);
//   const QString file = command.WriteSession();   // throws a message naming the bad parameter
//   ... run file as a session ...; command.Finish();

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UNameValueList.h"

class QTemporaryDir;
class TDBObjectFactory;
class TSessionObjectFactory;

class TImportCommand {
 public:
  // The names this mode takes besides the logon parameters.
  static const QStringList& OptionNames();
  // Whether name is a logon parameter of some database kind (dbtype, server, mssql_server, ...).
  static bool IsLogonName(const QString& name);

  // The factories are borrowed; the destination one is logged on.
  TImportCommand(const TNameValueList& params, TDBObjectFactory& dest, TSessionObjectFactory& sessions);
  ~TImportCommand();

  // The parameters this mode does not know; empty when all are known.
  static QStringList UnknownNames(const TNameValueList& params);
  // Writes the session (to save_session when given, else to a file of its own that Finish
  // removes) and answers its path. Throws Exception naming the parameter or the file at fault:
  // a missing parameter, a source that does not exist, a folder without a matching file, a load
  // type or sub-level that is no such thing, no source column that matches a column of an
  // existing table, the map's own checks (the update key among the columns).
  QString WriteSession();
  // Whether tables that do not exist are to be made (create_table, default 1).
  bool CreatesTables() const;
  // Removes a session file of its own.
  void Finish();

 private:
  QString Param(const QString& name) const;
  QString LoadTypeNumber() const;
  QString SampleFile(const QString& source, bool folder) const;
  void MapColumnsByName(const QString& sessionFile);
  void WriteLogon(const QString& sessionFile) const;

  TNameValueList FParams;
  TDBObjectFactory& FDest;
  TSessionObjectFactory& FSessions;
  std::unique_ptr<QTemporaryDir> FFolder;  // of a session file that is not to be kept
};

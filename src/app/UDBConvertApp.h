#pragma once
// The application layer of database conversions: the source and destination database kinds,
// their factories, and the command-line run.

#include <memory>

#include "app/UConvertApp.h"
#include "cmdline/UDBConvertCmdLineProcessor.h"

class TDBConvertObjectFactory;
class TDBObjectFactory;

// The command line runs in it (TCmdLineHost).
class TDBConvertApp : public TConvertApp, public TCmdLineHost {
 public:
  // The single object; throws Exception "TDBConvertApp not create." when there is none.
  static TDBConvertApp& Instance();

  // "My" gives "Mysql", "Ora" "Oracle", "PG" "Postgres", "Sql" "MsSql", "Mdb" "Access"; any other
  // text is returned as it is.
  static QString NormalizeDBKind(const QString& text);

  bool RunCommandLine() override;
  // TApp's lines, then "Source DB Version: " / "Dest DB Version: " for open connections.
  QString GetSystemInfo() const override;
  void CreateDBObjects() override;
  void FreeDBObjects() override;

  // "DB Type: " + kind + CR LF + "Version: " + server version while the factory's connection is
  // open; empty otherwise.
  QString GetSourceDBInfo() const;
  QString GetDestDBInfo() const;
  // The text of "Database Information": "[Source DB]" and the source text when that is not empty,
  // then "[Target DB]" and the destination text, each block followed by an empty line; lines end
  // with CR LF.
  static QString DatabaseInfoText(const QString& sourceInfo, const QString& destInfo);

  // Makes kind ("MsSql", "Sqlite", "Postgres") the destination kind: a new destination factory
  // (not connected), the destination convert factory bound to its connection, both handed to the
  // session object factory. Nothing happens when it is the kind already. Throws the registry's
  // errors.
  void SetDestDBType(const QString& kind) override;

  const QString& SourceDBType() const { return FSourceDBType; }
  const QString& DestDBType() const override { return FDestDBType; }
  TDBObjectFactory* SourceDBObjectFactory() const override { return FSourceDBObjectFactory.get(); }
  TDBObjectFactory* DestDBObjectFactory() const override;
  TDBConvertObjectFactory* SourceDBConvertObjectFactory() const { return FSourceDBConvertObjectFactory.get(); }
  TDBConvertObjectFactory* DestDBConvertObjectFactory() const { return FDestDBConvertObjectFactory.get(); }

 protected:
  TDBConvertApp();
  ~TDBConvertApp() override;

  // Source kind + "To" + destination kind, for example "JsonToSql".
  virtual QString ConversionName() const = 0;
  virtual void InitSourceDBType();
  virtual void InitDestDBType();
  virtual bool IsSameDB() const { return false; }

  QString FSourceDBType;
  QString FDestDBType;

 private:
  // The destination factories to the session object factory, which binds its table destinations
  // to them.
  void HandOverDestination();

  std::unique_ptr<TDBObjectFactory> FSourceDBObjectFactory;
  std::unique_ptr<TDBObjectFactory> FDestDBObjectFactory;  // empty when IsSameDB: the source's is used
  std::unique_ptr<TDBConvertObjectFactory> FSourceDBConvertObjectFactory;
  std::unique_ptr<TDBConvertObjectFactory> FDestDBConvertObjectFactory;
};

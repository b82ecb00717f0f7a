#pragma once
// Per-database-kind factories: the long-lived objects of a kind and the creators of its roles for
// the layers above the connection (the class names by kind are in platform/UKindClasses.h).

#include <QString>
#include <memory>

#include "catalogue/UDBDictionary.h"
#include "platform/UKindClasses.h"
#include "platform/UObject.h"

class TConnection;
class TDBHelper;
class TDBLogon;
class TDBLogonOption;
class TDBReader;
class TDBWriter;
class TDateFormatParser;
class TTableCreator;
class TUniSqlExecutor;

// The long-lived objects of one database kind: its logon (and through it the one connection), its
// catalogue reader and its SQL executor. Creating one for a kind whose classes are not registered
// throws the registry's error.
class TDBObjectFactory : public TDictionaryProvider {
 public:
  explicit TDBObjectFactory(const QString& dbType);
  TDBObjectFactory(const TDBObjectFactory&) = delete;
  TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;
  ~TDBObjectFactory() override;

  QString GetDBType() const override { return FDBType; }
  TDBDictionary* GetDictionary() const override { return FDictionary.get(); }
  virtual TDBLogon* GetLogon() const { return FLogon.get(); }
  virtual TUniSqlExecutor* GetSqlExecutor() const { return FSqlExecutor.get(); }
  TConnection* GetConnection() const;

  // Creators by kind; the caller owns what they return. Each throws the registry's errors.
  static std::unique_ptr<TDBDictionary> CreateDictionary(TConnection* connection);
  static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TConnection* connection);
  // A closed connection with the login prompt off, the provider name of the kind and the kind's
  // ODBC driver, driver options and login timeout from config.ini.
  static std::unique_ptr<TConnection> CreateConnection(const QString& kind);
  static std::unique_ptr<TDBHelper> CreateDBHelper(const QString& kind);
  // The logon dialog: a window component, created without owner.
  static std::unique_ptr<TObject> CreateLogonForm(const QString& kind);
  static std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const QString& kind);
  static std::unique_ptr<TDBLogon> CreateLogon(const QString& kind);
  static std::unique_ptr<TTableCreator> CreateTableCreator(const QString& kind);

 private:
  QString FDBType;
  std::unique_ptr<TDBLogon> FLogon;
  std::unique_ptr<TDBDictionary> FDictionary;
  std::unique_ptr<TUniSqlExecutor> FSqlExecutor;
};

// Creates the conversion objects (writer, reader, date parser) that match the kind of the
// connection it is bound to.
class TDBConvertObjectFactory {
 public:
  void SetConnection(TConnection* connection) { FConnection = connection; }
  TConnection* Connection() const { return FConnection; }

  // DBKindOfProvider of the connection's provider name; empty while unbound.
  QString GetDBType() const;
  // The kind's writer, bound to the connection.
  std::unique_ptr<TDBWriter> CreateWriter() const;
  // The kind's reader ("DB2" gets the plain one), bound to the connection, fetching "ReadBuffer"
  // rows at a time.
  std::unique_ptr<TDBReader> CreateReader() const;
  static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const QString& kind);

 private:
  TConnection* FConnection = nullptr;  // not owned
};

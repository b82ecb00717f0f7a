#pragma once
// A provider of the access layer: the part that knows how to reach one database kind through
// its ODBC driver or its own client library (default driver name, connection string, dialect
// details the layer needs).
// Logons create the provider of their kind by its registered class name, so a kind is usable
// only when its provider is registered; connections find the provider of their provider name
// with ForName.

#include <QString>
#include <memory>

#include "platform/UObject.h"

class TConnection;
class TDbSession;

class TUniProvider : public TObject {
 public:
  explicit TUniProvider(TObject* owner) : FOwner(owner) {}
  TObject* Owner() const { return FOwner; }

  // The provider name connections of this kind carry ("SQL Server").
  virtual QString ProviderName() const = 0;
  // The driver name registered with unixODBC on Debian: the default of the kind's config.ini
  // driver setting ("FreeTDS").
  virtual QString DefaultDriver() const = 0;
  // The full connection string for the connection's settings; the password is replaced by
  // passwordText (the real one for connecting, "***" for messages).
  virtual QString ConnectionString(const TConnection& connection, const QString& passwordText) const = 0;
  // Whether the connection goes through the kind's own client library rather than unixODBC; by
  // default it never does.
  virtual bool UsesNativeClient(const TConnection&) const { return false; }
  // Opens a session for the connection's settings: through unixODBC with ConnectionString, or
  // through the native client. Throws EDatabaseError.
  virtual std::unique_ptr<TDbSession> OpenSession(const TConnection& connection) const;
  // Square brackets quote names in this dialect (they do not elsewhere, where "[" may start an
  // array subscript holding parameters).
  virtual bool BracketsQuoteNames() const { return false; }
  // A statement can run on the connection while the rows of another are still being read.
  virtual bool MultipleActiveResults() const { return true; }
  // Lines holding only GO separate batches in scripts.
  virtual bool UsesGoSeparator() const { return false; }
  // The driver has only the narrow ODBC calls and takes and gives their texts as UTF-8. Statement
  // texts, result column names and text parameters then go through the narrow calls as UTF-8
  // bytes: the driver manager would turn wide texts into the process locale's code set (Latin-1
  // bytes in the C locale) and report a name's length in bytes, and the driver itself would end a
  // wide parameter at its first NUL character.
  virtual bool UsesUtf8Calls() const { return false; }

  // Whether the connection's driver reads a whole result when the statement runs: its provider
  // option "FetchAll" is absent or true (TConnection::SpecificOptions).
  static bool FetchesAll(const TConnection& connection);

  // The layer's provider for a provider name (letter case ignored); throws EDatabaseError
  // "Unknown provider: <name>" for any other.
  static const TUniProvider& ForName(const QString& providerName);

  // One "key=value;" attribute of a connection string; values holding ";", "{", "}" or
  // surrounding blanks are put between braces with "}" doubled.
  static QString Attribute(const QString& key, const QString& value);

 private:
  TObject* FOwner;  // not owned
};

/*
 * Implements the provider helpers that do not depend on a database kind. ForName looks a name up
 * among three static providers, Attribute quotes one connection-string value, and FetchesAll reads
 * the FetchAll option. OpenSession by default sends the provider's own connection string down the
 * ODBC path.
 */
#include "access/UUniProvider.h"

#include "access/PostgreSQLUniProvider.h"
#include "access/SQLServerUniProvider.h"
#include "access/SQLiteUniProvider.h"
#include "access/UBackend.h"
#include "access/UConnection.h"
#include "access/UUniDataSet.h"

const TUniProvider& TUniProvider::ForName(const QString& providerName) {
  // These are function-local statics with no owner, built once on the first call, so the returned
  // reference stays valid for the rest of the program.
  static const TSQLServerUniProvider sqlServer(nullptr);
  static const TPostgreSQLUniProvider postgres(nullptr);
  static const TSQLiteUniProvider sqlite(nullptr);
  for (const TUniProvider* provider : std::initializer_list<const TUniProvider*>{&sqlServer, &postgres, &sqlite}) {
    if (provider->ProviderName().compare(providerName, Qt::CaseInsensitive) == 0) return *provider;
  }
  throw EDatabaseError(QStringLiteral("Unknown provider: ") + providerName);
}

QString TUniProvider::Attribute(const QString& key, const QString& value) {
  // Trimming changes the value only when it has leading or trailing blanks. For example, "a}b"
  // becomes "key={a}}b};" while "abc" stays "key=abc;".
  const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                           value != value.trimmed();
  if (!needsBraces) return key + u'=' + value + u';';
  QString escaped = value;
  escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
  return key + QStringLiteral("={") + escaped + QStringLiteral("};");
}

bool TUniProvider::FetchesAll(const TConnection& connection) {
  const QString value = connection.SpecificOptions().Value(QStringLiteral("FetchAll"));
  // A missing or blank option counts as true, so FetchAll is on unless it is set to a false text.
  return value.trimmed().isEmpty() || TextToBool(value);
}

std::unique_ptr<TDbSession> TUniProvider::OpenSession(const TConnection& connection) const {
  // The real password goes into the string here; "***" is only for texts shown in messages.
  return OpenOdbcSession(connection, ConnectionString(connection, connection.Password()));
}

#pragma once
// A database connection of the access layer: which provider (database kind) it speaks to and
// whether it is open.

#include <QString>

class TConnection {
 public:
  explicit TConnection(QString providerName) : FProviderName(std::move(providerName)) {}
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;
  virtual ~TConnection();

  // "SQL Server", "SQLite", "PostgreSQL": the display name of the database kind.
  const QString& ProviderName() const { return FProviderName; }
  // Unattended runs never ask for a password, so the factories switch the prompt off.
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }

  virtual bool IsConnected() const { return false; }
  // The server's version text; empty while the connection is closed.
  virtual QString ServerVersion() const { return QString(); }

 private:
  QString FProviderName;
  bool FLoginPrompt = true;
};

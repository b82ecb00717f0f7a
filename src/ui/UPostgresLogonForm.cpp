/*
 * Sets up the server logon form for PostgreSQL with port 5432 and database "postgres", then adds
 * the account rows.
 */
#include "ui/UPostgresLogonForm.h"

TPostgresLogonForm::TPostgresLogonForm(TObject* owner) : TServerLogonForm(owner, 5432, QStringLiteral("postgres")) {
  setObjectName(QStringLiteral("PostgresLogonForm"));
  AddAccountRows();
}

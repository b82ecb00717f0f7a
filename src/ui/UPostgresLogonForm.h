#pragma once
// The logon dialog of PostgreSQL: the server fields (port 5432, database "postgres" until
// another is chosen).

#include "ui/UServerLogonForm.h"

class TPostgresLogonForm : public TServerLogonForm {
  Q_OBJECT

 public:
  explicit TPostgresLogonForm(TObject* owner = nullptr);
};

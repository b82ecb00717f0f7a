#pragma once
// The statement builder of SQLite tables (registered as "USqliteSqlCreator.TSqliteSqlCreator"):
// its literals for what a load binds and a plain quoted text cannot carry. A text holding NUL
// characters is joined from its pieces and char(0), since SQLite's tokenizer ends a literal at a
// NUL; binary data is a blob literal, X'...'.

#include "writing/USqlCreator.h"

class TSqliteSqlCreator : public TSqlCreator {
 protected:
  QString TextLiteral(const QString& text) const override;
  QString BytesLiteral(const QByteArray& bytes) const override;
};

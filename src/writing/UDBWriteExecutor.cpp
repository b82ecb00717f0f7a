/*
 * Shared executor behaviour: running and keeping the prologue, collecting lost records for
 * TakeLostRecords, and refusing any child rows unless a strategy overrides SetChildRows.
 */
#include "writing/UDBWriteExecutor.h"

#include "platform/UException.h"

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::RunPrologue(std::function<void()> prologue) {
  // Runs before being stored, so a prologue that throws is neither kept nor marked as uncommitted.
  prologue();
  FPrologue = std::move(prologue);
  FPrologueKept = false;
}

QList<TLostRecord> TDBWriteExecutor::TakeLostRecords() {
  QList<TLostRecord> lost;
  // Swapping empties FLost, so each lost record is handed out once.
  lost.swap(FLost);
  return lost;
}

void TDBWriteExecutor::AddLost(const QList<int>& numbers, const QString& reason) {
  for (const int number : numbers) FLost.append({number, reason});
  FLostRows += int(numbers.size());
}

void TDBWriteExecutor::SetChildRows(int, const TChildRows& rows) {
  for (const QList<QStringList>& table : rows.Tables)
    if (!table.isEmpty()) throw Exception(QStringLiteral("This write strategy cannot write the rows of child tables"));
}

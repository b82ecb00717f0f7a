#include "writing/UDBWriteExecutor.h"

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::RunPrologue(std::function<void()> prologue) {
  prologue();
  FPrologue = std::move(prologue);
  FPrologueKept = false;
}

QList<TLostRecord> TDBWriteExecutor::TakeLostRecords() {
  QList<TLostRecord> lost;
  lost.swap(FLost);
  return lost;
}

void TDBWriteExecutor::AddLost(const QList<int>& numbers, const QString& reason) {
  for (const int number : numbers) FLost.append({number, reason});
  FLostRows += int(numbers.size());
}

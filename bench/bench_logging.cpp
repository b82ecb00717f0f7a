// What opening and closing the log file for every line costs, against one file kept open: the
// run log takes a line per failed record, so a run with many bad records pays this per record.

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/ULogger.h"

static void BM_AppendLogLine_OpenClosePerLine(benchmark::State& state) {
  QTemporaryDir folder;
  const QString fileName = folder.filePath(QStringLiteral("run.log"));
  for (auto _ : state) AppendLogLine(fileName, QStringLiteral("[error]\tRecord 1234: conversion failed"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendLogLine_OpenClosePerLine);

static void BM_AppendLogLine_KeptOpen(benchmark::State& state) {
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("run.log")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    state.SkipWithError("cannot open");
    return;
  }
  for (auto _ : state) {
    file.write("[2026-12-12 10:11:12:345] [error]\tRecord 1234: conversion failed\r\n");
    file.flush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendLogLine_KeptOpen);

static void BM_MemoryLogAppend(benchmark::State& state) {
  TMemoryLogAppender log;
  log.MaxLength = 524288;
  for (auto _ : state) log.Append(QStringLiteral("[debug]\tSourceOptions.PrepareConvert"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryLogAppend);

BENCHMARK_MAIN();

#pragma once
// A small session over real models for the session tests: convert type, JSON source, rows, misc,
// written into one section in this order (the convert session adds its destination and map
// models between source and rows).

#include <QString>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "json/UJsonSourceOptions.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectOptions.h"
#include "model/UConvertTypeOptions.h"
#include "session/UTaskSession.h"

class TModelSession : public TTaskSession {
 public:
  explicit TModelSession(const QString& convertType)
      : Type(TConvertTypeOptions::CreateConvertTypeOptions(convertType)) {}

  std::unique_ptr<TConvertTypeOptions> Type;
  TJsonSourceOptions Source;
  TConvertRowsSelectOptions Rows;
  TConvertMiscOptions Misc;

  std::vector<TDataConvertModel*> Models() { return {Type.get(), &Source, &Rows, &Misc}; }
  std::vector<const TDataConvertModel*> Models() const { return {Type.get(), &Source, &Rows, &Misc}; }

  void SaveToFile(const QString& fileName) override {
    TTaskSession::SaveToFile(fileName);
    WriteToFile(fileName);
  }
  void LoadFromFile(const QString& fileName) override {
    TTaskSession::LoadFromFile(fileName);
    LoadModelsFromFile(Models(), fileName, SessionSection());
  }
  void WriteToFile(const QString& fileName) const override { SaveModelsToFile(Models(), fileName, SessionSection()); }
  bool IsSameAs(const TTaskSession& other) const override {
    const auto* session = dynamic_cast<const TModelSession*>(&other);
    if (!session) return false;
    const auto mine = Models();
    const auto theirs = session->Models();
    for (size_t i = 0; i < mine.size(); ++i)
      if (!mine[i]->IsSameAs(*theirs[i])) return false;
    return true;
  }
  bool IsBlank() const override { return FileName.isEmpty() && Source.SourceFile.isEmpty(); }
  std::unique_ptr<TTaskSession> CreateEmptyCopy() const override {
    auto copy = std::make_unique<TModelSession>(Type->ConvertType);
    copy->SetFileSetting({RecentListName(), FileFilter, FileExtension, SectionName});
    return copy;
  }
  QString GetSummary() const override { return QStringLiteral("From : ") + Source.GetLocation() + QStringLiteral("\r\nTo : test"); }

 private:
  QString RecentListName() const { return RecentList.Key().section(u'\\', -1); }
};

// Runs call with the process's file-size limit set to bytes, as a full disk would stop a write
// half-way; permissions cannot show that here, since the tests may run as root.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& call) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
  try {
    call();
  } catch (...) {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    throw;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
}

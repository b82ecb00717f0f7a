/*
 * Implements the bookkeeping every session type shares: it remembers the file, backs it up before
 * a save, keeps the recent-file list and applies the type's file setting. It detects unsaved
 * changes by reloading the saved file into a fresh session of the same type and comparing the two.
 */
#include "session/UTaskSession.h"

#include <QFile>
#include <QFileInfo>

#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

void TTaskSession::SaveToFile(const QString& fileName) {
  FileName = fileName;
  // Only an existing regular file is backed up. QFile::copy does not overwrite an existing target,
  // so the old backup is removed first; saving over session.cfg keeps its previous contents in
  // session.cfg.bak.
  if (QFileInfo(fileName).isFile()) {
    const QString backup = fileName + QStringLiteral(".bak");
    QFile::remove(backup);
    QFile::copy(fileName, backup);
  }
  AddToRecentList(fileName);
}

void TTaskSession::LoadFromFile(const QString& fileName) {
  FileName = fileName;
  AddToRecentList(fileName);
}

void TTaskSession::AddToRecentList(const QString& fileName) {
  try {
    // The absolute path is stored, so the entry does not depend on the current directory.
    RecentList.Add(QFileInfo(fileName).absoluteFilePath());
  } catch (const Exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("TTaskSession.AddToRecentList, ") + error.Message());
  }
}

void TTaskSession::SetFileSetting(const TSessionFileSetting& setting) {
  RecentList.SetKey(setting.SessionListName.isEmpty()
                        ? QString()
                        : TAppSettings::ProductRegistryKey() + u'\\' + setting.SessionListName);
  FileFilter = setting.FileFilter;
  FileExtension = setting.FileExtension;
  SectionName = setting.SectionName;
}

bool TTaskSession::IsModified() const {
  if (FileName.isEmpty()) return true;
  // CreateEmptyCopy is virtual, so the reload and the IsSameAs comparison both use a session of
  // the same concrete type.
  const std::unique_ptr<TTaskSession> copy = CreateEmptyCopy();
  try {
    copy->LoadFromFile(FileName);
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("TTaskSession.IsModified, ") + ExceptionMessage(error));
    return true;
  }
  return !copy->IsSameAs(*this);
}

QString TTaskSession::GetDisplayName() const { return FileName.isEmpty() ? GetSummary() : FileName; }

QString TTaskSession::SessionSection() const {
  return SectionName.isEmpty() ? QStringLiteral("Convert") : SectionName;
}

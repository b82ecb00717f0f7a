#pragma once
// The persistent shell of a session: its file, its type's file setting and recent list, and the
// save and load steps every session shares. The convert session builds on it with its models.
//
// Saving (SaveToFile): the file name is recorded, an existing file is copied to <file>.bak
// (replacing an older backup; a failed copy is ignored), the name goes first in the recent list,
// and the subclass then writes its keys (WriteToFile). Loading (LoadFromFile): the name is
// recorded and put first in the recent list; the subclass then reads its models.

#include <QString>
#include <memory>

#include "platform/UObject.h"
#include "session/URecentList.h"
#include "session/USessionFileSetting.h"

class TTaskSession : public TObject {
 public:
  // Records the file, makes the backup and adds to the recent list; subclasses then WriteToFile.
  virtual void SaveToFile(const QString& fileName);
  // Records the file and adds it to the recent list; subclasses then read their models.
  virtual void LoadFromFile(const QString& fileName);
  virtual bool IsSameAs(const TTaskSession& other) const = 0;
  // Writes the session's keys only: no backup, no recent list. Throws Exception "Unable to write
  // to <fileName>"; the file is then unchanged.
  virtual void WriteToFile(const QString& fileName) const = 0;
  // A blank session is never offered for saving.
  virtual bool IsBlank() const = 0;
  // A new session of the same type, with no file and default options; the caller owns it.
  virtual std::unique_ptr<TTaskSession> CreateEmptyCopy() const = 0;
  virtual QString GetSummary() const = 0;

  // Binds RecentList to "Software\Varnholt\Quillmarrow\<SessionListName>" (nothing for an empty
  // name) and copies filter, extension and section name.
  void SetFileSetting(const TSessionFileSetting& setting);
  // True without a file; otherwise an empty copy is loaded from the file and compared. A copy that
  // cannot be loaded counts as modified, so the user is still asked to save.
  bool IsModified() const;
  // FileName, or GetSummary when there is none.
  QString GetDisplayName() const;
  // SectionName, or "Convert" when it is empty.
  QString SessionSection() const;

  TRecentList RecentList;
  QString FileFilter;     // open/save dialog filter of the type
  QString FileExtension;  // default extension without the dot
  QString SectionName;    // section that holds every key of the session
  QString FileName;       // empty until saved or loaded

 protected:
  // Recent-list failures are logged, never raised: a registry store that cannot be written must
  // not keep a session from being saved or opened.
  void AddToRecentList(const QString& fileName);
};

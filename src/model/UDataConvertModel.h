#pragma once
// The base of every options class of a session: it writes its keys into one section of the session
// file, reads them back, compares itself with another object of its class, and derives its working
// state from the loaded settings.
//
// A model writes and reads through an INI file object handed in (SaveToIni / LoadFromIni), so a
// session writes all its models into one copy of the file and puts that on disk once: a failed
// save then leaves the old file as it was, never half of the models' keys. SaveToFile and
// LoadFromFile are the single-model forms.

#include <QString>
#include <vector>

#include "platform/UObject.h"

class TIniFile;

class TDataConvertModel : public TObject {
 public:
  // Writes the model's keys into section of the file (keys updated in place, everything else in
  // the file kept). Throws Exception "Unable to write to <fileName>"; the file is then unchanged.
  void SaveToFile(const QString& fileName, const QString& section) const;
  // Reads the model's keys from section; a missing file, section or key gives the defaults. The
  // file name is made absolute first. Throws what LoadFromIni throws.
  void LoadFromFile(const QString& fileName, const QString& section);

  virtual void SaveToIni(TIniFile& ini, const QString& section) const = 0;
  virtual void LoadFromIni(const TIniFile& ini, const QString& section) = 0;
  // True when other is of the same class and every setting SaveToIni writes is equal (texts
  // compared exactly).
  virtual bool IsSameAs(const TDataConvertModel& other) const = 0;
  // Derives the working state (samples, column lists, structures) from the settings.
  virtual void Prepare() {}
  // "DataConvertModel class " + class name; subclasses append CR LF and lines of their own.
  virtual QString GetDescription() const;
};

// Writes the models, in order, into section of one copy of the file and writes that once. Throws
// Exception "Unable to write to <fileName>"; the file on disk is then unchanged.
void SaveModelsToFile(const std::vector<const TDataConvertModel*>& models, const QString& fileName,
                      const QString& section);
// Reads the file once; then, for each model in order, LoadFromIni and Prepare. Throws what they throw.
void LoadModelsFromFile(const std::vector<TDataConvertModel*>& models, const QString& fileName, const QString& section);

// The file name made absolute, as models read it.
QString ExpandFileName(const QString& fileName);

#pragma once
// The error limit and the log file of a run.
//
// Keys, both written on every save, in this order:
//   ErrorsToAllow  int   50  failed records tolerated before the run stops; 0 or less: no limit.
//                            A text that is not a whole 32-bit decimal integer reads as 50.
//   LogFile        text  ""  log file of a run started from the wizard (a command-line run uses
//                            its "logfile" parameter instead)

#include <QDate>
#include <QString>

#include "model/UDataConvertModel.h"

class TConvertMiscOptions : public TDataConvertModel {
 public:
  static constexpr int DefaultErrorsToAllow = 50;

  int ErrorsToAllow = DefaultErrorsToAllow;
  QString LogFile;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  bool IsSameAs(const TDataConvertModel& other) const override;

  // The log file the wizard proposes: <user data folder "Quillmarrow">/yyyymmdd.log for the day.
  // Throws what GetUserDataFolder throws.
  static QString DefaultLogFileName(const QDate& day = QDate::currentDate());
  // Checks that a log file can be written there: creates it when missing and leaves the content of
  // an existing file as it is. Empty when it can; otherwise the message to show:
  // "Can not create log file \"<name>\": <system error>, please select another file."
  static QString CheckLogFileWritable(const QString& fileName);
};

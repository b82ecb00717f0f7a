#pragma once
// What the "Save Session" dialog holds and the checks it runs when "OK" or "Save && Make Batch
// File" is pressed. The window's dialog shows Caption as its description label, edits FileName,
// and calls Accept on either button: true closes the dialog, false shows the message and keeps it
// open. Tests drive it without any widget.

#include <QString>

class TSaveSessionDialogLogic {
 public:
  QString Caption;           // "Save Session (<display name>)"
  QString FileName;          // the file name field
  QString FileFilter;        // "1 To 1 Json Import Session (*.jif)|*.jif"
  QString DefaultExtension;  // without the dot: "jif"

  // Runs the checks on FileName and puts the resulting name back into it:
  //  - empty after trimming: false, message "Please choose/enter Sessoin file.";
  //  - a bare name (no folder): blanks become "_" and the file goes into the folder "Quillmarrow"
  //    of the user's documents (created when missing);
  //  - no extension: "." + DefaultExtension is appended;
  //  - an existing file is accepted; otherwise an empty file of one empty line is created, and a
  //    failure gives false with "Can not create Session file \"<name>\": <system error>, please
  //    select another file.".
  bool Accept(QString* message);
};

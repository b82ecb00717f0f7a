#pragma once
// "About Quillmarrow": the version, how the program was built (compiler, build type, date, git
// commit), the libraries it links with the versions it runs with, and the ODBC driver of each
// database kind. "Copy" puts the same text on the clipboard, for a bug report. Nothing here
// reaches the network: the update notice (ShowVersion) only tells the running version.

#include <QDialog>
#include <QString>

class TAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDlg(QWidget* parent = nullptr);

  static void Show(QWidget* parent);
  // A message with the running version, and that no update is looked for.
  static void ShowVersion(QWidget* parent);

  // "Quillmarrow 0.1.0".
  static QString VersionText();
  // "GCC 12.2.0, RelWithDebInfo, built 2024-05-02, commit 3863c7e4ab12".
  static QString BuildText();
  // Every line the dialog shows, as "caption: value" lines joined by LF.
  static QString AboutText();
};

#pragma once
// "Database Information": the source and destination databases' kind and server version
// (TDBConvertApp::DatabaseInfoText: only the "[Target DB]" block in this application) in a
// read-only box; "Copy" puts the whole text on the clipboard; Close or Esc closes.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class TDatabaseInfoDlg : public QDialog {
  Q_OBJECT

 public:
  TDatabaseInfoDlg(const QString& sourceInfo, const QString& destInfo, QWidget* parent = nullptr);

  // Shows the dialog until it is closed.
  static void Show(QWidget* parent, const QString& sourceInfo, const QString& destInfo);

  // The text shown, lines ended by CR LF.
  const QString& Text() const { return FText; }
  // Puts Text on the clipboard, with the line breaks of this system.
  void Copy();

 private:
  QString FText;
};

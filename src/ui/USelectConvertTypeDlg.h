#pragma once
// "Select Convert Type": where the source of a 1 To 1 import comes from ("From": "File" or "Url").
// The main window makes it once and keeps it, so the last choice stays selected.

#include <QDialog>
#include <QString>

class QRadioButton;

class TSelectConvertTypeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectConvertTypeDlg(QWidget* parent = nullptr);

  // "File" or "Url".
  QString From() const;

 private:
  QRadioButton* FFile;
  QRadioButton* FUrl;
};

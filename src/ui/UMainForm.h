#pragma once
// The main window: caption "Quillmarrow" while logged on, "Quillmarrow -- Not Logged On" otherwise,
// and an area for child windows.

#include <QMainWindow>

class QMdiArea;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  void SetLoggedOn(bool loggedOn);
  QMdiArea* ChildArea() const { return FChildArea; }

 private:
  QMdiArea* FChildArea;
};

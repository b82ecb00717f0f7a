#pragma once
// Helpers of the window tests: answering modal dialogs while the code under test waits in them,
// recording message boxes, and screenshots.

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "ui/UDesktop.h"
#include "ui/UMessageBoxes.h"

// Runs act on the first modal dialog of class T that shows within the time, from the event loop
// of whatever waits in it. When none shows and one must, the test fails and the modal dialog in
// the way (if any) is closed so the test does not hang.
template <class T>
void WhenModal(std::function<void(T*)> act, int timeoutMs = 15000, bool mustShow = true) {
  auto* timer = new QTimer;
  const QDeadlineTimer deadline(timeoutMs);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, act, mustShow] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(dialog);
    } else if (deadline.hasExpired()) {
      timer->stop();
      timer->deleteLater();
      if (!mustShow) return;
      ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " showed";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
    }
  });
  timer->start();
}

// Processes events until the condition holds or the time is up; returns the condition.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return condition();
}

// The message boxes while it lives: every text is recorded, questions get the given answer.
class TRecordedMessageBoxes {
 public:
  TRecordedMessageBoxes() {
    FPrevious = TMessageBoxes::SetHandler([this](TMessageKind kind, const QString&, const QString& text, const QString&) {
      switch (kind) {
        case TMessageKind::Information:
          Informed << text;
          return true;
        case TMessageKind::Error:
          Errors << text;
          return true;
        case TMessageKind::Question:
          Asked << text;
          return Answer;
      }
      return true;
    });
  }
  ~TRecordedMessageBoxes() { TMessageBoxes::SetHandler(FPrevious); }
  TRecordedMessageBoxes(const TRecordedMessageBoxes&) = delete;
  TRecordedMessageBoxes& operator=(const TRecordedMessageBoxes&) = delete;

  QStringList Informed;
  QStringList Errors;
  QStringList Asked;
  bool Answer = true;

 private:
  TMessageBoxes::THandler FPrevious;
};

// The named child control under parent; a missing one fails the test (and gives null).
template <class T>
T* Child(QWidget* parent, const QString& name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name.toStdString();
  return child;
}
template <class T>
T* Child(QWidget& parent, const QString& name) {
  return Child<T>(&parent, name);
}

// The child of a tree node with that text in its first column; null when there is none.
inline QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; item && i < item->childCount(); ++i)
    if (item->child(i)->text(0) == text) return item->child(i);
  return nullptr;
}

// The files the window hands to the desktop while it lives, recorded instead of opened.
class TRecordedDesktop {
 public:
  TRecordedDesktop() {
    FPrevious = TDesktop::SetHandler([this](const QString& fileName) {
      Opened << fileName;
      return true;
    });
  }
  ~TRecordedDesktop() { TDesktop::SetHandler(FPrevious); }
  TRecordedDesktop(const TRecordedDesktop&) = delete;
  TRecordedDesktop& operator=(const TRecordedDesktop&) = delete;

  QStringList Opened;

 private:
  TDesktop::THandler FPrevious;
};

// The controls under root that a person reaches with Tab but a screen reader could not name:
// their accessible name (their own, their text, or their buddy label's) is empty. Each is given
// as its object name, or its class and the text around it.
inline QStringList UnnamedControls(QWidget* root) {
  QStringList unnamed;
  for (QWidget* control : root->findChildren<QWidget*>()) {
    if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(root) || !control->isEnabled()) continue;
    if (control->objectName().startsWith(QStringLiteral("qt_"))) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty()) continue;
    QString where = control->objectName();
    if (where.isEmpty()) {
      where = QString::fromLatin1(control->metaObject()->className());
      for (QWidget* parent = control->parentWidget(); parent && parent != root; parent = parent->parentWidget())
        if (!parent->objectName().isEmpty() && !parent->objectName().startsWith(QStringLiteral("qt_"))) {
          where += QStringLiteral(" in ") + parent->objectName();
          break;
        }
    }
    unnamed.append(where);
  }
  return unnamed;
}

// Saves the widget as screenshots/<name>.png in the test's working folder (the build's tests/),
// for a person to look at; and, as a screen reader meets the same window, expects every control
// it offers to Tab to have a name.
inline void SaveScreenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(QStringLiteral("screenshots"));
  widget->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
  EXPECT_EQ(UnnamedControls(widget).join(QStringLiteral(", ")), QString()) << name.toStdString();
}

#pragma once
// The "Options" dialog ("Settings" in the main window): the program's config.ini settings, one
// page per group, built from their declarations (platform/UAppSettings.h), so a setting declared
// there appears here with its label, its meaning and an editor that fits what it accepts: a spin
// box over its range, an editable list of the ODBC drivers unixODBC knows or of code pages, a
// text box otherwise.
//
// "Default Field Type" is the editable list of the SQL Server table creator's type modes; the item
// equal to the default field type is selected, else the creator's own default (nvarchar(255)).
// While no default field type is set, leaving the list at that default keeps the setting empty:
// the setting applies to every database kind, and merely confirming the dialog must not put a
// SQL Server type into the tables made in PostgreSQL or SQLite.
//
// OK saves what changed: every changed value is checked (a refused one: its message, and the
// dialog stays open at its editor), a change with a question is confirmed, then all changes go to
// config.ini in one write and apply at once (settings read at start: from the next start). A
// config.ini that cannot be written: one message, the dialog stays open, nothing is changed.
// Cancel (Esc) changes nothing.

#include <QDialog>
#include <QString>
#include <map>
#include <vector>

#include "platform/UAppSettings.h"

class QTabWidget;
class QWidget;

class TOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  // Reads config.ini; throws what TAppSettings::ReadConfigValues throws.
  explicit TOptionsDlg(QWidget* parent = nullptr);

  // Shows the dialog; true when OK saved (or found nothing to save). A config.ini that cannot be
  // read: its message, no dialog, false.
  static bool Edit(QWidget* parent);

  // The editor of a setting (object name "opt" + its key, "optLoginTimeout") and the text it
  // holds.
  QWidget* Editor(TConfigKey key) const;
  QString Value(TConfigKey key) const;
  // The settings whose text differs from what the dialog showed at first, in declaration order.
  std::vector<std::pair<TConfigKey, QString>> Changes() const;

 public Q_SLOTS:
  void accept() override;

 private:
  // Adds the page's tab with an editor, a label and a description for each setting.
  void AddPage(TSettingPage page, const std::vector<const TSettingDeclaration*>& settings);
  // The setting's editor, holding its value, registered as the setting's.
  QWidget* AddEditor(const TSettingDeclaration& setting, const QString& description, QWidget* parent);
  QWidget* NewEditor(const TSettingDeclaration& setting, const QString& value);
  QWidget* NewFieldTypeList(const QString& value);
  // Shows the page of the editor and puts the focus in it.
  void FocusEditor(TConfigKey key);

  QTabWidget* FPages;
  std::map<TConfigKey, QWidget*> FEditors;
  QStringList FShown;  // the text of each editor at first, by TConfigKey
};

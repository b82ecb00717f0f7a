/*
 * Builds the options dialog from the ConfigIniSettings declarations. Settings are grouped by page
 * into tabs, and each gets an editor chosen by its kind: spin box, editable list of drivers, code
 * pages or column types, or a line box. Editors are kept in FEditors by key. FShown starts as the
 * values read from the configuration and is then rewritten with each editor's shown text, so
 * Changes reports only what the user altered. accept checks every change, asks any declared
 * questions, then saves all changes at once. Edit builds and runs the dialog and reports whether
 * it was accepted.
 */
#include "ui/UOptionsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "access/SQLiteUniProvider.h"
#include "access/UDriverManager.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UException.h"
#include "platform/UTextCodec.h"
#include "ui/UMessageBoxes.h"

namespace {

// Legacy code pages that JSON files without a byte order mark come in; only those this system's
// converter knows are offered, and any other name it knows may be typed.
constexpr const char* CommonCodePages[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-5",
    "ISO-8859-7",   "ISO-8859-9",   "ISO-8859-15",  "KOI8-R",       "KOI8-U",       "Shift_JIS",
    "EUC-JP",       "GBK",          "GB18030",      "Big5",         "EUC-KR",
};

// An editor's object name is "opt" followed by the setting's key, so it can be found by name.
QString EditorName(const TSettingDeclaration& setting) { return QStringLiteral("opt") + setting.Key.toString(); }

constexpr QStringView AppliesAtStartNote = u"A change applies from the next start of Quillmarrow.";

// The declaration's meaning as a sentence.
QString Description(const TSettingDeclaration& setting) {
  // The first letter is raised and a final full stop added, so "rows read per block" becomes "Rows
  // read per block.".
  QString text = setting.Meaning.toString();
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  if (!text.endsWith(u'.')) text += u'.';
  if (setting.Choices == TSettingChoices::ColumnTypes)
    text += QStringLiteral(" It applies to every database kind; without one, each kind proposes its own type.");
  return text;
}

// The SQL Server table creator's type modes, and its own default type (the first of them).
QStringList FieldTypeChoices() {
  // An empty list comes back when no creator is made or the registry throws.
  try {
    if (const auto creator = TDBObjectFactory::CreateTableCreator(QStringLiteral("MsSql")))
      return creator->TypeModeChoices();
  } catch (const Exception&) {
    // Without the class registry the list still takes typed text.
  }
  return {};
}

QComboBox* NewEditableList(QWidget* parent, const QStringList& items, const QString& value) {
  auto* list = new QComboBox(parent);
  list->setEditable(true);
  // NoInsert keeps typed text from ever becoming a new item.
  list->setInsertPolicy(QComboBox::NoInsert);
  list->addItems(items);
  // An item is chosen whatever the letter case (SQL types and driver names ignore it); any other
  // text stands as typed, with no item chosen.
  const int index = value.isEmpty() ? -1 : list->findText(value, Qt::MatchFixedString);
  // An index of -1 clears the edit text, so the value is then set again as typed. "nvarchar"
  // against an item "NVARCHAR" selects the item instead.
  list->setCurrentIndex(index);
  if (index < 0) list->setEditText(value);
  return list;
}

// Gives the trimmed text an editor shows, a spin box's number as decimal text, and an empty string
// for a null editor or any other kind.
QString TextOf(const QWidget* editor) {
  if (const auto* spin = qobject_cast<const QSpinBox*>(editor)) return QString::number(spin->value());
  if (const auto* list = qobject_cast<const QComboBox*>(editor)) return list->currentText().trimmed();
  if (const auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text().trimmed();
  return QString();
}

}  // namespace

TOptionsDlg::TOptionsDlg(QWidget* parent)
    : QDialog(parent), FPages(new QTabWidget(this)), FShown(TAppSettings::ReadConfigValues()) {
  setObjectName(QStringLiteral("OptionsDlg"));
  setWindowTitle(QStringLiteral("Options"));
  setSizeGripEnabled(true);
  FPages->setObjectName(QStringLiteral("pgcOptions"));
  FPages->setAccessibleName(QStringLiteral("Option pages"));

  // The pages in their own order, each with the settings it shows in declaration order.
  std::map<TSettingPage, std::vector<const TSettingDeclaration*>> pages;
  // std::map orders the pages by their enum value, while each page's list keeps declaration order.
  for (const TSettingDeclaration& setting : ConfigIniSettings) pages[setting.Page].push_back(&setting);
  for (const auto& [page, settings] : pages) AddPage(page, settings);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setText(QStringLiteral("OK"));
  ok->setAccessibleName(QStringLiteral("OK"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setText(QStringLiteral("Cancel"));
  cancel->setAccessibleName(QStringLiteral("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TOptionsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages, 1);
  layout->addWidget(buttons);
  // Width is 640, and height is whatever the layout asks for.
  resize(640, sizeHint().height());
}

void TOptionsDlg::AddPage(TSettingPage page, const std::vector<const TSettingDeclaration*>& settings) {
  const QString caption = SettingPageCaptions[static_cast<int>(page)].toString();
  auto* content = new QWidget(FPages);
  content->setObjectName(QStringLiteral("page") + caption);
  auto* grid = new QGridLayout(content);
  // Column 0 holds captions, and column 1 holds editors and explanations and takes all spare
  // width.
  grid->setColumnStretch(1, 1);
  grid->setVerticalSpacing(2);
  int row = 0;
  // A note that holds for every setting of the page is said once, at its top; otherwise under each.
  const bool allAtStart =
      std::all_of(settings.begin(), settings.end(), [](auto* setting) { return setting->AppliesAtStart; });
  if (allAtStart) {
    auto* note = new QLabel(AppliesAtStartNote.toString(), content);
    note->setWordWrap(true);
    grid->addWidget(note, row++, 0, 1, 2);
    // An 8-pixel empty row separates the note from the first setting.
    grid->setRowMinimumHeight(row++, 8);
  }
  for (const TSettingDeclaration* setting : settings) {
    QString description = Description(*setting);
    if (setting->AppliesAtStart && !allAtStart) description += u' ' + AppliesAtStartNote.toString();
    // The editor is made before the label so the label can name it as its buddy.
    QWidget* editor = AddEditor(*setting, description, content);
    auto* label = new QLabel(setting->Caption.toString() + u':', content);
    label->setBuddy(editor);
    auto* explanation = new QLabel(description, content);
    explanation->setWordWrap(true);
    // Explanations use the placeholder colour, quieter than the captions.
    explanation->setForegroundRole(QPalette::PlaceholderText);
    grid->addWidget(label, row, 0);
    // A number's box keeps its own width, at the left of the column.
    grid->addWidget(editor, row++, 1, qobject_cast<QSpinBox*>(editor) ? Qt::AlignLeft : Qt::Alignment());
    grid->addWidget(explanation, row++, 1);
    grid->setRowMinimumHeight(row++, 10);
  }
  // A stretch row below the last setting keeps the rows at the top of the page.
  grid->setRowStretch(row, 1);
  FPages->addTab(content, caption);
}

QWidget* TOptionsDlg::AddEditor(const TSettingDeclaration& setting, const QString& description, QWidget* parent) {
  // FShown is indexed by the setting's id as an int; the value is the one read from the
  // configuration.
  const QString value = FShown.value(static_cast<int>(setting.Id));
  QWidget* editor =
      setting.Choices == TSettingChoices::ColumnTypes ? NewFieldTypeList(value) : NewEditor(setting, value);
  // Editors are created with the dialog as parent and moved onto the page here.
  editor->setParent(parent);
  editor->setObjectName(EditorName(setting));
  editor->setAccessibleName(setting.Caption.toString());
  editor->setAccessibleDescription(description);
  // An editable list's inner line box gets the caption too, because that box is what takes focus
  // and is read.
  if (auto* list = qobject_cast<QComboBox*>(editor)) list->lineEdit()->setAccessibleName(setting.Caption.toString());
  // The tooltip names the setting's place in the configuration file as "[Section] Key".
  editor->setToolTip(QStringLiteral("[%1] %2").arg(setting.Section, setting.Key));
  FEditors[setting.Id] = editor;
  // What the dialog shows is what counts as unchanged: a value the editor could not show as the
  // file holds it (a number with blanks, an item in other letter case) is no change.
  FShown[static_cast<int>(setting.Id)] = TextOf(editor);
  return editor;
}

QWidget* TOptionsDlg::NewEditor(const TSettingDeclaration& setting, const QString& value) {
  if (setting.Values == TSettingValues::IntegerRange) {
    auto* spin = new QSpinBox(this);
    // setValue clamps to the range, so text that is not a number (toInt gives 0) shows as 0, or as
    // the nearest bound if 0 is outside the range.
    spin->setRange(setting.Minimum, setting.Maximum);
    spin->setValue(value.toInt());
    // The spin box is half again as wide as its natural width, so long numbers have room.
    spin->setMinimumWidth(spin->sizeHint().width() * 3 / 2);
    return spin;
  }
  if (setting.Choices == TSettingChoices::OdbcDrivers) {
    QStringList drivers = TDriverManager::Drivers();
    // SQLite files and PostgreSQL servers are reached with the linked library unless an ODBC
    // driver is named.
    if (setting.Id == TConfigKey::SqliteDriver || setting.Id == TConfigKey::PostgresDriver)
      drivers.prepend(TSQLiteUniProvider::NativeDriver());
    return NewEditableList(this, drivers, value);
  }
  if (setting.Choices == TSettingChoices::CodePages) {
    QStringList pages;
    for (const char* name : CommonCodePages)
      if (TTextCodec::IsKnownCodePage(QString::fromLatin1(name))) pages.append(QString::fromLatin1(name));
    QComboBox* list = NewEditableList(this, pages, value);
    // An empty box shows the locale's code page as its placeholder.
    list->lineEdit()->setPlaceholderText(QStringLiteral("the locale's (%1)").arg(TTextCodec::AnsiCodePage()));
    return list;
  }
  auto* line = new QLineEdit(value, this);
  // "(none)" appears only for settings whose default is empty.
  if (setting.Default.isEmpty()) line->setPlaceholderText(QStringLiteral("(none)"));
  return line;
}

QWidget* TOptionsDlg::NewFieldTypeList(const QString& value) {
  const QStringList choices = FieldTypeChoices();
  // A setting with no value shows the creator's default type, the first choice. FShown then
  // records that type, so it is not reported as a change. With no choices the box stays empty.
  const QString selected = value.trimmed().isEmpty() ? choices.value(0) : value.trimmed();
  return NewEditableList(this, choices, selected);
}

// Answers nullptr for a key without an editor, and Value then gives an empty string.
QWidget* TOptionsDlg::Editor(TConfigKey key) const {
  const auto found = FEditors.find(key);
  return found == FEditors.end() ? nullptr : found->second;
}

QString TOptionsDlg::Value(TConfigKey key) const { return TextOf(Editor(key)); }

// Walks every declaration in order and keeps the settings whose shown text differs from FShown,
// paired with the new text.
std::vector<std::pair<TConfigKey, QString>> TOptionsDlg::Changes() const {
  std::vector<std::pair<TConfigKey, QString>> changes;
  for (const TSettingDeclaration& setting : ConfigIniSettings) {
    const QString text = Value(setting.Id);
    if (text != FShown.value(static_cast<int>(setting.Id))) changes.emplace_back(setting.Id, text);
  }
  return changes;
}

// Switches to the tab holding the editor before focusing it, so the user sees the setting a
// message is about.
void TOptionsDlg::FocusEditor(TConfigKey key) {
  QWidget* editor = Editor(key);
  for (int page = 0; page < FPages->count(); ++page)
    if (FPages->widget(page)->isAncestorOf(editor)) FPages->setCurrentIndex(page);
  editor->setFocus();
}

void TOptionsDlg::accept() {
  const auto changes = Changes();
  // Every change is checked before any question or save. The first problem focuses its editor and
  // keeps the dialog open with nothing saved.
  for (const auto& [key, text] : changes)
    if (const QString problem = TAppSettings::CheckValue(key, text); !problem.isEmpty()) {
      FocusEditor(key);
      TMessageBoxes::ShowError(this, problem);
      return;
    }
  // Only changed settings that declare a question ask it, and a No to any of them leaves the
  // dialog open with nothing saved.
  for (const auto& [key, text] : changes)
    if (const QStringView question = DeclaredSetting(key).ChangeQuestion; !question.isEmpty()) {
      FocusEditor(key);
      if (!TMessageBoxes::AskYesNo(this, question.toString(), false)) return;
    }
  if (!changes.empty()) {
    try {
      // All changes go to SaveConfigValues in a single call. If it throws an Exception, the dialog
      // stays open and shows the message.
      TAppSettings::SaveConfigValues(changes);
    } catch (const Exception& error) {
      TMessageBoxes::ShowError(this, error.Message() + QStringLiteral("\n\nNo setting was changed."));
      return;
    }
  }
  // With no changes, the dialog simply closes as accepted.
  QDialog::accept();
}

bool TOptionsDlg::Edit(QWidget* parent) {
  // Construction may throw an Exception; it is shown over the parent, and Edit answers false.
  std::unique_ptr<TOptionsDlg> dialog;
  try {
    dialog = std::make_unique<TOptionsDlg>(parent);
  } catch (const Exception& error) {
    TMessageBoxes::ShowError(parent, error.Message());
    return false;
  }
  // True only when OK passed every check, question and save.
  return dialog->exec() == QDialog::Accepted;
}

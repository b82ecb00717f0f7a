/*
 * Builds the Target wizard page out of two group boxes. The top one is a grid with schema, table,
 * load type and update key lists, plus New Table and Refresh tool buttons. The bottom one holds
 * the column-map table and Select All / Select None buttons. The constructor wires no signals.
 * Each control gets an object name, from TTableDestTexts or a literal, and other code looks it up
 * by that name, so a renamed object is no longer found. A fixed tab order follows the visual
 * order.
 */
#include "ui/USetTableDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "destination/UTableDestController.h"

// The captions are in TMapColumn order, so an enum value is the column index (mcInclude 0 through
// mcStatus 7). Their count also sets the table's column count.
const QStringList TSetTableDlg::MapCaptions = {
    QStringLiteral("Include"), QStringLiteral("File Column"), QStringLiteral("Table Field"),
    QStringLiteral("Date/Number Format"), QStringLiteral("NULLIF"), QStringLiteral("Sample Value"),
    QStringLiteral("Written As"), QStringLiteral("Status")};

namespace {

// Each list grows horizontally but keeps a fixed height. It is at least 16 characters wide
// whatever items it holds.
QComboBox* MakeList(const QString& name, const QString& accessibleName, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setAccessibleName(accessibleName);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(16);
  list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return list;
}

// The buddy lets the caption's "&" shortcut focus the control. For example, Alt+S on "&Schema:"
// moves focus to the schema list.
QLabel* MakeLabel(const QString& name, const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

// The icon comes from the parent's style and the text sits beside it. The hint doubles as tooltip
// and accessible name.
QToolButton* MakeToolButton(const QString& name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon,
                            QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return button;
}

}  // namespace

TSetTableDlg::TSetTableDlg(TObject* owner) : TWizardDlg(owner) {
  setObjectName(QStringLiteral("SetTableDlg"));

  auto* target = new QGroupBox(QStringLiteral("Destination table"), this);
  target->setObjectName(QStringLiteral("grpTarget"));
  auto* schema = MakeList(TTableDestTexts::SchemaList, QStringLiteral("Schema"), target);
  auto* table = MakeList(TTableDestTexts::TableList, QStringLiteral("Table"), target);
  auto* loadType = MakeList(TTableDestTexts::LoadTypeList, QStringLiteral("Load Type"), target);
  auto* updateKey = MakeList(TTableDestTexts::UpdateKeyList, TTableDestTexts::UpdateKeyCaption, target);
  auto* newTable = MakeToolButton(TTableDestTexts::NewTable, QStringLiteral("&New Table..."),
                                  TTableDestTexts::NewTableHint, QStyle::SP_FileDialogNewFolder, target);
  auto* refresh = MakeToolButton(TTableDestTexts::RefreshTables, QStringLiteral("&Refresh"),
                                 TTableDestTexts::RefreshTablesHint, QStyle::SP_BrowserReload, target);

  // The grid rows, top to bottom, are schema, table with its two buttons in column 2, load type,
  // and update key.
  auto* grid = new QGridLayout(target);
  grid->addWidget(MakeLabel(TTableDestTexts::SchemaLabel, QStringLiteral("&Schema:"), schema, target), 0, 0);
  grid->addWidget(schema, 0, 1);
  grid->addWidget(MakeLabel(QStringLiteral("lblDestTable"), QStringLiteral("&Table:"), table, target), 1, 0);
  grid->addWidget(table, 1, 1);
  auto* tableButtons = new QHBoxLayout();
  tableButtons->addWidget(newTable);
  tableButtons->addWidget(refresh);
  grid->addLayout(tableButtons, 1, 2);
  grid->addWidget(MakeLabel(QStringLiteral("lblLoadType"), QStringLiteral("&Load Type:"), loadType, target), 2, 0);
  grid->addWidget(loadType, 2, 1);
  auto* keyLabel = MakeLabel(TTableDestTexts::UpdateKeyLabel, QStringLiteral("Update &Key:"), updateKey, target);
  grid->addWidget(keyLabel, 3, 0);
  grid->addWidget(updateKey, 3, 1);
  // The update key label and list start hidden; this constructor never shows them.
  keyLabel->hide();
  updateKey->hide();
  // The lists' column takes the spare width of the group.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* map = new QGroupBox(QStringLiteral("Column map"), this);
  map->setObjectName(QStringLiteral("grpFieldMap"));
  // Starts with no rows and one column per caption (8).
  auto* fields = new QTableWidget(0, int(MapCaptions.size()), map);
  fields->setObjectName(QStringLiteral("grdFieldMap"));
  fields->setAccessibleName(QStringLiteral("Column map"));
  fields->setAccessibleDescription(
      QStringLiteral("One row per source column: whether it is read, the table field it is written into, its format "
                     "and NULLIF value, the first record's value and the value as it will be written."));
  fields->setHorizontalHeaderLabels(MapCaptions);
  fields->setSelectionBehavior(QAbstractItemView::SelectRows);
  fields->setSelectionMode(QAbstractItemView::SingleSelection);
  fields->setAlternatingRowColors(true);
  fields->setWordWrap(false);
  fields->setTextElideMode(Qt::ElideRight);
  // Row height follows the font: its height plus 14 pixels.
  fields->verticalHeader()->setDefaultSectionSize(fields->fontMetrics().height() + 14);
  QHeaderView* header = fields->horizontalHeader();
  // Every column can be resized by the user, except Include, which fits its contents, and the last
  // column (Status), which stretches to fill the rest.
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionResizeMode(mcInclude, QHeaderView::ResizeToContents);
  header->setStretchLastSection(true);
  const int character = fields->fontMetrics().averageCharWidth();
  // Widths in characters, so that they follow the font and the screen's scale ("Written As" holds
  // a whole date-time, whose digits are wider than the average character).
  // Never narrower than the caption, which would be clipped.
  const std::pair<TMapColumn, int> widths[] = {{mcFileColumn, 16}, {mcTableField, 18}, {mcFormat, 20},
                                               {mcNullIf, 8},       {mcSample, 18},     {mcWritten, 24}};
  for (const auto& [column, width] : widths) {
    // The width is the larger of the character count and the caption with three characters of
    // margin. For example, with an average character of 7 px, NULLIF's 8 characters give 56 px. If
    // "NULLIF" measures 45 px, the caption needs 45 + 21 = 66 px, and 66 is used.
    const int caption = header->fontMetrics().horizontalAdvance(MapCaptions.at(column)) + 3 * character;
    header->resizeSection(column, std::max(character * width, caption));
  }
  auto* selectAll = new QPushButton(QStringLiteral("Select &All"), map);
  selectAll->setObjectName(QStringLiteral("btnSelectAll"));
  selectAll->setAccessibleName(QStringLiteral("Select All"));
  // With autoDefault off, neither button becomes the button that Enter presses when it has focus.
  selectAll->setAutoDefault(false);
  auto* selectNone = new QPushButton(QStringLiteral("Select N&one"), map);
  selectNone->setObjectName(QStringLiteral("btnSelectNone"));
  selectNone->setAccessibleName(QStringLiteral("Select None"));
  selectNone->setAutoDefault(false);
  auto* mapButtons = new QHBoxLayout();
  mapButtons->addWidget(selectAll);
  mapButtons->addWidget(selectNone);
  mapButtons->addStretch();
  auto* mapLayout = new QVBoxLayout(map);
  // The table takes the group's spare height. The map group's stretch of 1 below means resizing
  // the page grows the column map, not the destination group.
  mapLayout->addWidget(fields, 1);
  mapLayout->addLayout(mapButtons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(target);
  layout->addWidget(map, 1);

  // The chain passes the hidden update key list too; Qt skips hidden widgets when moving focus.
  setTabOrder(schema, table);
  setTabOrder(table, newTable);
  setTabOrder(newTable, refresh);
  setTabOrder(refresh, loadType);
  setTabOrder(loadType, updateKey);
  setTabOrder(updateKey, fields);
  setTabOrder(fields, selectAll);
  setTabOrder(selectAll, selectNone);
}

// Defined in the source file rather than inline in the header.
TSetTableDlg::~TSetTableDlg() = default;

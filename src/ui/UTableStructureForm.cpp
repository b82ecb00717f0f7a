/*
 * Shows one TTableStructure, copied into FStructure, in a read-only window: a summary label above
 * a vertical splitter that holds a Columns grid and an Indexes grid. The constructor builds the
 * widgets and weights the splitter by the two row counts. It then fills both grids from FStructure
 * and sizes the window in font units. Each fill method makes one item per cell through PutCell,
 * then caps the column widths through SizeColumns.
 */
#include "ui/UTableStructureForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds an empty, non-editable grid with one column per caption. The fill methods add rows later.
// Selection is one whole row at a time, and the last column stretches to the grid's width.
QTableWidget* MakeGrid(const QString& name, const QString& accessibleName, const QStringList& captions,
                       QWidget* parent) {
  auto* grid = new QTableWidget(0, int(captions.size()), parent);
  grid->setObjectName(name);
  grid->setAccessibleName(accessibleName);
  grid->setHorizontalHeaderLabels(captions);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setAlternatingRowColors(true);
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideMiddle);
  grid->verticalHeader()->setVisible(false);
  // Rows are the font's height plus 8 pixels, so a 16-pixel font gives 24-pixel rows.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return grid;
}

// A cell whose whole text shows as its tool tip, for names too long for the column.
void PutCell(QTableWidget* grid, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setToolTip(text);
  grid->setItem(row, column, item);
}

// Picks the word by count: 1 gives "1 column", while 0 and 3 give "0 columns" and "3 columns".
QString Counted(qsizetype count, const QString& one, const QString& many) {
  return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// False leaves the cell empty rather than showing "No", so only the set flags stand out.
QString YesOrEmpty(bool value) { return value ? QStringLiteral("Yes") : QString(); }

// Keeps a long first column from pushing the others out of sight.
void SizeColumns(QTableWidget* grid, int widestColumn) {
  grid->resizeColumnsToContents();
  // The cap is in average characters: with a 7-pixel average and widestColumn 40, no column starts
  // wider than 280 pixels. The stretched last column may still fill the space that is left.
  const int most = grid->fontMetrics().averageCharWidth() * widestColumn;
  for (int column = 0; column < grid->columnCount(); ++column)
    if (grid->columnWidth(column) > most) grid->setColumnWidth(column, most);
}

}  // namespace

QString TTableStructureForm::Caption(const TTableStructure& structure) {
  return QStringLiteral("Structure of ") + structure.QualifiedName;
}

TTableStructureForm::TTableStructureForm(const TTableStructure& structure, QWidget* parent)
    : QWidget(parent), FStructure(structure) {
  setObjectName(QStringLiteral("TableStructureForm"));
  setWindowTitle(Caption(structure));
  setAccessibleName(windowTitle());

  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("lblStructureTitle"));
  const QString what = structure.IsView ? QStringLiteral("View ") : QStringLiteral("Table ");
  // Gives text such as "Table s.orders: 1 column, 3 indexes". The same text is the tool tip,
  // because the label may be cut.
  const QString summary = what + structure.QualifiedName + QStringLiteral(": ") +
                          Counted(structure.Columns.size(), QStringLiteral("column"), QStringLiteral("columns")) +
                          QStringLiteral(", ") +
                          Counted(structure.Indexes.size(), QStringLiteral("index"), QStringLiteral("indexes"));
  title->setText(summary);
  title->setToolTip(summary);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // An ignored width lets the window cut a long summary instead of growing to fit it.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* columnsLabel = new QLabel(QStringLiteral("&Columns"), this);
  FColumns = MakeGrid(QStringLiteral("grdStructureColumns"), QStringLiteral("Columns"),
                      {QStringLiteral("Column"), QStringLiteral("Type"), QStringLiteral("Nullable"),
                       QStringLiteral("Primary Key"), QStringLiteral("Auto Increment"), QStringLiteral("Default")},
                      this);
  columnsLabel->setBuddy(FColumns);
  auto* indexesLabel = new QLabel(QStringLiteral("&Indexes"), this);
  FIndexes = MakeGrid(QStringLiteral("grdStructureIndexes"), QStringLiteral("Indexes"),
                      {QStringLiteral("Index"), QStringLiteral("Columns"), QStringLiteral("Kind")}, this);
  indexesLabel->setBuddy(FIndexes);

  // Each list gets room by its number of rows; the user moves the splitter for more.
  const auto section = [this](QLabel* label, QTableWidget* grid) {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(grid);
    return box;
  };
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splStructure"));
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(section(columnsLabel, FColumns));
  splitter->addWidget(section(indexesLabel, FIndexes));
  // A grid's header and a blank row besides its rows.
  const int columnsWeight = int(structure.Columns.size()) + 2;
  const int indexesWeight = int(structure.Indexes.size()) + 2;
  // The stretch factors share later resizes by weight, and setSizes sets the first split in the
  // same ratio. For example, 8 columns and 1 index give weights 10 and 3, so about ten thirteenths
  // of the height go to the columns.
  splitter->setStretchFactor(0, columnsWeight);
  splitter->setStretchFactor(1, indexesWeight);
  splitter->setSizes({columnsWeight * 100, indexesWeight * 100});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  // Stretch 1 gives the splitter all spare height, and the title keeps its preferred height.
  layout->addWidget(splitter, 1);
  FillColumns();
  FillIndexes();
  // The window opens about 90 average characters wide and 24 text lines high, so it scales with
  // the font.
  resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 24);
}

void TTableStructureForm::FillColumns() {
  // The row count is set before the loop so that every row it fills already exists.
  FColumns->setRowCount(int(FStructure.Columns.size()));
  for (int row = 0; row < FStructure.Columns.size(); ++row) {
    const TTableStructure::TColumn& column = FStructure.Columns.at(row);
    PutCell(FColumns, row, 0, column.Name);
    PutCell(FColumns, row, 1, column.TypeText);
    // Nullable always shows Yes or No, unlike the two flag columns after it.
    PutCell(FColumns, row, 2, column.Nullable ? QStringLiteral("Yes") : QStringLiteral("No"));
    PutCell(FColumns, row, 3, YesOrEmpty(column.PrimaryKey));
    PutCell(FColumns, row, 4, YesOrEmpty(column.AutoInc));
    PutCell(FColumns, row, 5, column.DefaultValue);
  }
  SizeColumns(FColumns, 40);
}

void TTableStructureForm::FillIndexes() {
  FIndexes->setRowCount(int(FStructure.Indexes.size()));
  for (int row = 0; row < FStructure.Indexes.size(); ++row) {
    const TTableStructure::TIndex& index = FStructure.Indexes.at(row);
    PutCell(FIndexes, row, 0, index.Name);
    PutCell(FIndexes, row, 1, index.Columns.join(QStringLiteral(", ")));
    // A primary key index shows "Primary key" whatever its Unique flag; for any other index,
    // Unique picks the text.
    PutCell(FIndexes, row, 2,
            index.PrimaryKey ? QStringLiteral("Primary key")
                             : (index.Unique ? QStringLiteral("Unique") : QStringLiteral("Non-unique")));
  }
  SizeColumns(FIndexes, 40);
}

#include "ui/UTableStructureForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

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

QString YesOrEmpty(bool value) { return value ? QStringLiteral("Yes") : QString(); }

// Keeps a long first column from pushing the others out of sight.
void SizeColumns(QTableWidget* grid, int widestColumn) {
  grid->resizeColumnsToContents();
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
  const QString summary = what + structure.QualifiedName +
                          QStringLiteral(": %1 column(s), %2 index(es)").arg(structure.Columns.size()).arg(structure.Indexes.size());
  title->setText(summary);
  title->setToolTip(summary);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* columnsLabel = new QLabel(QStringLiteral("&Columns"), this);
  FColumns = MakeGrid(QStringLiteral("grdStructureColumns"), QStringLiteral("Columns"),
                      {QStringLiteral("Column"), QStringLiteral("Type"), QStringLiteral("Nullable"),
                       QStringLiteral("Primary Key"), QStringLiteral("Auto Increment"), QStringLiteral("Default")},
                      this);
  columnsLabel->setBuddy(FColumns);
  auto* indexesLabel = new QLabel(QStringLiteral("&Indexes"), this);
  FIndexes = MakeGrid(QStringLiteral("grdStructureIndexes"), QStringLiteral("Indexes"),
                      {QStringLiteral("Index"), QStringLiteral("Columns"), QStringLiteral("Unique")}, this);
  indexesLabel->setBuddy(FIndexes);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(columnsLabel);
  layout->addWidget(FColumns, 3);
  layout->addWidget(indexesLabel);
  layout->addWidget(FIndexes, 1);
  FillColumns();
  FillIndexes();
  resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 24);
}

void TTableStructureForm::FillColumns() {
  FColumns->setRowCount(int(FStructure.Columns.size()));
  for (int row = 0; row < FStructure.Columns.size(); ++row) {
    const TTableStructure::TColumn& column = FStructure.Columns.at(row);
    PutCell(FColumns, row, 0, column.Name);
    PutCell(FColumns, row, 1, column.TypeText);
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
    PutCell(FIndexes, row, 2, index.PrimaryKey ? QStringLiteral("Primary key") : YesOrEmpty(index.Unique));
  }
  SizeColumns(FIndexes, 40);
}

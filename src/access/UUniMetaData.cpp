/*
 * Serves catalogue listings of tables, columns, indexes and index columns as a forward-only
 * dataset. Open picks the fixed column names for the kind, asks the connection's session for all
 * rows at once and shows the first row. Next walks through the rows, and ShowRow copies the
 * current row's values into the fields. The object stays registered with its connection for its
 * whole lifetime, and Close drops the fetched rows.
 */
#include "access/UUniMetaData.h"

#include "access/UBackend.h"

TUniMetaData::TUniMetaData(TConnection* connection) : FConnection(connection) {
  // A null connection is accepted here, and Open then throws instead.
  if (FConnection) FConnection->AddStatementUser(this);
}

TUniMetaData::~TUniMetaData() {
  if (FConnection) FConnection->RemoveStatementUser(this);
}

void TUniMetaData::SetFieldNames(const QStringList& names) {
  FFields.clear();
  for (const QString& name : names) {
    TField field;
    field.Name = name;
    FFields.push_back(field);
  }
}

void TUniMetaData::ShowRow() {
  // Past the last row, or when there are no rows, every field becomes a null value. Row values are
  // matched to fields by position, so each row lists its values in field order.
  FEof = FRow >= FRows.size();
  for (size_t i = 0; i < FFields.size(); ++i) FFields[i].Value = FEof ? QVariant() : FRows[FRow].Values.at(i);
}

void TUniMetaData::Open() {
  // Closing first drops any rows from an earlier Open, so a reopened object never mixes two
  // listings.
  Close();
  // The kind is matched ignoring letter case, so "Tables" and "TABLES" both work.
  const QString kind = FKind.toLower();
  const bool tables = kind == QStringLiteral("tables"), columns = kind == QStringLiteral("columns");
  const bool indexes = kind == QStringLiteral("indexes"), indexColumns = kind == QStringLiteral("indexcolumns");
  if (!tables && !columns && !indexes && !indexColumns) throw Exception(QStringLiteral("Unknown metadata kind: ") + FKind);
  // Both index kinds refuse to list without a table name, and these checks run before a connection
  // is needed.
  if ((indexes || indexColumns) && Restriction(QStringLiteral("TABLE_NAME")).isEmpty())
    throw Exception(QStringLiteral("Metadata kind %1 needs the restriction TABLE_NAME").arg(FKind));
  if (!FConnection) throw Exception(QStringLiteral("The metadata object has no connection"));
  TDbSession& session = FConnection->RequireSession();
  TMetaRows rows;
  if (tables) {
    SetFieldNames({QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                   QStringLiteral("TABLE_TYPE")});
    rows = session.Tables(FRestrictions);
  } else if (columns) {
    SetFieldNames({QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                   QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_POSITION"), QStringLiteral("DATA_TYPE"),
                   QStringLiteral("DATA_LENGTH"), QStringLiteral("DATA_PRECISION"), QStringLiteral("DATA_SCALE"),
                   QStringLiteral("NULLABLE"), QStringLiteral("DEFAULT_VALUE")});
    rows = session.Columns(FRestrictions);
  } else {
    QStringList names{QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                      QStringLiteral("INDEX_CATALOG"), QStringLiteral("INDEX_SCHEMA"), QStringLiteral("INDEX_NAME")};
    // Both index kinds share these six leading columns: index columns add three more for nine in
    // all, and plain indexes add UNIQUE for seven.
    names += indexColumns ? QStringList{QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_POSITION"),
                                        QStringLiteral("SORT_ORDER")}
                          : QStringList{QStringLiteral("UNIQUE")};
    SetFieldNames(names);
    rows = session.Indexes(FRestrictions, indexColumns);
  }
  for (std::vector<QVariant>& values : rows) AddRow(std::move(values));
  FActive = true;
  // Going back to the first row through ShowRow makes an empty listing open with Eof already true.
  FRow = 0;
  ShowRow();
}

void TUniMetaData::Next() {
  // Calls made before Open or after the last row are ignored rather than thrown.
  if (!FActive || FEof) return;
  ++FRow;
  ShowRow();
}

void TUniMetaData::Close() {
  // The field list keeps its names after closing, and only the rows and the position are reset.
  FActive = false;
  FEof = true;
  FRows.clear();
  FRow = 0;
}

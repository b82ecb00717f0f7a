/*
 * A table model for a query result that arrives in batches. SetColumns resets the model and opens
 * fetching. The view's fetchMore calls FFetcher with FetchRows, and AddRows appends each batch and
 * records whether the end was reached. FFetching blocks a second request while one is pending.
 * Clear marks the end so nothing is fetched. data turns each value into cell text, tooltip,
 * alignment, and the grey italic of NULL.
 */
#include "ui/USqlResultModel.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace {

// A cell shows at most this many characters; the tooltip a few more. Longer texts are cut with
// an ellipsis, so a document of megabytes in one column does not slow the grid.
constexpr int ShownCharacters = 500;
constexpr int TipCharacters = 4000;
// Binary values show at most 64 bytes, which is 128 hex digits.
constexpr int ShownBytes = 64;

// For example, a 600-character text with limit 500 becomes its first 500 characters plus an
// ellipsis, 501 in all.
QString Cut(const QString& text, int limit) { return text.size() <= limit ? text : text.left(limit) + QChar(0x2026); }

bool IsNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

}  // namespace

TSqlResultModel::TSqlResultModel(TFetcher fetcher, QObject* parent)
    : QAbstractTableModel(parent), FFetcher(std::move(fetcher)) {}

void TSqlResultModel::SetColumns(const std::vector<TField>& columns) {
  beginResetModel();
  FColumns = columns;
  FRows.clear();
  // Clearing both flags lets the view start fetching the new result at once.
  FAtEnd = false;
  FFetching = false;
  endResetModel();
}

void TSqlResultModel::Clear() {
  beginResetModel();
  FColumns.clear();
  FRows.clear();
  FAtEnd = true;
  FFetching = false;
  endResetModel();
}

void TSqlResultModel::AddRows(const TResultRows& rows, bool atEnd) {
  // The flags are set before the early return, so an empty final batch still ends the pending
  // fetch and records the end.
  FFetching = false;
  FAtEnd = atEnd;
  // Rows that arrive with no columns set are dropped.
  if (rows.isEmpty() || FColumns.empty()) return;
  const int first = static_cast<int>(FRows.size());
  // For example, with 100 rows held and 50 arriving, rows 100 to 149 are announced and appended.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
  FRows.append(rows);
  endInsertRows();
}

int TSqlResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TSqlResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QString TSqlResultModel::DisplayText(const QVariant& value) {
  // NULL shows as the text "NULL". The foreground and font roles make it grey italic, so it
  // differs from a stored text "NULL".
  if (value.isNull()) return QStringLiteral("NULL");
  if (value.typeId() == QMetaType::QByteArray) {
    const QByteArray bytes = value.toByteArray();
    // For example, 3 bytes show as "0x" and 6 upper-case hex digits; 70 bytes show 128 digits
    // followed by an ellipsis.
    return QStringLiteral("0x") + QString::fromLatin1(bytes.left(ShownBytes).toHex()).toUpper() +
           (bytes.size() > ShownBytes ? QString(QChar(0x2026)) : QString());
  }
  TField field;
  field.Value = value;
  QString text = Cut(field.AsString(), ShownCharacters);
  // One line per row: line ends show as a return sign.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"))
      .replace(u'\n', QChar(0x21B5))
      .replace(u'\r', QChar(0x21B5));
  return text;
}

QVariant TSqlResultModel::data(const QModelIndex& index, int role) const {
  // Invalid or out-of-range indexes give an empty QVariant for every role.
  if (!index.isValid() || index.row() >= FetchedRows() || index.column() >= columnCount()) return QVariant();
  const QVariant& value = FRows.at(index.row()).at(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(value);
    case Qt::ToolTipRole: {
      if (value.isNull() || value.typeId() == QMetaType::QByteArray) return QVariant();
      TField field;
      field.Value = value;
      const QString text = field.AsString();
      // A tooltip appears only for text over 40 characters or with a line break, cut at 4000. A
      // 30-character single line gets none.
      return text.size() > 40 || text.contains(u'\n') ? Cut(text, TipCharacters) : QVariant();
    }
    case Qt::TextAlignmentRole: {
      // Decimals come as texts; their column's type tells they are numbers.
      const bool number =
          IsNumber(value) || (!value.isNull() && IsNumericFieldType(FColumns.at(index.column()).DataType));
      return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
      return value.isNull() ? QVariant(QApplication::palette().color(QPalette::PlaceholderText)) : QVariant();
    case Qt::FontRole: {
      if (!value.isNull()) return QVariant();
      QFont font;
      font.setItalic(true);
      return font;
    }
    default:
      return QVariant();
  }
}

QVariant TSqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Rows are numbered from 1 in the vertical header.
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (section < 0 || section >= columnCount()) return QVariant();
  const TField& column = FColumns.at(section);
  if (role == Qt::DisplayRole) return column.Name;
  // The tooltip reads as the column name followed by its type name in parentheses.
  if (role == Qt::ToolTipRole) return QStringLiteral("%1 (%2)").arg(column.Name, FieldTypeName(column.DataType));
  return QVariant();
}

bool TSqlResultModel::canFetchMore(const QModelIndex& parent) const {
  // All five conditions must hold; a pending fetch, an empty column list or the end of data each
  // stop the view from asking.
  return !parent.isValid() && !FColumns.empty() && !FAtEnd && !FFetching && FFetchAllowed;
}

void TSqlResultModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Set before the fetcher is called, so a canFetchMore during the call returns false; AddRows
  // clears it.
  FFetching = true;
  FFetcher(FetchRows);
}

/*
 * Builds the CREATE TABLE and CREATE INDEX statements for a table description and holds the naming
 * rules of the create-table dialog. BuildSql runs four steps in a fixed order: the not-null rule
 * rewrites the description's NotNulls, the final column names are cut to length and made unique,
 * the create statement is written column by column through FFieldInfo and the kind's virtual
 * clauses, and one index statement is written for each index that touches no key column. Execute
 * sends these statements to the borrowed executor. The Normalize and Validate methods clean and
 * check names using the character lists that Initialize fills.
 */
#include "catalogue/UTableCreator.h"

#include <QRandomGenerator>
#include <algorithm>

#include "access/UUniDataSet.h"
#include "access/UUniSqlExecutor.h"
#include "catalogue/UDBDictionary.h"
#include "catalogue/UDBHelper.h"
#include "platform/UAppSettings.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsTrue(const TNameValueList& list, const QString& name) { return TextToBool(list.Value(name)); }

// The columns of an index's column list, each trimmed; empty entries left out.
QStringList IndexColumnNames(const QString& columns) {
  QStringList names;
  // "a, ,b" gives a and b.
  for (const QString& column : columns.split(u',')) {
    const QString name = column.trimmed();
    if (!name.isEmpty()) names.append(name);
  }
  return names;
}

// The name without its last count code units, and without a high surrogate left behind.
QString DropLast(const QString& name, qsizetype count) {
  QString rest = name.left(name.size() - count);
  // If the cut took the low half of a pair, its high half is dropped too: "ab😀" with count 1 gives
  // "ab", one unit shorter than asked.
  if (!rest.isEmpty() && rest.back().isHighSurrogate()) rest.chop(1);
  return rest;
}

}  // namespace

TTableCreator::TTableCreator() = default;

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
  // These virtual calls reach the kind's overrides only because Initialize runs from the concrete
  // constructor. FillFieldTypes must come first, since FDefaultType is read below.
  FillFieldTypes();
  FillNoKeyTypes();
  FQuoteChars = {QStringLiteral("\""), QStringLiteral("["), QStringLiteral("]")};
  FInvalidChars = {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("'"), QStringLiteral("#"),
                   QStringLiteral("$")};
  FReplaceChars = {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("|"),     QStringLiteral("/"),
                   QStringLiteral("."), QStringLiteral(","),  QStringLiteral(";"),     QStringLiteral(":"),
                   QStringLiteral("-"), QStringLiteral("+"),  QStringLiteral("<br/>"), QStringLiteral("<br>")};
  FWideReplaceChars = {QString(QChar(0xFF08)), QString(QChar(0xFF09))};
  FDBHelper = CreateDBHelper();
  // Built from the kind's own default type, before config.ini may replace it.
  FTypeModeChoices = {FDefaultType.toLower(), FDBHelper->GetClobTypesText().toLower()};
  // When the default type and the CLOB text are equal, one choice remains.
  FTypeModeChoices.removeDuplicates();
  const QString defaultFieldType = TAppSettings::Current().DefaultFieldType.trimmed();
  // A blank setting keeps the kind's own default.
  if (!defaultFieldType.isEmpty()) FDefaultType = defaultFieldType;
}

QString TTableCreator::GetQualifiedTableName() const {
  return FDBHelper->GetQualifiedName(FTableInfo->SchemaName, FTableInfo->TableName);
}

QString TTableCreator::CutName(const QString& name, int maxLength) const {
  // With UTF-16 units counted, 300 units and maxLength 255 drop 45 units; a negative maxLength is
  // treated as 0 and gives an empty name.
  if (NameLength(name) <= maxLength) return name;
  return DropLast(name, name.size() - qMax(0, maxLength));
}

QString TTableCreator::GetDefaultClause() const {
  return QStringLiteral(" default '") + FDBHelper->QuoteString(FFieldInfo.DefaultValue) + u'\'';
}

QString TTableCreator::QuoteObjectName(const QString& name) const { return FDBHelper->QuoteName(name); }

QString TTableCreator::IndexColumnList(const QStringList& columns) const { return FDBHelper->JoinQuotedNames(columns); }

void TTableCreator::BuildSql() {
  Q_ASSERT(FTableInfo);
  // Must come before BuildCreateSql, which reads NotNulls through ReadFieldInfo; the final names
  // must exist before both statement builders run over them.
  ApplyNotNullRule();
  MakeFinalFieldNames();
  BuildCreateSql();
  BuildIndexSqls();
}

bool TTableCreator::Execute() {
  Q_ASSERT(FExecutor);
  BuildSql();
  BeforeExecute();
  const bool created = FExecutor->Execute(FCreateSql);
  if (created)
    for (const QString& sql : FIndexSqls) FExecutor->Execute(sql);
  AfterExecute();
  return created;
}

QString TTableCreator::GetSql() const {
  QString sql = FCreateSql + CrLf;
  for (const QString& index : FIndexSqls) sql += index + CrLf;
  return sql;
}

bool TTableCreator::IsKeyColumn(const QString& name) const { return IsTrue(FTableInfo->PrimaryKeys, name); }

void TTableCreator::ApplyNotNullRule() {
  TTableInfo& info = *FTableInfo;
  // NotNulls from the description are discarded; only the two rules below set it.
  info.NotNulls.Clear();
  for (qsizetype i = 0; i < info.PrimaryKeys.Count(); ++i)
    if (TextToBool(info.PrimaryKeys.ValueFromIndex(i)))
      info.NotNulls.SetValue(info.PrimaryKeys.Name(i), QStringLiteral("-1"));
  for (qsizetype i = 0; i < info.IndexColumns.Count(); ++i) {
    const QString index = info.IndexColumns.Name(i);
    const QString columns = info.IndexColumns.ValueFromIndex(i);
    // A column list without a comma is a single column: a unique index on "email" makes email not
    // null, while a unique index on "a,b" changes neither column.
    if (info.IndexTypes.Value(index).compare(QStringLiteral("UNIQUE"), Qt::CaseInsensitive) == 0 &&
        !columns.contains(u','))
      info.NotNulls.SetValue(columns.trimmed(), QStringLiteral("-1"));
  }
}

void TTableCreator::MakeFinalFieldNames() {
  const int maxLength = GetMaxFieldNameLength();
  FFinalFieldNames.clear();
  for (const QString& fieldName : FTableInfo->FieldNames) {
    QString name = CutName(fieldName, maxLength);
    // Names equal except for case count as duplicates. With maxLength 10, a second "Customer_Name"
    // is cut to "Customer" to make room for "_2", giving "Customer_2"; if that name is taken, "_3"
    // is tried next, and so on.
    if (FFinalFieldNames.contains(name, Qt::CaseInsensitive)) {
      // The name is cut first so that name and suffix stay within the kind's limit.
      QString candidate;
      for (int number = 2;; ++number) {
        const QString suffix = u'_' + QString::number(number);
        candidate = CutName(name, maxLength - NameLength(suffix)) + suffix;
        if (!FFinalFieldNames.contains(candidate, Qt::CaseInsensitive)) break;
      }
      name = candidate;
    }
    FFinalFieldNames.append(name);
  }
}

void TTableCreator::ReadFieldInfo(const QString& finalName) {
  const TTableInfo& info = *FTableInfo;
  // Reset so nothing is carried over from the previous column.
  FFieldInfo = TFieldInfo();
  FFieldInfo.Name = finalName;
  FFieldInfo.FieldType = info.FieldTypes.Value(finalName).trimmed();
  // An empty type takes the default type, which is the kind's own or the one set in config.ini.
  if (FFieldInfo.FieldType.isEmpty()) FFieldInfo.FieldType = FDefaultType;
  FFieldInfo.NotNull = IsTrue(info.NotNulls, finalName);
  FFieldInfo.PrimaryKey = IsTrue(info.PrimaryKeys, finalName);
  FFieldInfo.AutoInc = IsTrue(info.AutoIncs, finalName);
  FFieldInfo.DefaultValue = info.DefaultValues.Value(finalName).trimmed();
}

void TTableCreator::BuildCreateSql() {
  // Counted before any column is written, because a kind's GetAutoIncClause may read
  // FKeyColumnCount (SQLite does).
  FKeyColumnCount = 0;
  for (const QString& name : FFinalFieldNames)
    if (IsKeyColumn(name)) ++FKeyColumnCount;
  FCreateSql = QStringLiteral("create table ") + GetQualifiedTableName() + QStringLiteral(" (") + CrLf;
  QString keyList;
  // What the creator itself declared: types and auto-increment clauses, not names or defaults,
  // which may hold any text.
  QString declared;
  for (const QString& name : FFinalFieldNames) {
    ReadFieldInfo(name);
    const QString type = MapFieldType(FFieldInfo.FieldType);
    QString line = FDBHelper->QuoteName(name) + u' ' + type;
    // Only types and auto-increment clauses go into declared, so a name or default holding the
    // text "primary key" cannot suppress the constraint.
    declared += type + u' ';
    if (!FFieldInfo.DefaultValue.isEmpty()) line += GetDefaultClause();
    if (FFieldInfo.NotNull) line += QStringLiteral(" not null ");
    if (FFieldInfo.AutoInc) {
      const QString clause = GetAutoIncClause();
      line += clause;
      declared += clause + u' ';
    }
    // Every column line ends with a comma: either the constraint line follows, or the last comma
    // is removed in the else branch.
    FCreateSql += line + u',' + CrLf;
    if (FFieldInfo.PrimaryKey) keyList += FDBHelper->QuoteName(name) + u',';
  }
  // A declared PRIMARY KEY (SQLite's auto-increment clause, or a type written with it) already
  // makes the key, so no constraint is added.
  if (!keyList.isEmpty() && !declared.toUpper().contains(QStringLiteral("PRIMARY KEY"))) {
    keyList.chop(1);
    FCreateSql += QStringLiteral("CONSTRAINT ") + QuoteObjectName(ConstraintName()) + QStringLiteral(" PRIMARY KEY(") +
                  keyList + u')';
  } else {
    // trimmed drops the trailing CR LF so the final comma becomes the last character; with no
    // columns at all, the statement ends "(" CR LF ")".
    FCreateSql = FCreateSql.trimmed();
    if (FCreateSql.endsWith(u',')) FCreateSql.chop(1);
  }
  FCreateSql += CrLf + u')' + GetTableSuffix();
}

QString TTableCreator::ConstraintName() const {
  QString name = QStringLiteral("pk_") + FTableInfo->TableName;
  // "Order Items-x" becomes "pk_OrderItems_x", which is then cut to the field-name limit.
  name.remove(u' ').replace(u'-', u'_');
  return CutName(name, GetMaxFieldNameLength());
}

QString TTableCreator::IndexName(const QString& indexName) const {
  QString name = indexName;
  const QString& table = FTableInfo->TableName;
  // For SQLite, index "ix_name" on table "people" becomes "ix_name_people", while "ix_people"
  // stays as it is.
  if (!IndexNameWithoutTable() && !name.endsWith(table, Qt::CaseInsensitive)) name += u'_' + table;
  name.remove(u' ');
  return CutName(name, GetMaxFieldNameLength()).replace(u'.', u'_');
}

void TTableCreator::BuildIndexSqls() {
  FIndexSqls.clear();
  if (!SupportsIndexes()) return;
  const TTableInfo& info = *FTableInfo;
  QStringList usedNames;
  for (qsizetype i = 0; i < info.IndexColumns.Count(); ++i) {
    const QString index = info.IndexColumns.Name(i);
    const QStringList columns = IndexColumnNames(info.IndexColumns.ValueFromIndex(i));
    // An index that includes any primary-key column is skipped entirely.
    if (std::any_of(columns.begin(), columns.end(), [this](const QString& column) { return IsKeyColumn(column); }))
      continue;
    QString name = IndexName(index);
    // The last three units are replaced by "_" and a number from 0 to 99, so the name never grows
    // past its limit: if "ix_a_t" is taken, it may become "ix__42". A name of three units or fewer
    // is kept even if it is already used.
    while (name.size() > 3 && usedNames.contains(name, Qt::CaseInsensitive))
      name = DropLast(name, 3) + u'_' + QString::number(QRandomGenerator::global()->bounded(100));
    usedNames.append(name);
    // Any index type other than UNIQUE (case ignored) gives a plain index.
    const bool unique = info.IndexTypes.Value(index).compare(QStringLiteral("UNIQUE"), Qt::CaseInsensitive) == 0;
    FIndexSqls.append(QStringLiteral("create ") + (unique ? QStringLiteral("unique ") : QString()) +
                      QStringLiteral("index ") + QuoteObjectName(name) + QStringLiteral(" on ") +
                      GetQualifiedTableName() + QStringLiteral(" (") + IndexColumnList(columns) + u')');
  }
}

QString TTableCreator::NormalizeName(const QString& name, int maxLength) const {
  QString result = name.trimmed();
  // Trimmed first, then removals, then replacements: "Unit Price ($)" becomes "Unit Price " and
  // then "Unit_Price_".
  for (const QString& quote : FQuoteChars) result.remove(quote);
  for (const QString& invalid : FInvalidChars) result.remove(invalid);
  for (const QString& replace : FReplaceChars) result.replace(replace, QStringLiteral("_"));
  // Full-width parentheses become "_" rather than being removed like the ASCII ones.
  for (const QString& replace : FWideReplaceChars) result.replace(replace, QStringLiteral("_"));
  // A line break or another control character cannot stand in a session file's line, nor "*" in
  // its list of destination fields: a column named with one could not be named by a session.
  for (QChar& c : result)
    if (c.category() == QChar::Other_Control || c == u'*') c = u'_';
  // The cut comes after the replacements, so "<br/>" counts as one character.
  return AdjustName(CutName(result, maxLength));
}

QString TTableCreator::NormalizeTableName(const QString& name) const {
  return NormalizeName(name, GetMaxTableNameLength());
}

QString TTableCreator::NormalizeFieldName(const QString& name) const {
  return NormalizeName(name, GetMaxFieldNameLength());
}

QString TTableCreator::ValidateName(const QString& name, const QString& what, int maxLength) const {
  // When the name is too long, only the length message is returned, even if it also holds bad
  // characters.
  if (NameLength(name) > maxLength)
    return what + QStringLiteral(" length can not > ") + QString::number(maxLength) + u'.';
  QString found;
  // Each listed text the name contains is added, followed by a space, in list order; quote
  // characters are not checked.
  for (const QStringList* list : {&FInvalidChars, &FReplaceChars})
    for (const QString& text : *list)
      if (name.contains(text)) found += text + u' ';
  if (found.isEmpty()) return QString();
  return what + QStringLiteral(" can not contain char \" ") + found + QStringLiteral(" \".");
}

QString TTableCreator::ValidateTableName(const QString& name) const {
  return ValidateName(name, QStringLiteral("Table Name"), GetMaxTableNameLength());
}

QString TTableCreator::ValidateFieldName(const QString& name) const {
  return ValidateName(name, QStringLiteral("Field Name"), GetMaxFieldNameLength());
}

QString TTableCreator::ValidateIndexName(const QString& name) const {
  return ValidateName(name, QStringLiteral("Index Name"), GetMaxFieldNameLength());
}

bool TTableCreator::IsNoKeyType(const QString& type) const {
  // Matched against the whole trimmed text: "JSON" matches "json", but "jsonb" does not.
  return FNoKeyTypes.contains(type.trimmed(), Qt::CaseInsensitive);
}

#include "destination/UTableDestOptions.h"

#include "access/UConnection.h"
#include "access/UUniSqlExecutor.h"
#include "catalogue/UDBDictionary.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableProposal.h"
#include "model/UDestSchemaOptions.h"
#include "model/UDestTableOptions.h"
#include "model/USourceOptions.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "typing/UDateFormatMatcher.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"
#include "writing/USqlWriter.h"

namespace {

const QString DestFieldsKey = QStringLiteral("DestFields");
const QString ItemSeparator = QStringLiteral("|");
const QString PartSeparator = QStringLiteral("*");
const QString CrLf = QStringLiteral("\r\n");

// The dictionary's default schema. A dictionary that asks the server for it cannot answer while
// the connection is closed (no logon yet); the schema then starts empty rather than the options
// failing to exist.
QString DefaultSchemaOf(TDBObjectFactory* factory) {
  if (!factory || !factory->GetDictionary()) return QString();
  const TConnection* connection = factory->GetConnection();
  try {
    return factory->GetDictionary()->GetDefaultSchema();
  } catch (const Exception&) {
    if (connection && connection->IsConnected()) throw;
    return QString();
  }
}

// Older session files separate the parts by "," or "#"; a text holding "*" anywhere uses "*".
QString PartSeparatorOf(const QString& text) {
  if (text.contains(PartSeparator)) return PartSeparator;
  for (const QString& candidate : {QStringLiteral(","), QStringLiteral("#")})
    if (text.contains(candidate)) return candidate;
  return PartSeparator;
}

bool HoldsSeparator(const QString& part) { return part.contains(ItemSeparator) || part.contains(PartSeparator); }

bool HoldsLineBreak(const QString& part) { return part.contains(u'\n') || part.contains(u'\r'); }

QString JoinLines(const QStringList& lines) { return lines.join(CrLf); }

}  // namespace

TTableDestOptions::TTableDestOptions() : TTableDestOptions(nullptr, nullptr) {}

TTableDestOptions::TTableDestOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory)
    : FFactory(factory), FConvertFactory(convertFactory) {
  CreateWriters();
  FSchemaOptions = std::make_unique<TDestSchemaOptions>(DefaultSchemaOf(factory));
  FTableOptions = std::make_unique<TDestTableOptions>(FSchemaOptions->DestSchema);
  FTableStruct = std::make_unique<TDBTableStruct>();
  FTableStruct->SetFactory(factory);
  FMatcher = std::make_unique<TTableDateFormatMatcher>(FTableStruct.get());
  FDateFormatMatcher = FMatcher.get();
}

TTableDestOptions::~TTableDestOptions() { FreeWriters(); }

QString TTableDestOptions::GetSchema() const { return FSchemaOptions->DestSchema; }
QString TTableDestOptions::GetTable() const { return FTableOptions->DestTable; }
QString TTableDestOptions::GetLoadType() const { return FTableOptions->LoadType; }
QString TTableDestOptions::GetUpdateKey() const { return FTableOptions->UpdateKey; }
QString TTableDestOptions::GetSaveToSqlFile() const { return FTableOptions->SaveToSqlFile; }
QString TTableDestOptions::GetSqlToSqlEncoding() const { return FTableOptions->SqlToSqlEncoding; }

TNameValueList TTableDestOptions::GetAllFieldTypes() const { return FTableStruct->FieldDBTypes; }

QStringList TTableDestOptions::GetAllFieldNames() const { return FTableStruct->DBFieldNames; }

void TTableDestOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  // Built first: a field list that cannot be written must leave the file untouched.
  const QString fields = DestFieldsText();
  FSchemaOptions->SaveToIni(ini, section);
  FTableOptions->SaveToIni(ini, section);
  ini.WriteString(section, DestFieldsKey, fields);
}

QString TTableDestOptions::DestFieldsText() const {
  QStringList items;
  for (int i = 0; i < FieldCount(); ++i) {
    const QStringList parts = {GetFieldName(i), FTableStruct->FieldDBTypes.Value(GetFieldName(i)), GetFormat(i),
                               GetNullIf(i)};
    // The SQL type is never read back, so a separator in it is only blanked out; in the other
    // parts it would shift the parts and fields of every later read.
    if (HoldsSeparator(parts[0]) || HoldsSeparator(parts[2]) || HoldsSeparator(parts[3]))
      throw Exception(QStringLiteral("TTableDestOptions.SaveToFile: a field name, format or NULLIF value cannot hold "
                                     "\"|\" or \"*\": ") +
                      parts.join(PartSeparator));
    // The session file's line would end inside the field, which would come back under another name.
    if (HoldsLineBreak(parts[0]) || HoldsLineBreak(parts[2]) || HoldsLineBreak(parts[3]))
      throw Exception(QStringLiteral("TTableDestOptions.SaveToFile: a field name, format or NULLIF value cannot hold "
                                     "a line break: ") +
                      EscapeControlChars(parts.join(PartSeparator)));
    QString type = parts[1];
    type.replace(ItemSeparator, QStringLiteral(" ")).replace(PartSeparator, QStringLiteral(" "));
    QString item = QStringList({parts[0], type, parts[2], parts[3]}).join(PartSeparator);
    // Reading trims each item (and the file the whole text): a NULLIF that ends with a blank (" "
    // for blank values) keeps it behind one more, empty part, which reading ignores.
    if (item.back().isSpace()) item += PartSeparator;
    items.append(item);
  }
  return items.join(ItemSeparator);
}

void TTableDestOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  FSchemaOptions->LoadFromIni(ini, section);
  FTableOptions->LoadFromIni(ini, section);
  FTableOptions->Schema = FSchemaOptions->DestSchema;
  QString fields = ini.ReadString(section, DestFieldsKey);
  if (fields.isEmpty()) fields = ini.ReadString(section, QStringLiteral("Fields"));
  if (!fields.isEmpty()) ReadDestFields(fields);
}

void TTableDestOptions::ReadDestFields(const QString& text) {
  ClearFields();
  const QString separator = PartSeparatorOf(text);
  for (const QString& item : SplitString(text, ItemSeparator)) {
    const QStringList parts = SplitString(item, separator);
    if (parts.size() < 3) throw Exception(QStringLiteral("TTableDestOptions.LoadFromFile, Parse Fields Error."));
    TDestItemInfo info;
    info.FieldName = parts[0];
    if (parts.size() == 3) {
      info.NullIf = parts[2];
    } else {
      info.Format = parts[2];
      info.NullIf = parts[3];
    }
    AddDestItem(info);
  }
}

bool TTableDestOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TTableDestOptions*>(&other);
  if (!options || !FSchemaOptions->IsSameAs(*options->FSchemaOptions) || !FTableOptions->IsSameAs(*options->FTableOptions) ||
      FieldNames != options->FieldNames)
    return false;
  // Field by field: with two fields of one name the lists' lines come in another order once saved
  // and read back, though every field has the format and NULLIF it had.
  for (int i = 0; i < FieldCount(); ++i)
    if (GetFormat(i) != options->GetFormat(i) || GetNullIf(i) != options->GetNullIf(i)) return false;
  return true;
}

void TTableDestOptions::Prepare() {
  FTableStruct->Clear();
  const QString table = GetTable().trimmed();
  if (table.isEmpty()) return;
  if (!FFactory) throw Exception(QStringLiteral("TTableDestOptions.Prepare: no destination database for table ") + table);
  FTableStruct->Schema = GetSchema().trimmed();
  FTableStruct->TableName = table;
  FTableStruct->LoadType = FTableOptions->EffectiveLoadType();
  FTableStruct->UpdateKey = GetUpdateKey();
  FTableStruct->WriteStrategy = FTableOptions->WriteStrategy;
  // Made before the first record of the run (EnsureDestination); until then there is nothing to read.
  if (CreateMissingTables && GetSaveToSqlFile().isEmpty() && !TableExists()) return;
  FTableStruct->FillStruct();
  if (FieldNames.isEmpty()) return;
  FTableStruct->SetFieldNames(FieldNames);
  FTableStruct->DateFormats = Formats;
  FTableStruct->NullIfs = NullIfs;
}

QString TTableDestOptions::GetDescription() const {
  return TDataConvertModel::GetDescription() + CrLf + QStringLiteral("Dest Selected Field Dorvane Type:") + CrLf +
         JoinLines(FTableStruct->GetFieldTypeList().Lines()) + CrLf + QStringLiteral("Dest All Field DB Type:") + CrLf +
         JoinLines(FTableStruct->FieldDBTypes.Lines());
}

void TTableDestOptions::CreateWriters() {
  // A convert factory without a connection has no kind, and so no writer class to make.
  if (FConvertFactory && !FConvertFactory->GetDBType().isEmpty()) FDBWriter = FConvertFactory->CreateWriter();
  FSqlWriter = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::FreeWriters() {
  FDataWriter = nullptr;
  FDBWriter.reset();
  FSqlWriter.reset();
}

void TTableDestOptions::SelectWriter() {
  if (!GetSaveToSqlFile().isEmpty()) {
    FSqlWriter->SetFileName(GetSaveToSqlFile());
    FSqlWriter->SetEncoding(GetSqlToSqlEncoding());
    FSqlWriter->SetTableStruct(FTableStruct.get());
    FDataWriter = FSqlWriter.get();
    return;
  }
  if (!FDBWriter) throw Exception(QStringLiteral("TTableDestOptions.SelectWriter: no destination database writer"));
  FDBWriter->SetTableStruct(FTableStruct.get());
  FDataWriter = FDBWriter.get();
}

bool TTableDestOptions::NeedConvert() const { return GetLoadType() != TDestTableOptions::StructOnly; }

QString TTableDestOptions::GetLocation() const {
  const QString description = FFactory && FFactory->GetLogon() ? FFactory->GetLogon()->GetConnectionDescription() : QString();
  const QString schema = GetSchema().trimmed();
  return QStringLiteral("DB: ") + description + QStringLiteral(", Table: ") +
         (schema.isEmpty() ? QString() : schema + u'.') + GetItemName();
}

QString TTableDestOptions::GetItemName() const { return GetTable().trimmed(); }

void TTableDestOptions::AddAllFieldsAutoDetect() {
  for (const QString& name : std::as_const(FTableStruct->DBFieldNames)) AddDestItemWithDetect({name, AutoDetectFormat, QString(), false});
}

bool TTableDestOptions::TableExists() const {
  if (!FFactory || !FFactory->GetDictionary()) return false;
  return FFactory->GetDictionary()->GetDBFieldTypes(GetSchema().trimmed(), GetTable().trimmed()).Count() > 0;
}

void TTableDestOptions::EnsureDestination(const TSourceOptions& source) {
  const QString table = GetTable().trimmed();
  if (!CreateMissingTables || table.isEmpty() || !GetSaveToSqlFile().isEmpty() || !FFactory || TableExists()) return;
  const QString kind = FFactory->GetDBType();
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(kind);
  const QString shown = EscapeControlChars(table);
  if (creator->NormalizeTableName(table).isEmpty())
    throw Exception(QStringLiteral("Cannot create table \"%1\": the name holds nothing a table name can keep.").arg(shown));
  creator->SetExecutor(FFactory->GetSqlExecutor());
  std::unique_ptr<TTableInfo> info =
      TTableProposal::Propose(source, *creator, kind, GetSchema().trimmed(), table, FieldNames, GetUpdateKey());
  if (info->FieldNames.isEmpty())
    throw Exception(QStringLiteral("Cannot create table \"%1\": the source %2 has no columns.")
                        .arg(shown, EscapeControlChars(source.GetLocation())));
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  TLog::GetLogger(QStringLiteral("cmdline")).Info(QStringLiteral("Create table: ") + creator->GetSql().trimmed());
  try {
    creator->Execute();
  } catch (const std::exception& error) {
    // Another process may have made the table in the meantime: that is no table of ours to use
    // unseen, so the run stops here as for any other refusal.
    throw Exception(QStringLiteral("Cannot create table \"%1\": %2\r\n%3")
                        .arg(shown, ExceptionMessage(error), creator->GetSql().trimmed()));
  }
}

/*
 * Turns the import parameters of the command line into a session file and checks them along the
 * way. WriteSession validates source, table, sublevel, loadtype and write_strategy, then writes
 * the session's keys through TIniFile. MapColumnsByName then reloads that file through the session
 * factory, keeps only the column matches made by name, and writes it back. For a kept session,
 * WriteLogon then adds the destination logon. A session of its own goes into a QTemporaryDir held
 * in FFolder, which lives until Finish resets it. OptionNames, IsLogonName and UnknownNames are
 * static and need no command object.
 */
#include "cmdline/UImportCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "catalogue/UDBDictionary.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "connection/ULogonOption.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonSourceOptions.h"
#include "mapping/UTableFieldMapController.h"
#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

// Every key of the written session goes under this one section.
const QString Section = QStringLiteral("Load");

}  // namespace

// Built once on the first call; UnknownNames compares against it without regard to case.
const QStringList& TImportCommand::OptionNames() {
  static const QStringList names{QStringLiteral("source"),       QStringLiteral("table"),
                                 QStringLiteral("dataitem"),     QStringLiteral("sublevel"),
                                 QStringLiteral("loadtype"),     QStringLiteral("updatekey"),
                                 QStringLiteral("mask"),         QStringLiteral("schema"),
                                 QStringLiteral("create_table"), QStringLiteral("save_session"),
                                 QStringLiteral("logfile"),      QStringLiteral("write_strategy"),
                                 QStringLiteral("children"),     QStringLiteral("parent_key")};
  return names;
}

// A name counts as a logon name as it stands or after one kind prefix. For example, " MSSQL_Server
// " trims and lowers to "mssql_server", loses "mssql_" and leaves "server", which is a key.
// "sqlite_mask" is not a logon name, because "mask" is no key.
bool TImportCommand::IsLogonName(const QString& name) {
  static const QStringList keys{QStringLiteral("dbtype"),   QStringLiteral("server"),   QStringLiteral("port"),
                                QStringLiteral("database"), QStringLiteral("username"), QStringLiteral("password"),
                                QStringLiteral("auth")};
  static const QStringList prefixes{QStringLiteral("mssql_"), QStringLiteral("postgres_"), QStringLiteral("sqlite_")};
  const QString lower = name.trimmed().toLower();
  if (keys.contains(lower)) return true;
  for (const QString& prefix : prefixes)
    if (lower.startsWith(prefix) && keys.contains(lower.mid(prefix.size()))) return true;
  return false;
}

TImportCommand::TImportCommand(const TNameValueList& params, TDBObjectFactory& dest, TSessionObjectFactory& sessions)
    : FParams(params), FDest(dest), FSessions(sessions) {}

TImportCommand::~TImportCommand() = default;

QString TImportCommand::Param(const QString& name) const { return FParams.Value(name).trimmed(); }

// A parameter that is neither an option nor a logon name is reported. A line with no name is
// reported by its whole text, so the message still shows what was written.
QStringList TImportCommand::UnknownNames(const TNameValueList& params) {
  QStringList unknown;
  for (qsizetype i = 0; i < params.Count(); ++i) {
    const QString name = params.Name(i).trimmed();
    if (!OptionNames().contains(name, Qt::CaseInsensitive) && !IsLogonName(name))
      unknown.append(name.isEmpty() ? params.Lines().at(i) : name);
  }
  return unknown;
}

// Only "0", "false" and "no" (in any case) turn creation off. An empty value, "1", "yes" or any
// other text keeps it on.
bool TImportCommand::CreatesTables() const {
  const QString value = Param(QStringLiteral("create_table"));
  return value.isEmpty() || (value != u"0" && value.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0 &&
                             value.compare(QStringLiteral("no"), Qt::CaseInsensitive) != 0);
}

// The load type's position in the list is the number the session stores. "Update" lowers to
// "update", which is at index 2 and gives "2"; an empty value gives "0", the place of append. An
// unknown value throws, quoting the value as written.
QString TImportCommand::LoadTypeNumber() const {
  const QString loadType = Param(QStringLiteral("loadtype")).toLower();
  const QStringList names{QStringLiteral("append"), QStringLiteral("replace"), QStringLiteral("update"), QStringLiteral("upsert")};
  if (loadType.isEmpty()) return QStringLiteral("0");
  const qsizetype index = names.indexOf(loadType);
  if (index < 0)
    throw Exception(QStringLiteral("loadtype: \"%1\" is none of append, replace, update, upsert.")
                        .arg(Param(QStringLiteral("loadtype"))));
  return QString::number(index);
}

// A file is its own sample. For a folder, the scanner looks at the files matching mask (default
// *.json) and names one in SampleFile; when that stays empty, this throws.
QString TImportCommand::SampleFile(const QString& source, bool folder) const {
  if (!folder) return source;
  TFolderScanner scanner;
  scanner.Folder = source + u'/';
  scanner.Mask = Param(QStringLiteral("mask")).isEmpty() ? QStringLiteral("*.json") : Param(QStringLiteral("mask"));
  scanner.Scan();
  if (scanner.SampleFile.isEmpty())
    throw Exception(QStringLiteral("No %1 file with content in the folder \"%2\".").arg(scanner.Mask, EscapeControlChars(source)));
  return scanner.SampleFile;
}

QString TImportCommand::WriteSession() {
  const QString sourceParam = Param(QStringLiteral("source"));
  const QString table = Param(QStringLiteral("table"));
  // Both checks come before any file is written, so a command line lacking either leaves nothing
  // behind.
  if (sourceParam.isEmpty() || table.isEmpty())
    throw Exception(QStringLiteral("An import needs both source=<file or folder> and table=<name>."));
  const QFileInfo sourceInfo(sourceParam);
  if (!sourceInfo.exists()) throw Exception(QStringLiteral("source: \"%1\" not exists.").arg(EscapeControlChars(sourceParam)));
  const QString source = sourceInfo.absoluteFilePath();
  const bool folder = sourceInfo.isDir();
  bool sublevelOk = true;
  // An empty sublevel means 1. "abc" fails toInt and "0" is below 1; both throw, quoting the value
  // as given.
  const int sublevel = Param(QStringLiteral("sublevel")).isEmpty() ? 1 : Param(QStringLiteral("sublevel")).toInt(&sublevelOk);
  if (!sublevelOk || sublevel < 1)
    throw Exception(QStringLiteral("sublevel: \"%1\" is no level of 1 or more.").arg(Param(QStringLiteral("sublevel"))));
  const QString loadType = LoadTypeNumber();
  const QString strategy = Param(QStringLiteral("write_strategy")).trimmed().toLower();
  if (!strategy.isEmpty() && strategy != QStringLiteral("one_by_one") && strategy != QStringLiteral("bulk"))
    throw Exception(QStringLiteral("write_strategy: \"%1\" is neither one_by_one nor bulk.")
                        .arg(EscapeControlChars(Param(QStringLiteral("write_strategy")))));
  QString dataItem = Param(QStringLiteral("dataitem"));
  // Without dataitem, the item is detected from one sample file, so for a folder a single file
  // decides it for all.
  if (dataItem.isEmpty()) dataItem = TJsonSourceOptions::AutoDataItem(SampleFile(source, folder));

  QString sessionFile = Param(QStringLiteral("save_session"));
  // A new temporary folder holds the session: "import.jin" for a folder source, "import.jif" for a
  // file. Finish deletes the folder.
  if (sessionFile.isEmpty()) {
    FFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillmarrow-XXXXXX"));
    if (!FFolder->isValid()) throw Exception(QStringLiteral("Cannot create a folder for the session: ") + FFolder->errorString());
    sessionFile = FFolder->filePath(folder ? QStringLiteral("import.jin") : QStringLiteral("import.jif"));
  } else {
    sessionFile = QFileInfo(sessionFile).absoluteFilePath();
    // With save_session, an earlier file of that name is removed, so the session starts from an
    // empty file and no old key mixes in.
    QFile::remove(sessionFile);
  }

  // UpdateFile is called below before MapColumnsByName, which loads the session from this file.
  TIniFile ini(sessionFile);
  const auto write = [&](const QString& key, const QString& value) { ini.WriteString(Section, key, value); };
  if (folder) {
    write(QStringLiteral("ConvertType"), QStringLiteral("JsonSetToTable"));
    write(QStringLiteral("SourceType"), QStringLiteral("JsonSet"));
  } else {
    write(QStringLiteral("ConvertType"), QStringLiteral("JsonToTable"));
    write(QStringLiteral("SourceType"), QStringLiteral("Json"));
  }
  write(QStringLiteral("DestType"), QStringLiteral("Table"));
  write(QStringLiteral("SourceStoreType"), QStringLiteral("File"));
  if (folder) {
    write(QStringLiteral("DataFolder"), source);
    write(QStringLiteral("Recursive"), QStringLiteral("0"));
    write(QStringLiteral("Filter"), Param(QStringLiteral("mask")).isEmpty() ? QStringLiteral("*.json") : Param(QStringLiteral("mask")));
    write(QStringLiteral("MoveFiles"), QStringLiteral("0"));
  } else {
    write(QStringLiteral("SourceFile"), source);
  }
  write(QStringLiteral("DataItem"), dataItem);
  write(QStringLiteral("Sublevel"), QString::number(sublevel));
  // ParentKey is written only together with ChildArrays; a parent_key given without children is
  // dropped.
  if (!Param(QStringLiteral("children")).isEmpty()) {
    write(QStringLiteral("ChildArrays"), Param(QStringLiteral("children")));
    if (!Param(QStringLiteral("parent_key")).isEmpty()) write(QStringLiteral("ParentKey"), Param(QStringLiteral("parent_key")));
  }
  // Without a schema, the database's default one ("public", "dbo"; none for SQLite).
  QString schema = Param(QStringLiteral("schema"));
  // A destination without a dictionary leaves the schema empty.
  if (schema.isEmpty() && FDest.GetDictionary()) schema = FDest.GetDictionary()->GetDefaultSchema();
  write(QStringLiteral("DestSchema"), schema);
  write(QStringLiteral("DestTable"), table);
  write(QStringLiteral("LoadType"), loadType);
  write(QStringLiteral("UpdateKey"), Param(QStringLiteral("updatekey")));
  write(QStringLiteral("LoadRowsType"), QStringLiteral("All"));
  write(QStringLiteral("ErrorsToAllow"), QStringLiteral("50"));
  // Without write_strategy, no WriteStrategy key is written at all.
  if (!strategy.isEmpty()) write(QStringLiteral("WriteStrategy"), strategy);
  ini.UpdateFile();

  MapColumnsByName(sessionFile);
  // Only a kept session gets the logon section; a temporary one is written without it.
  if (!Param(QStringLiteral("save_session")).isEmpty()) WriteLogon(sessionFile);
  return sessionFile;
}

// Reloads the written session, narrows the field map to columns whose names match the table's, and
// writes the session back. It returns early when the destination is not a table, or when the table
// is missing and creation is on.
void TImportCommand::MapColumnsByName(const QString& sessionFile) {
  const std::unique_ptr<TConvertSession> session = FSessions.LoadSession(sessionFile);
  auto* dest = dynamic_cast<TTableDestOptions*>(&session->DestSet().DestOptions());
  if (!dest) return;
  // A table made from the data during the run has the source's columns in their order.
  if (!dest->TableExists()) {
    // With table creation off, a missing table fails here, before anything runs.
    if (!TTableDestOptions::CreateMissingTables)
      throw Exception(QStringLiteral("Table %1 does not exist (create_table=1 makes it from the data).")
                          .arg(EscapeControlChars(Param(QStringLiteral("table")))));
    return;
  }
  TSourceOptions& source = session->SourceSet().SourceOptions();
  // RefreshForTable fills this view's rows. The loop below edits them in place, before Validate
  // and SaveMap run.
  TMemoryTableFieldMapView view;
  TTableFieldMapController map;
  map.SetSourceOptions(&source);
  map.SetDestOptions(dest);
  map.SetView(&view);
  map.RefreshForTable();
  // A table this command made from the data has the source's names as the kind's creator cleans
  // them ("it's" became "its"): the next run into it must find them under those names.
  const std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(FDest.GetDBType());
  QStringList unmatched;
  for (TFieldMapRow& row : view.Rows) {
    // By name only: the match by position that the map falls back on when the counts agree would
    // put a column into whatever field stands at its place.
    QString flattened = row.FileColumn.trimmed();
    // For example, "address.city" flattens to "address_city", which matches a table field of that
    // name in any case.
    flattened.replace(u'.', u'_').replace(u':', u'_').replace(u'\\', u'_');
    const bool byName = row.TableField.compare(row.FileColumn.trimmed(), Qt::CaseInsensitive) == 0 ||
                        row.TableField.compare(flattened, Qt::CaseInsensitive) == 0 ||
                        (creator && row.TableField.compare(creator->NormalizeFieldName(row.FileColumn).replace(u'=', u'_'),
                                                           Qt::CaseInsensitive) == 0);
    // A row that kept a field only by its position loses it, and Include then follows from whether
    // a field is left.
    if (!byName) row.TableField.clear();
    row.Include = !row.TableField.isEmpty();
    if (!row.Include) unmatched.append(row.FileColumn);
    // Every file of a folder gets its own detection of the date formats.
    if (!row.Format.isEmpty() && row.Format != u"Cannot Detect") row.Format = TDestOptions::AutoDetectFormat;
    else row.Format.clear();
  }
  // At least one included column is required. Otherwise the message lists every source column and
  // names the table.
  if (std::none_of(view.Rows.begin(), view.Rows.end(), [](const TFieldMapRow& row) { return row.Include; }))
    throw Exception(QStringLiteral("No column of the source (%1) is a column of table %2.")
                        .arg(EscapeControlChars(source.OriginColumns.join(QStringLiteral(", "))),
                             EscapeControlChars(Param(QStringLiteral("table")))));
  // Unmatched columns are only logged; the import goes on without them.
  if (!unmatched.isEmpty())
    TLog::GetLogger(QStringLiteral("cmdline"))
        .Info(QStringLiteral("Not imported, no column of that name in the table: ") +
              EscapeControlChars(unmatched.join(QStringLiteral(", "))));
  // When Validate fails, the view's Message carries the map's reason.
  if (!map.Validate()) throw Exception(view.Message);
  map.SaveMap();
  session->WriteToFile(sessionFile);
}

// Copies the parameters, so absolute SQLite paths change only the saved logon and not FParams. The
// logon option of the destination's kind is then filled from them and saved under "TargetDB".
void TImportCommand::WriteLogon(const QString& sessionFile) const {
  const QString kind = FDest.GetDBType();
  std::unique_ptr<TDBLogonOption> logon = TDBObjectFactory::CreateDBLogonOption(kind);
  TNameValueList params = FParams;
  // A relative SQLite file of the command line is taken from the current folder; in a session's
  // logon section it would be taken from the session's folder.
  if (kind == u"Sqlite") {
    for (const QString& key : {QStringLiteral("sqlite_database"), QStringLiteral("database")}) {
      const QString value = params.Value(key).trimmed();
      // Both the prefixed and the plain key are handled. For example, "data/x.db" run from
      // "/home/u" becomes "/home/u/data/x.db".
      if (!value.isEmpty()) params.SetValue(key, QFileInfo(value).absoluteFilePath());
    }
  }
  logon->LoadFromParams(params);
  logon->SaveToFile(sessionFile, QStringLiteral("TargetDB"));
}

// Destroying the QTemporaryDir removes its folder together with the session file. A kept session
// has no folder here, so this leaves it alone. It belongs after the session has run.
void TImportCommand::Finish() { FFolder.reset(); }

/*
 * Builds the one application object and registers by name the classes that kind-based factories
 * create at run time. Instance creates the object once, gives it the process feedback and
 * initializes it. If initialization throws, the object is freed and the error goes through that
 * feedback. RegisterProgramClasses ties each concrete class of the SQL Server, SQLite and
 * PostgreSQL kinds, and each wizard source-step controller, to a "Unit.TClass" text. The
 * dictionary and helper lookups build exactly such texts from a kind name, so these texts must
 * follow that pattern letter for letter.
 */
#include "app/UQuillmarrow.h"

#include "access/PostgreSQLUniProvider.h"
#include "access/SQLServerUniProvider.h"
#include "access/SQLiteUniProvider.h"
#include "catalogue/UMsSqlDBDictionary.h"
#include "catalogue/UMsSqlDBHelper.h"
#include "catalogue/UMsSqlTableCreator.h"
#include "catalogue/UPostgresDBDictionary.h"
#include "catalogue/UPostgresDBHelper.h"
#include "catalogue/UPostgresTableCreator.h"
#include "catalogue/USqliteDBDictionary.h"
#include "catalogue/USqliteDBHelper.h"
#include "catalogue/USqliteTableCreator.h"
#include "connection/UMsSqlDBLogonOption.h"
#include "connection/UPostgresDBLogonOption.h"
#include "connection/USqliteDBLogonOption.h"
#include "destination/UTableDestController.h"
#include "json/UJsonSourceController.h"
#include "model/UFolderChoiceController.h"
#include "platform/UException.h"
#include "platform/URttiUtil.h"
#include "typing/UMsSqlDateFormatParser.h"
#include "typing/UPostgresDateFormatParser.h"
#include "typing/USqliteDateFormatParser.h"
#include "writing/UMsSqlWriter.h"
#include "writing/UPostgresSqlCreator.h"
#include "writing/UPostgresWriter.h"
#include "writing/USqliteSqlCreator.h"
#include "writing/USqliteWriter.h"

TQuillmarrow* TQuillmarrow::Instance(TConvertFeedback* feedback) {
  // When an application object already exists, the feedback argument is not used. The cast gives
  // null if that object is not a TQuillmarrow.
  if (TApp::Exists()) return dynamic_cast<TQuillmarrow*>(&TApp::Instance());
  auto* app = new TQuillmarrow();
  // The object is registered and given its feedback before Initialize runs, so both are in place
  // while its factories are created, and FreeInstance has the registered object to release on
  // failure.
  app->RegisterInstance();
  app->SetFeedback(feedback);
  try {
    app->Initialize();
  } catch (const std::exception& error) {
    // The message text is taken before the object is freed, then reported through the feedback the
    // caller passed in and still holds; the caller gets null and can tell the failure from a
    // created object.
    const QString message = ExceptionMessage(error);
    FreeInstance();
    ReportError(feedback, QStringLiteral("Error Report"), message);
    return nullptr;
  }
  return app;
}

void RegisterProgramClasses() {
  // Each registration binds a class to the name text a factory asks for; RegisterComponent is used
  // for the three providers and RegisterClass for everything else.
  TRttiUtil::RegisterClass<TTableDestController>(QStringLiteral("UTableDestController.TTableDestController"));
  TRttiUtil::RegisterComponent<TSQLServerUniProvider>(QStringLiteral("SQLServerUniProvider.TSQLServerUniProvider"));
  TRttiUtil::RegisterClass<TMsSqlDBLogonOption>(QStringLiteral("UMsSqlDBLogonOption.TMsSqlDBLogonOption"));
  TRttiUtil::RegisterClass<TMsSqlTableCreator>(QStringLiteral("UMsSqlTableCreator.TMsSqlTableCreator"));
  TRttiUtil::RegisterClass<TMsSqlDBHelper>(QStringLiteral("UMsSqlDBHelper.TMsSqlDBHelper"));
  TRttiUtil::RegisterClass<TMsSqlDBDictionary>(QStringLiteral("UMsSqlDBDictionary.TMsSqlDBDictionary"));
  TRttiUtil::RegisterClass<TMsSqlWriter>(QStringLiteral("UMsSqlWriter.TMsSqlWriter"));
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>(QStringLiteral("UMsSqlDateFormatParser.TMsSqlDateFormatParser"));
  TRttiUtil::RegisterComponent<TSQLiteUniProvider>(QStringLiteral("SQLiteUniProvider.TSQLiteUniProvider"));
  TRttiUtil::RegisterClass<TSqliteDBLogonOption>(QStringLiteral("USqliteDBLogonOption.TSqliteDBLogonOption"));
  // Worked name: for the kind Sqlite the helper lookup forms "U" + "Sqlite" + "DBHelper.T" +
  // "Sqlite" + "DBHelper", which is this text; a name differing by one letter leaves the kind
  // without a helper, and the lookup throws the registry's error.
  TRttiUtil::RegisterClass<TSqliteDBHelper>(QStringLiteral("USqliteDBHelper.TSqliteDBHelper"));
  TRttiUtil::RegisterClass<TSqliteDBDictionary>(QStringLiteral("USqliteDBDictionary.TSqliteDBDictionary"));
  TRttiUtil::RegisterClass<TSqliteTableCreator>(QStringLiteral("USqliteTableCreator.TSqliteTableCreator"));
  TRttiUtil::RegisterComponent<TPostgreSQLUniProvider>(QStringLiteral("PostgreSQLUniProvider.TPostgreSQLUniProvider"));
  TRttiUtil::RegisterClass<TPostgresDBLogonOption>(QStringLiteral("UPostgresDBLogonOption.TPostgresDBLogonOption"));
  TRttiUtil::RegisterClass<TPostgresDBHelper>(QStringLiteral("UPostgresDBHelper.TPostgresDBHelper"));
  TRttiUtil::RegisterClass<TPostgresDBDictionary>(QStringLiteral("UPostgresDBDictionary.TPostgresDBDictionary"));
  TRttiUtil::RegisterClass<TPostgresTableCreator>(QStringLiteral("UPostgresTableCreator.TPostgresTableCreator"));
  TRttiUtil::RegisterClass<TSqliteWriter>(QStringLiteral("USqliteWriter.TSqliteWriter"));
  TRttiUtil::RegisterClass<TPostgresWriter>(QStringLiteral("UPostgresWriter.TPostgresWriter"));
  TRttiUtil::RegisterClass<TSqliteDateFormatParser>(QStringLiteral("USqliteDateFormatParser.TSqliteDateFormatParser"));
  TRttiUtil::RegisterClass<TPostgresDateFormatParser>(
      QStringLiteral("UPostgresDateFormatParser.TPostgresDateFormatParser"));
  TRttiUtil::RegisterClass<TPostgresSqlCreator>(QStringLiteral("UPostgresSqlCreator.TPostgresSqlCreator"));
  TRttiUtil::RegisterClass<TSqliteSqlCreator>(QStringLiteral("USqliteSqlCreator.TSqliteSqlCreator"));
  // The wizard's controllers of the source steps; their UI packages are window classes.
  TRttiUtil::RegisterClass<TJsonSourceController>(QStringLiteral("UJsonSourceController.TJsonSourceController"));
  TRttiUtil::RegisterClass<TFolderChoiceController>(QStringLiteral("UFolderChoiceController.TFolderChoiceController"));
}

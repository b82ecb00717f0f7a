#include "connection/UDBLogon.h"

#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UUniDBDictionary.h"
#include "connection/UDBLogonForm.h"
#include "connection/UDBObjectFactory.h"
#include "connection/ULogonOption.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"

namespace {

TDBLogon::TErrorNotifier& ErrorNotifier() {
  static TDBLogon::TErrorNotifier notifier;
  return notifier;
}

// The kinds' own spellings whatever the letter case ("mssql", "SQLITE"), so that the class and
// provider names made from the kind match.
QString KindOfDBTypeText(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("MsSql");
  const QString kind = DBKindOfProvider(text.trimmed());
  for (const QString& known : {QStringLiteral("MsSql"), QStringLiteral("Sqlite"), QStringLiteral("Postgres")})
    if (kind.compare(known, Qt::CaseInsensitive) == 0) return known;
  return kind;
}

}  // namespace

TDBLogon::TDBLogon(const QString& dbType)
    : FDBType(dbType),
      FProvider(TRttiUtil::CreateComponent(ProviderClassNameOfKind(dbType), nullptr)),
      FConnection(TDBObjectFactory::CreateConnection(dbType)),
      FLogonOption(TDBObjectFactory::CreateDBLogonOption(dbType)) {
  FLogonOption->ConnectionCreated(*FConnection);
}

TDBLogon::~TDBLogon() {
  FLogonForm.reset();
  FLogonOption.reset();
  FConnection.reset();
  FProvider.reset();
}

bool TDBLogon::FinishLogon() {
  const bool connected = FConnection->IsConnected();
  FLogonOption->AfterLogon(*FConnection);
  return connected;
}

bool TDBLogon::LogonFromFile(const QString& fileName, const QString& section) {
  FLogonOption->LoadFromFile(fileName, section);
  FConnection->Disconnect();
  FLogonOption->WriteTo(*FConnection);
  const QString prefix = QStringLiteral("Can not via ini login database ") + FConnection->Database() + QStringLiteral(". ");
  if (FLogonOption->UseSSH)
    throw Exception(prefix + QStringLiteral("At SSH connect: SSH tunnels are not supported by this program."));
  try {
    FConnection->Connect();
  } catch (const Exception& error) {
    throw Exception(prefix + error.Message());
  }
  return FinishLogon();
}

bool TDBLogon::LogonFromParams(const TNameValueList& params) {
  FLogonOption->LoadFromParams(params);
  FConnection->Disconnect();
  FLogonOption->WriteTo(*FConnection);
  try {
    FConnection->Connect();
  } catch (const Exception& error) {
    throw Exception(QStringLiteral("Can not via cmd login database ") + FConnection->Database() + QStringLiteral(". ") +
                    error.Message());
  }
  return FinishLogon();
}

bool TDBLogon::LogonByDialog() {
  if (!FLogonForm) {
    FLogonForm = TRttiUtil::CreateComponentAs<TDBLogonForm>(KindQualifiedName(FDBType, QStringLiteral("LogonForm")), nullptr);
    FLogonForm->SetLogon(this);
  }
  FLogonForm->SetConnection(FConnection.get());
  FLogonForm->SetFormUseMode(fumSingleLogon);
  FLogonForm->ShowModal();
  return FinishLogon();
}

void TDBLogon::Disconnect() { FConnection->Disconnect(); }

bool TDBLogon::CheckConnection() {
  const auto helper = TDBObjectFactory::CreateDBHelper(FConnection->ProviderName());
  const QString testSql = helper->GetTestSql();
  bool alive = FConnection->IsConnected();
  if (alive && !testSql.isEmpty()) {
    try {
      TUniQuery query(FConnection.get());
      query.SetSQL(testSql);
      query.Open();
    } catch (const Exception&) {
      alive = false;
    }
  }
  if (alive) return true;
  try {
    FConnection->Disconnect();
    FConnection->Connect();
  } catch (const Exception& error) {
    if (ErrorNotifier()) ErrorNotifier()(error.Message());
    else TLog::GetLogger().Error(error.Message());
  }
  return FConnection->IsConnected();
}

QString TDBLogon::GetConnectionDescription() const { return FLogonOption->GetConnectionDescription(*FConnection); }

bool TDBLogon::ConnectAndRemember(const QString& role) {
  FConnection->Disconnect();
  FLogonOption->WriteTo(*FConnection);
  FConnection->Connect();
  if (!FConnection->IsConnected()) return false;
  const QString description = GetConnectionDescription();
  FLogonOption->SaveToRegistry(description);
  FLogonOption->WriteLastEntry(description, role);
  TLog::GetLogger().Debug(FLogonOption->GetDescription());
  return true;
}

QStringList TDBLogon::FetchDatabaseNames(TUniDBDictionary& dictionary) {
  FConnection->Disconnect();
  FLogonOption->WriteTo(*FConnection);
  FConnection->SetDatabase(QString());
  FConnection->Connect();
  QStringList names;
  try {
    names = dictionary.GetDatabases();
  } catch (...) {
    FConnection->Disconnect();
    throw;
  }
  FConnection->Disconnect();
  return names;
}

QString TDBLogon::ChooseDatabase(const QStringList& names, const QString& current) {
  return names.contains(current) ? current : names.value(0);
}

QString TDBLogon::KindOfSection(const QString& fileName, const QString& section) {
  const TIniFile ini(fileName);
  return KindOfDBTypeText(ini.ReadString(section, QStringLiteral("DBType")));
}

QString TDBLogon::KindOfParams(const TNameValueList& params) {
  return KindOfDBTypeText(params.Value(QStringLiteral("dbtype")));
}

void TDBLogon::SetErrorNotifier(TErrorNotifier notifier) { ErrorNotifier() = std::move(notifier); }

#include "connection/UDBLogon.h"

#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UUniDBDictionary.h"
#include "connection/UDBLogonForm.h"
#include "connection/UDBObjectFactory.h"
#include "connection/ULogonOption.h"
#include "connection/USSHConnection.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"

namespace {

// A function-local static, built on first use and empty until SetErrorNotifier fills it;
// CheckConnection logs instead while it is empty.
TDBLogon::TErrorNotifier& ErrorNotifier() {
  static TDBLogon::TErrorNotifier notifier;
  return notifier;
}

// The kinds' own spellings whatever the letter case ("mssql", "SQLITE"), so that the class and
// provider names made from the kind match.
QString KindOfDBTypeText(const QString& text) {
  // Blank or whitespace-only text gives "MsSql". A DBKindOfProvider result that equals a known
  // kind apart from letter case takes that kind's spelling ("sqlite" becomes "Sqlite"); any other
  // result is returned as it is.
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
      FSSHConnection(std::make_unique<TSSHConnection>()),
      FLogonOption(TDBObjectFactory::CreateDBLogonOption(dbType)) {
  // Members are built in declaration order, so provider, connection and tunnel all exist when the
  // option sees the connection.
  FLogonOption->ConnectionCreated(*FConnection);
}

TDBLogon::~TDBLogon() {
  // The form goes first because it holds pointers to this logon and to the connection. The
  // connection is then closed before the tunnel is destroyed, since it may run through that
  // tunnel.
  FLogonForm.reset();
  FLogonOption.reset();
  if (FConnection) FConnection->Disconnect();
  FSSHConnection.reset();
  FConnection.reset();
  FProvider.reset();
}

bool TDBLogon::FinishLogon() {
  // The state is read before AfterLogon runs, so the result reflects the logon itself.
  const bool connected = FConnection->IsConnected();
  FLogonOption->AfterLogon(*FConnection);
  return connected;
}

bool TDBLogon::TunnelWanted() const { return FLogonOption->UseSSH && FLogonOption->CanTunnel(); }

void TDBLogon::OpenTunnel() {
  // The destination port is taken from the connection before it is replaced by the tunnel's local
  // port. That is why every reopening path writes the option onto the connection again first.
  FSSHConnection->DestPort = FConnection->Port();
  FSSHConnection->Connect();
  FConnection->SetServer(QStringLiteral("127.0.0.1"));
  FConnection->SetPort(FSSHConnection->LocalPort);
}

void TDBLogon::OpenConnection() {
  if (!TunnelWanted()) {
    FConnection->Connect();
    return;
  }
  OpenTunnel();
  FConnection->Connect();
  FSSHConnection->SaveAcceptedHostKey();
}

bool TDBLogon::LogonFromFile(const QString& fileName, const QString& section) {
  FLogonOption->LoadFromFile(fileName, section);
  // Any open connection and tunnel are closed before the new settings are written, so those
  // settings take effect on the next Connect.
  Disconnect();
  FLogonOption->WriteTo(*FConnection, *FSSHConnection);
  // Built after WriteTo, so the message names the section's database.
  const QString prefix = QStringLiteral("Can not via ini login database ") + FConnection->Database() + QStringLiteral(". ");
  // A kind that cannot tunnel only logs that it ignores UseSSH; the logon goes on without a
  // tunnel.
  if (FLogonOption->UseSSH && !FLogonOption->CanTunnel())
    TLog::GetLogger(QStringLiteral("cmdline"))
        .Info(FLogonOption->GetDBTypeName() + QStringLiteral(" opens a database file, not a server: the SSH tunnel of \"") +
              section + QStringLiteral("\" is ignored."));
  if (TunnelWanted()) {
    try {
      OpenTunnel();
    } catch (const Exception& error) {
      throw Exception(prefix + QStringLiteral("At SSH connect: ") + error.Message());
    }
  }
  try {
    FConnection->Connect();
  } catch (const Exception& error) {
    // A forward the SSH server refused reaches the client only as a closed connection; the
    // refusal is the reason worth reading.
    const QString forwardError = FSSHConnection->ForwardError();
    // The forward error is read before Disconnect closes the tunnel.
    Disconnect();
    if (!forwardError.isEmpty()) throw Exception(prefix + QStringLiteral("At SSH connect: ") + forwardError);
    throw Exception(prefix + error.Message());
  }
  if (TunnelWanted()) {
    // A host key that cannot be saved fails the whole logon and leaves both connection and tunnel
    // closed.
    try {
      FSSHConnection->SaveAcceptedHostKey();
    } catch (const Exception& error) {
      Disconnect();
      throw Exception(prefix + QStringLiteral("At SSH connect: ") + error.Message());
    }
  }
  return FinishLogon();
}

bool TDBLogon::LogonFromParams(const TNameValueList& params) {
  FLogonOption->LoadFromParams(params);
  Disconnect();
  FLogonOption->WriteTo(*FConnection, *FSSHConnection);
  try {
    // Connects directly, without OpenTunnel, so parameters never go through a tunnel.
    FConnection->Connect();
  } catch (const Exception& error) {
    throw Exception(QStringLiteral("Can not via cmd login database ") + FConnection->Database() + QStringLiteral(". ") +
                    error.Message());
  }
  return FinishLogon();
}

bool TDBLogon::LogonByDialog() {
  // The form is made once and reused; the connection and the use mode are set again on every show.
  if (!FLogonForm) {
    FLogonForm = TRttiUtil::CreateComponentAs<TDBLogonForm>(KindQualifiedName(FDBType, QStringLiteral("LogonForm")), nullptr);
    FLogonForm->SetLogon(this);
  }
  FLogonForm->SetConnection(FConnection.get());
  FLogonForm->SetFormUseMode(fumSingleLogon);
  FLogonForm->ShowModal();
  return FinishLogon();
}

void TDBLogon::Disconnect() {
  FConnection->Disconnect();
  FSSHConnection->Disconnect();
}

bool TDBLogon::CheckConnection() {
  const auto helper = TDBObjectFactory::CreateDBHelper(FConnection->ProviderName());
  const QString testSql = helper->GetTestSql();
  bool alive = FConnection->IsConnected();
  // The test query runs only on a connection that reports itself open. Any exception from it marks
  // the connection dead.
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
    if (TunnelWanted()) {
      // The tunnel may have died with the connection: both are opened again from the option.
      Disconnect();
      FLogonOption->WriteTo(*FConnection, *FSSHConnection);
      OpenConnection();
    } else {
      // Without a tunnel, the connection reopens with the settings it already has.
      FConnection->Disconnect();
      FConnection->Connect();
    }
  } catch (const Exception& error) {
    // Reconnect errors are reported, not thrown; the returned value then shows whether the
    // connection is open.
    if (ErrorNotifier()) ErrorNotifier()(error.Message());
    else TLog::GetLogger().Error(error.Message());
  }
  return FConnection->IsConnected();
}

QString TDBLogon::GetConnectionDescription() const { return FLogonOption->GetConnectionDescription(*FConnection); }

bool TDBLogon::ConnectAndRemember(const QString& role) {
  Disconnect();
  FLogonOption->WriteTo(*FConnection, *FSSHConnection);
  try {
    OpenConnection();
  } catch (...) {
    Disconnect();
    throw;
  }
  // When Connect returns without opening the connection, nothing is saved to the registry or
  // marked as the last entry.
  if (!FConnection->IsConnected()) return false;
  const QString description = GetConnectionDescription();
  FLogonOption->SaveToRegistry(description);
  FLogonOption->WriteLastEntry(description, role);
  TLog::GetLogger().Debug(FLogonOption->GetDescription());
  return true;
}

QStringList TDBLogon::FetchDatabaseNames(TUniDBDictionary& dictionary) {
  Disconnect();
  FLogonOption->WriteTo(*FConnection, *FSSHConnection);
  // The database is cleared so the server can be reached and listed without one.
  FConnection->SetDatabase(QString());
  QStringList names;
  try {
    OpenConnection();
    names = dictionary.GetDatabases();
  } catch (...) {
    Disconnect();
    throw;
  }
  // Closed on success as well, so the dialog's later connect starts from a closed state.
  Disconnect();
  return names;
}

QString TDBLogon::ChooseDatabase(const QStringList& names, const QString& current) {
  // For names {"a","b"}, current "b" gives "b" and current "c" gives "a". An empty list gives an
  // empty string, because value(0) returns a default QString.
  return names.contains(current) ? current : names.value(0);
}

QString TDBLogon::KindOfSection(const QString& fileName, const QString& section) {
  const TIniFile ini(fileName);
  return KindOfDBTypeText(ini.ReadString(section, QStringLiteral("DBType")));
}

QString TDBLogon::KindOfParams(const TNameValueList& params) {
  return KindOfDBTypeText(params.Value(QStringLiteral("dbtype")));
}

// This is one setting shared by all logons; passing an empty function brings back logging.
void TDBLogon::SetErrorNotifier(TErrorNotifier notifier) { ErrorNotifier() = std::move(notifier); }

#include "connection/UDBLogon.h"

#include "access/UConnection.h"
#include "app/UDBObjectFactory.h"
#include "app/URttiUtil.h"

TDBLogon::TDBLogon(const QString& dbType)
    : FDBType(dbType),
      FProvider(TRttiUtil::CreateComponent(ProviderClassNameOfKind(dbType), nullptr)),
      FConnection(TDBObjectFactory::CreateConnection(dbType)) {}

TDBLogon::~TDBLogon() = default;

#include "access/UConnection.h"

TConnection::~TConnection() = default;

#pragma once
// Base of the logon settings of one database kind. The class of a kind is found by name
// through the class registry ("U" + kind + role + ".T" + kind + role).

#include "platform/UObject.h"

class TDBLogonOption : public TObject {};

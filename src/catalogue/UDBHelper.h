#pragma once
// Base of naming, quoting and statement shapes of one database kind. The class of a kind is found by name
// through the class registry ("U" + kind + role + ".T" + kind + role).

#include "platform/UObject.h"

class TDBHelper : public TObject {};

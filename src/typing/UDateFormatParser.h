#pragma once
// Base of turns date texts into the form one database kind reads. The class of a kind is found by name
// through the class registry ("U" + kind + role + ".T" + kind + role).

#include "platform/UObject.h"

class TDateFormatParser : public TObject {};

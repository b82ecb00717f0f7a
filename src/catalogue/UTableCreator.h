#pragma once
// Base of CREATE TABLE and CREATE INDEX for one database kind. The class of a kind is found by name
// through the class registry ("U" + kind + role + ".T" + kind + role).

#include "platform/UObject.h"

class TTableCreator : public TObject {};

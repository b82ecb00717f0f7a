#pragma once
// The date parser of PostgreSQL: values of any detected format become timestamps (to the
// microsecond, with the offset they name), which the writer binds as parameters; their ISO-8601
// text ("yyyy-mm-dd hh:mm:ss[.ffffff][+hh:mm]") is what scripts carry, inside a cast to the
// column's type. Registered as "UPostgresDateFormatParser.TPostgresDateFormatParser".

#include "typing/USqliteDateFormatParser.h"

class TPostgresDateFormatParser : public TIsoDateFormatParser {};

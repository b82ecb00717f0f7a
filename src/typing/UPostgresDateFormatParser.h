#pragma once
// The date parser of PostgreSQL: values of any detected format become date-times, which the
// writer binds as timestamp parameters; their ISO-8601 text ("yyyy-mm-dd hh:mm:ss[.fff]") is what
// scripts carry, inside a cast to the column's type. Registered as
// "UPostgresDateFormatParser.TPostgresDateFormatParser".

#include "typing/USqliteDateFormatParser.h"

class TPostgresDateFormatParser : public TIsoDateFormatParser {};

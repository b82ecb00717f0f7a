/*
 * Detects the date format of a text value by trying compiled regular expressions in table order.
 * TableText and ExcelText are built once into a process-wide TDateFormatTable. Its Entries and
 * Patterns lists share indices, so a match of pattern i returns the format name of entry i.
 * TDatePattern wraps one expression compiled by the PCRE2 16-bit library and matches QStringView
 * data directly, using a match-data block kept per thread. DetectFormat prepares the value, tries
 * every table pattern, then the ExcelText patterns on the raw value, and otherwise returns
 * CannotDetect; IndexOfFormat and MatchEntry expose single entries to callers that already know a
 * format.
 */
#include "typing/UDateFormatDetector.h"

// Must come before the include, so that the width-generic names used below, such as pcre2_config
// and PCRE2_UCHAR, resolve to the 16-bit library, whose code unit matches QChar.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <memory>
#include <vector>

#include "platform/UException.h"

namespace {

// Enough for the most groups any pattern here has (10) plus the whole match.
constexpr uint32_t MatchPairs = 32;

// Lets unique_ptr release the block through PCRE2's own free function instead of delete, because
// pcre2_match_data_create_16 allocated it.
struct TMatchDataDeleter {
  void operator()(pcre2_match_data_16* data) const { pcre2_match_data_free_16(data); }
};

// Match data is scratch space written by every match, so each thread gets its own; creating it
// per match would cost an allocation per pattern tried.
pcre2_match_data_16* ThreadMatchData() {
  // Created on a thread's first call and freed by TMatchDataDeleter when that thread ends. It
  // holds MatchPairs offset pairs: pair 0 for the whole match and pairs 1 to 31 for capture
  // groups.
  thread_local std::unique_ptr<pcre2_match_data_16, TMatchDataDeleter> data(
      pcre2_match_data_create_16(MatchPairs, nullptr));
  return data.get();
}

PCRE2_SPTR16 Subject(QStringView text) {
  // PCRE2 before 10.43 rejects a null subject even when its length is 0.
  static const char16_t empty[1] = {0};
  // Both compiling (the pattern text) and matching (the value) go through here, so an empty string
  // is passed as a pointer to one zero code unit together with length 0.
  return reinterpret_cast<PCRE2_SPTR16>(text.isEmpty() ? empty : text.utf16());
}

// Format name, then pattern, in matching order. Patterns are matched case-sensitively against
// the upper-cased value, which is why "T", "Z", "UTC" and "ISODATE" are written in capitals.
const char16_t* const TableText[][2] = {
    {u"dd/mon/yyyy:hh24:mi:ss TZR", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"mon dd yyyy hh:miAM", uR"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)re"},
    {u"mm/dd/yyyy", uR"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)re"},
    {u"yyyy.mm.dd", uR"re(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {u"dd/mm/yyyy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)re"},
    {u"dd.mm.yyyy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)re"},
    {u"dd-mm-yyyy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)re"},
    {u"dd mon yyyy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},
    {u"mon dd, yyyy", uR"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)re"},
    {u"hh24:mi:ss", uR"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"mon dd yyyy hh:mi:ss:fffAM", uR"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)re"},
    {u"mm-dd-yyyy", uR"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)re"},
    {u"yyyy/mm/dd", uR"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {u"yyyymmdd", uR"re(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},
    {u"yyyymmddhh24miss", uR"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)re"},
    {u"dd mon yyyy hh24:mi:ss:fff", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},
    {u"hh24:mi:ss:fff", uR"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},
    {u"hh24:mi:ss AM", uR"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {u"yyyy-mm-dd hh24:mi:ss", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy-mm-dd hh24:mi", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {u"yyyymmdd hh24:mi:ss", uR"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.f", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.ff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.fff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},
    {u"yyyy-mm-ddThh24:mi:ss.fff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},
    {u"yyyy.mm.dd hh24:mi:ss.fff", uR"re(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},
    {u"yyyy mm dd hh24:mi:ss", uR"re(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"mm/dd/yy", uR"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)re"},
    {u"yy.mm.dd", uR"re(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {u"dd/mm/yy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)re"},
    {u"dd.mm.yy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)re"},
    {u"dd-mm-yy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)re"},
    {u"dd mon yy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)re"},
    {u"mon dd, yy", uR"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)re"},
    {u"mm-dd-yy", uR"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)re"},
    {u"yy/mm/dd", uR"re(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {u"yymmdd", uR"re(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},
    {u"yyyymm", uR"re(^(\d{4})(1[0-2]|0[0-9])$)re"},
    {u"yyyy-mm", uR"re(^(\d{4})-(1[0-2]|0[0-9])$)re"},
    {u"mm/dd/yy hh:mi:ss AM", uR"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {u"yyyy-mm-dd", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {u"dd/mm/yyyy hh24:mi:ss", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"mm.dd.yyyy hh24.mi.ss", uR"re(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy/mm/dd hh24:mi", uR"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {u"dd/mm/yyyy hh24:mi", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {u"dd-mon-yy", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)re"},
    {u"yyyy/mm/dd AM hh:mi:ss", uR"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy-mm-dd AM hh:mi:ss", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy-mm-dd-hh24.mi.ss.ffffff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.ffffff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.fffffff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.fffffffff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.fffffff TZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"yyyy-mm-dd hh24:mi:ss.ffffffTZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"dy, dd mon yyyy", uR"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},
    {u"dy, dd mon yyyy hh24:mi:ss TZR", uR"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"dy mon dd yyyy hh24:mi:ss GMTTZR", uR"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"dy mon dd hh24:mi:ss TZR yyyy", uR"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)re"},
    {u"ISODate", uR"re(^ISODATE)re"},
    {u"yyyy-mm-dd hh24:mi:ssTZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"yyyy-mm-dd hh24:mi:ssZ", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},
    {u"yyyy-mm-ddThh24:mi:ssZ", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},
    {u"yyyy-mm-ddThh24:mi:ss.fffZ", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)re"},
    {u"yyyy-mm-ddThh24:mi:ss.ffffffZ", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)re"},
    {u"yyyy-mm-ddThh24:mi:ss.ffffff", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},
    {u"yyyy-mm-ddThh24:mi:ss", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy-mm-ddThh24:mi:ssTZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"yyyy-mm-ddThh24:mi:ss.fffTZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    // ISO 8601 with microseconds (or .NET's seven digits) and an offset, as Python's isoformat and
    // PostgreSQL's own output write it.
    {u"yyyy-mm-ddThh24:mi:ss.ffffffTZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"yyyy-mm-ddThh24:mi:ss.fffffffTZR", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"dd.mm.yyyy.", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)re"},
    {u"dd.mm.yyyy. hh24:mi:ss", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"dd.mm.yyyy hh24:mi:ss", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy/mm/dd hh24:mi:ss", uR"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"mm/dd/yy hh24:mi:ss", uR"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"dd-mm-yy hh24:mi", uR"re(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},
    {u"mm/dd/yyyy hh:mi:ss AM", uR"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {u"dd/mm/yyyy hh:mi:ss AM", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},
    {u"mm/dd/yy hh:mi AM", uR"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)re"},
    {u"dd/mm/yyyy hh24.mi", uR"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)re"},
    {u"yyyy_mm_dd_hh24:mi:ss", uR"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy_mm_dd hh24:mi:ss", uR"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy_mm_dd hh24_mi_ss", uR"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy:mm:dd", uR"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)re"},
    {u"yyyy:mm:dd hh24:mi:ss", uR"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},
    {u"yyyy:mm:dd hh24:mi:ssTZR", uR"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},
    {u"yyyy-mm-dd hh24:mi:ss UTC", uR"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)re"},
};

// Tried only after every TableText row has failed, and in this order. Unlike the table, these
// patterns see the value untrimmed and still quoted, so a padded number such as " 45000" matches
// none of them.
const char16_t* const ExcelText[][2] = {
    {u"Excel DateTime", uR"re(^(\d{1,5})\.(\d*)$)re"},
    {u"Excel Date", uR"re(^(\d{1,5})$)re"},
    {u"Excel Time", uR"re(^0\.(\d*)$)re"},
};

// The process-wide compiled table. Built on first use (thread-safe static initialisation) and
// never changed afterwards, so lookups need no lock.
struct TDateFormatTable {
  // Parallel to Patterns: index i of one list describes index i of the other, and DetectFormat
  // relies on this.
  QList<TDateFormatEntry> Entries;
  // Parallel to ExcelPatterns in the same way.
  QList<TDateFormatEntry> Excel;
  std::vector<std::unique_ptr<TDatePattern>> Patterns;
  std::vector<std::unique_ptr<TDatePattern>> ExcelPatterns;
  // Keys are lower-cased so that IndexOfFormat ignores case. If two names were equal ignoring
  // case, insert would keep the later row's index.
  QHash<QString, int> IndexByFormat;  // lower-case format name -> entry

  // Throws if any pattern fails to compile in TDatePattern's constructor. For the function-local
  // static in Table(), a throwing initialisation means the next call tries construction again.
  TDateFormatTable() {
    for (const auto& row : TableText) {
      Entries.append({QString::fromUtf16(row[0]), QString::fromUtf16(row[1])});
      // The pattern is compiled from the entry just appended, so its index in Patterns always
      // equals the entry's index in Entries.
      Patterns.push_back(std::make_unique<TDatePattern>(Entries.last().Pattern));
      IndexByFormat.insert(Entries.last().Format.toLower(), int(Entries.size() - 1));
    }
    for (const auto& row : ExcelText) {
      Excel.append({QString::fromUtf16(row[0]), QString::fromUtf16(row[1])});
      ExcelPatterns.push_back(std::make_unique<TDatePattern>(Excel.last().Pattern));
    }
  }
};

// A function-local static is built on the first call while any other thread waits for it; every
// later call returns the same object.
const TDateFormatTable& Table() {
  static const TDateFormatTable table;
  return table;
}

// Strips one enclosing pair of quote characters and turns each doubled quote inside into one; for
// example 'AB''C' gives AB'C. Text shorter than two characters, or not both starting and ending
// with quote, comes back unchanged, so a lone quote stays.
QString Dequote(const QString& text, QChar quote) {
  if (text.size() < 2 || text.front() != quote || text.back() != quote) return text;
  return text.mid(1, text.size() - 2).replace(QString(2, quote), QString(quote));
}

}  // namespace

QString TDatePattern::LibraryVersion() {
  // The length asked with a null buffer counts the terminating zero.
  const int length = pcre2_config(PCRE2_CONFIG_VERSION, nullptr);
  // A result of 0 or 1 leaves no characters, and a negative result means the query failed; both
  // cases give an empty string.
  if (length <= 1) return QString();
  std::vector<PCRE2_UCHAR> version(length);
  pcre2_config(PCRE2_CONFIG_VERSION, version.data());
  // length - 1 drops the terminating zero; a reported length of 6 yields 5 characters.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(version.data()), length - 1);
}

TDatePattern::TDatePattern(const QString& pattern) : FPattern(pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Options 0 means no UTF or Unicode-property mode: each UTF-16 code unit is one character, and
  // \d, \s and \w match ASCII only. The length is passed explicitly, so the pattern needs no
  // terminating zero.
  FCode = pcre2_compile_16(Subject(pattern), PCRE2_SIZE(pattern.size()), 0, &error, &offset, nullptr);
  if (!FCode) {
    char16_t text[256] = {};
    // The error code and the offset, in code units of the pattern, come from the failed compile.
    // The zero-initialised 256-unit buffer receives the library's message text.
    pcre2_get_error_message_16(error, reinterpret_cast<PCRE2_UCHAR16*>(text), 256);
    throw Exception(QStringLiteral("Invalid date pattern %1 at %2: %3")
                        .arg(pattern)
                        .arg(qulonglong(offset))
                        .arg(QString::fromUtf16(text)));
  }
  uint32_t groups = 0;
  // The capture count fixes how many views Match appends, so every successful match yields
  // GroupCount entries, whichever groups took part.
  pcre2_pattern_info_16(FCode, PCRE2_INFO_CAPTURECOUNT, &groups);
  FGroupCount = int(groups);
  // With MatchPairs pairs and pair 0 taken by the whole match, at most 31 groups fit. Q_ASSERT is
  // compiled out in release builds.
  Q_ASSERT(groups < MatchPairs);
  // JIT is missing on some architectures or may be refused (e.g. no executable memory); the
  // interpreter then gives the same answers, only slower.
  FJit = pcre2_jit_compile_16(FCode, PCRE2_JIT_COMPLETE) == 0;
}

// FCode is never null here, because a failed compile throws before the object exists.
TDatePattern::~TDatePattern() { pcre2_code_free_16(FCode); }

bool TDatePattern::Match(QStringView text, QList<QStringView>* groups, qsizetype* start, qsizetype* end) const {
  // Offsets are copied out of the match data before returning, so a later match on this thread
  // cannot change this call's results. The group views point into text, which must outlive them.
  pcre2_match_data_16* data = ThreadMatchData();
  const PCRE2_SPTR16 subject = Subject(text);
  const auto length = PCRE2_SIZE(text.size());
  // Starting offset 0 and options 0: every table pattern begins with ^, so it must match from the
  // first character. The fallback passes PCRE2_NO_JIT because pcre2_match_16 on JIT-compiled code
  // would otherwise use the JIT again.
  int rc = FJit ? pcre2_jit_match_16(FCode, subject, length, 0, 0, data, nullptr)
                : pcre2_match_16(FCode, subject, length, 0, 0, data, nullptr);
  // A JIT failure other than "no match" (its stack exhausted) gets a second chance without it.
  if (FJit && rc < 0 && rc != PCRE2_ERROR_NOMATCH) rc = pcre2_match_16(FCode, subject, length, 0, PCRE2_NO_JIT, data, nullptr);
  // rc 0 means the match succeeded but the ovector was too small for all groups; like any negative
  // code, it is reported as no match.
  if (rc <= 0) return false;
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(data);
  // Offsets are in UTF-16 code units, which are also QString indices here.
  if (start) *start = qsizetype(vector[0]);
  if (end) *end = qsizetype(vector[1]);
  if (groups) {
    groups->clear();
    for (int group = 1; group <= FGroupCount; ++group) {
      // rc is one more than the highest group that matched, so groups at or beyond rc are unset
      // and become null views. For example, with 9 groups and the last, optional group absent, rc
      // is 9 and group 9 is null. A group below rc can still be PCRE2_UNSET.
      const PCRE2_SIZE from = group < rc ? vector[2 * group] : PCRE2_UNSET;
      if (from == PCRE2_UNSET)
        groups->append(QStringView());
      else
        groups->append(text.mid(qsizetype(from), qsizetype(vector[2 * group + 1] - from)));
    }
  }
  return true;
}

// Calling Table() here compiles the shared table at construction, so the first DetectFormat does
// not pay for it.
TDateFormatDetector::TDateFormatDetector() { Table(); }

QString TDateFormatDetector::PrepareValue(const QString& value) {
  // Trimming comes first, so quotes at the padded ends are found, but the text inside the quotes
  // is not trimmed again. Upper-casing lets month names and markers match the capitals in the
  // patterns. Double quotes go before single ones: "'x'" becomes X, while '"x"' becomes "X"
  // because its inner double quotes are no longer at the ends when that pass runs.
  return Dequote(Dequote(value.trimmed().toUpper(), u'"'), u'\'');
}

QString TDateFormatDetector::DetectFormat(const QString& value) const {
  const TDateFormatTable& table = Table();
  const QString prepared = PrepareValue(value);
  // The first matching row wins, so an earlier row shadows any later row that matches the same
  // value. The ISODate pattern has no $, so once that row is reached, any prepared value that
  // starts with ISODATE matches it.
  for (size_t i = 0; i < table.Patterns.size(); ++i)
    if (table.Patterns[i]->Match(prepared)) return table.Entries[qsizetype(i)].Format;
  // Reached only when no table row matched; the value is used as given, neither trimmed,
  // upper-cased nor unquoted.
  for (size_t i = 0; i < table.ExcelPatterns.size(); ++i)
    if (table.ExcelPatterns[i]->Match(value)) return table.Excel[qsizetype(i)].Format;
  return CannotDetect;
}

const QList<TDateFormatEntry>& TDateFormatDetector::Entries() { return Table().Entries; }

const QList<TDateFormatEntry>& TDateFormatDetector::ExcelEntries() { return Table().Excel; }

// QHash::value with default -1 yields -1 for an unknown name; lower-casing the argument matches
// the keys built in TDateFormatTable.
int TDateFormatDetector::IndexOfFormat(const QString& format) { return Table().IndexByFormat.value(format.toLower(), -1); }

bool TDateFormatDetector::MatchEntry(int index, QStringView text, QList<QStringView>* groups) {
  // Precondition: 0 <= index < Entries().size(), for example a non-negative result of
  // IndexOfFormat. The match range is not requested, only the groups.
  return Table().Patterns[size_t(index)]->Match(text, groups);
}

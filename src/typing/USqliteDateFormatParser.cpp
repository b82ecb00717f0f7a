#include "typing/USqliteDateFormatParser.h"

#include "platform/UException.h"

TIsoDateFormatParser::TIsoDateFormatParser() { InitializeFormats(); }

void TIsoDateFormatParser::RegisterSpecialFormats() {
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries()) FSpecialFormats.append(entry.Format);
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries()) FSpecialFormats.append(entry.Format);
}

void TIsoDateFormatParser::RewriteSpecialFormat() {
  FValue = IsoText(ToDateTime(FValue, FFormat));
  FRewritten = true;
}

void TIsoDateFormatParser::ApplyCommonSteps() {
  if (!FRewritten) FValue = IsoText(ToDateTime(FValue, DetectPerRecord));
  FRewritten = false;
}

QString TIsoDateFormatParser::IsoText(const QDateTime& moment) {
  return moment.toString(moment.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool TIsoDateFormatParser::Fits(const QString& value, const QString& format) const {
  if (format.compare(QStringLiteral("ISODate"), Qt::CaseInsensitive) == 0) {
    const QString inner = IsoDateText(value);
    if (inner == value) return false;
    const QString innerFormat = DetectFormat(inner);
    return innerFormat != TDateFormatDetector::CannotDetect && innerFormat.compare(format, Qt::CaseInsensitive) != 0;
  }
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries()) {
    if (entry.Format.compare(format, Qt::CaseInsensitive) != 0) continue;
    double serial = 0;
    return TextToFloat(value, QStringLiteral("."), &serial) ||
           TextToFloat(value, TRegionalSettings::Current().DecimalSeparator, &serial);
  }
  const int index = TDateFormatDetector::IndexOfFormat(format);
  if (index < 0) return false;
  return TDateFormatDetector::MatchEntry(index, value) ||
         TDateFormatDetector::MatchEntry(index, TDateFormatDetector::PrepareValue(value));
}

QDateTime TIsoDateFormatParser::ToDateTime(const QString& value, const QString& format) const {
  const QString resolved = format.toLower() == DetectPerRecord ? DetectFormat(value) : UnnormalizedFormat(format);
  if (Fits(value, resolved)) return ParseDate(value, resolved);
  const QString detected = DetectFormat(value);
  if (detected.compare(resolved, Qt::CaseInsensitive) != 0 && Fits(value, detected)) return ParseDate(value, detected);
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value));
}

/*
 * Builds the expanded file name from date and time macros. OpenFile then creates the output file,
 * moving any old file aside as a backup, and writes the encoding's byte order mark. WriteText
 * encodes each text by the encoding name and writes it whole. OpenFile must run before WriteText,
 * and AfterWork closes the stream.
 */
#include "writing/UFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "platform/UException.h"
#include "platform/UTextCodec.h"
#include "platform/UWholeWrite.h"

void TFileWriter::InitBySourceTableStruct(const TTableStruct& source) {
  FSourceName = source.TableName;
  FSourceFieldNames = source.FieldNames;
  FFieldTypes = source.FieldTypes;
}

void TFileWriter::SetDestTableStruct(TTableStruct* tableStruct) {
  FDestTableStruct = tableStruct;
  if (tableStruct) FFieldNames = tableStruct->FieldNames;
}

QString TFileWriter::ExpandFileName(const QString& name, const QDateTime& now) {
  // A name without '#' can hold no macro, so it is returned as it is.
  if (!name.contains(u'#')) return name;
  QString expanded = name;
  const struct {
    const char* Macro;
    QString Value;
  } macros[] = {{"#yyyy#", now.toString(QStringLiteral("yyyy"))}, {"#mm#", now.toString(QStringLiteral("MM"))},
                {"#dd#", now.toString(QStringLiteral("dd"))},     {"#hh#", now.toString(QStringLiteral("HH"))},
                {"#mi#", now.toString(QStringLiteral("mm"))},     {"#ss#", now.toString(QStringLiteral("ss"))}};
  // Every value comes from the one given moment. "#mm#" takes the month ("MM") and "#mi#" the
  // minutes ("mm"), and each replacement ignores case.
  for (const auto& macro : macros) expanded.replace(QString::fromLatin1(macro.Macro), macro.Value, Qt::CaseInsensitive);
  return expanded;
}

void TFileWriter::SetFileName(const QString& name) {
  FFileName = name;
  FExpandedFileName = ExpandFileName(name, QDateTime::currentDateTime());
}

TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::AfterWork() { FStream.reset(); }

void TFlatFileWriter::OpenFile() {
  const QString& name = FExpandedFileName;
  const QString folder = QFileInfo(name).absolutePath();
  if (!QDir().mkpath(folder)) throw EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
  if (QFile::exists(name)) {
    const QString backup = name + QStringLiteral(".bak");
    // The older backup is removed first, because QFile::rename does not overwrite an existing
    // file.
    QFile::remove(backup);
    if (!QFile::rename(name, backup))
      throw EInOutError(QStringLiteral("Cannot rename \"%1\" to \"%2\"").arg(name, backup));
  }
  auto stream = std::make_unique<QFile>(name);
  // NotOpen is zero, so without WriteThrough no flag is added to the open mode.
  const QIODevice::OpenMode through = WriteThrough ? QIODevice::Unbuffered : QIODevice::NotOpen;
  if (!stream->open(QIODevice::ReadWrite | QIODevice::Truncate | through))
    throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(name, stream->errorString()));
  FStream = std::move(stream);
  QByteArray bom;
  if (FEncodingName == u"UTF-8 + BOM") bom = TTextCodec::Bom(TTextEncoding::Utf8);
  else if (FEncodingName == u"Unicode") bom = TTextCodec::Bom(TTextEncoding::Utf16LE);
  else if (FEncodingName == u"Unicode Big Endian") bom = TTextCodec::Bom(TTextEncoding::Utf16BE);
  // The byte order mark goes through Put, so a failed write of it throws the same way a failed
  // text write does.
  if (!bom.isEmpty()) Put(bom);
}

void TFlatFileWriter::Put(const QByteArray& bytes) {
  // WriteWhole returns an empty reason when every byte was written.
  const QString reason = WriteWhole(*FStream, bytes, WriteThrough);
  if (!reason.isEmpty())
    throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(FExpandedFileName, reason));
}

void TFlatFileWriter::WriteText(const QString& text) {
  if (!FStream) throw EInOutError(QStringLiteral("File \"%1\" is not open").arg(FExpandedFileName));
  TTextEncoding encoding = TTextEncoding::Utf16LE;
  if (FEncodingName == u"ANSI") encoding = TTextEncoding::Ansi;
  else if (FEncodingName.contains(QStringLiteral("UTF-8"))) encoding = TTextEncoding::Utf8;
  else if (FEncodingName == u"Unicode Big Endian") encoding = TTextEncoding::Utf16BE;
  Put(TTextCodec::Encode(text, encoding));
}

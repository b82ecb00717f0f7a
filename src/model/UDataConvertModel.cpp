/*
 * Gives models single-model and list entry points over TIniFile. Saving fills one file object and
 * writes it once with UpdateFile. Loading reads one file object and runs each model's LoadFromIni,
 * then its Prepare.
 */
#include "model/UDataConvertModel.h"

#include <QFileInfo>
#include <typeinfo>

#include "platform/UIniFile.h"
#include "platform/URttiUtil.h"

QString ExpandFileName(const QString& fileName) {
  // An empty name is returned as is, without going through QFileInfo.
  return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

void TDataConvertModel::SaveToFile(const QString& fileName, const QString& section) const {
  // Routes through the list form, so a single save also writes the file once.
  SaveModelsToFile({this}, fileName, section);
}

void TDataConvertModel::LoadFromFile(const QString& fileName, const QString& section) {
  const TIniFile ini(ExpandFileName(fileName));
  // Unlike LoadModelsFromFile, this form does not call Prepare afterwards.
  LoadFromIni(ini, section);
}

QString TDataConvertModel::GetDescription() const {
  return QStringLiteral("DataConvertModel class ") + TRttiUtil::ClassName(typeid(*this));
}

void SaveModelsToFile(const std::vector<const TDataConvertModel*>& models, const QString& fileName,
                      const QString& section) {
  // Unlike the load side, the name is used as given, not expanded.
  TIniFile ini(fileName);
  for (const TDataConvertModel* model : models) model->SaveToIni(ini, section);
  ini.UpdateFile();
}

void LoadModelsFromFile(const std::vector<TDataConvertModel*>& models, const QString& fileName, const QString& section) {
  const TIniFile ini(ExpandFileName(fileName));
  for (TDataConvertModel* model : models) {
    model->LoadFromIni(ini, section);
    model->Prepare();
  }
}

/*
 * Builds every part of a conversion session from its convert type: the session with its file
 * setting, its source set, destination set and item map, and the UI package and controller of each
 * wizard step. Source and destination parts are looked up by role and type in two registries that
 * Initialize fills through three registration steps a subclass supplies. The base name found there
 * becomes a unit-qualified class name, which the RTTI registry creates. Shape checks choose
 * 1-to-1, N-to-1 or N-to-N parts, and most creators throw for a shape they do not handle. The
 * JSON-to-table factory registers its extensions, file settings and role classes, and adds its own
 * field map rules and step dialogs.
 */
#include "session/UConvertSessionObjectFactory.h"

#include "destination/UTableDestOptions.h"
#include "engine/UConvertOutputer.h"
#include "json/UJsonSourceOptions.h"
#include "mapping/UItemMapOptions.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFileMasksStep.h"
#include "model/UFolderChoiceController.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "mapping/UTableFieldMapController.h"
#include "platform/URttiUtil.h"
#include "session/UConvertSessionExecuteController.h"
#include "session/UConvertSessionViewConfiguration.h"
#include "session/UConvertUIPackage.h"
#include "session/UDestSetController.h"
#include "session/UFieldMapConvertController.h"
#include "session/UItemMapController.h"
#include "session/UPreviewController.h"
#include "session/USourceSetController.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecutor.h"

namespace {

// Builds the registry's qualified name, e.g. "TableDestOptions" becomes
// "UTableDestOptions.TTableDestOptions", the same form used with RegisterClass below.
QString QualifiedName(const QString& baseName) { return u'U' + baseName + QStringLiteral(".T") + baseName; }

// Always throws, naming the creator and the convert type text, so each creator can end on it
// without a return statement.
[[noreturn]] void ShapeError(const char* creator, const TConvertTypeOptions& options) {
  throw Exception(QStringLiteral("TConvertSessionObjectFactory.%1 Error ConvertTypeOptions: ").arg(QLatin1String(creator)) +
                  options.ConvertTypeText());
}

}  // namespace

// Registration runs in this order. The JSON factory calls this from its own constructor, so the
// registrations made are its own.
void TConvertSessionObjectFactory::Initialize() {
  RegisterExtensions();
  RegisterFileSettings();
  RegisterRoleClasses();
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(const QString& fileName) {
  // The convert type comes from the file's registered extension. The session is built for that
  // type first, then loaded, so the loaded models fill parts of the matching kinds.
  std::unique_ptr<TConvertSession> session = NewSession(FFileTypes.ConvertTypeOptionsOfFile(fileName));
  session->LoadFromFile(fileName);
  return session;
}

// The file name is ignored; every executor made here is a TConvertSessionExecutor carrying the
// factory's feedback, which the run asks about cancels and gives item starts.
std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::CreateExecutor(const QString&) {
  auto executor = std::make_unique<TConvertSessionExecutor>();
  executor->SetFeedback(Feedback());
  return executor;
}

// The first argument is ignored; output goes to a log convert outputer writing the given log file.
std::unique_ptr<TOutputer> TConvertSessionObjectFactory::CreateOutputer(const QString&, const QString& logFile) {
  auto outputer = std::make_unique<TLogConvertOutputer>();
  outputer->SetLogFile(logFile);
  return outputer;
}

// Keeps one base name per type within a role: registering the same role and type again replaces
// the earlier name instead of adding a second entry. The role's list is created on first use by
// operator[].
void TConvertSessionObjectFactory::RegisterRoleClass(TRoleClasses& classes, const QString& role, const QString& type,
                                                     const QString& baseName) {
  auto& list = classes[role];
  for (auto& entry : list) {
    if (entry.first == type) {
      entry.second = baseName;
      return;
    }
  }
  list.append({type, baseName});
}

void TConvertSessionObjectFactory::RegisterSourceRoleClass(const QString& role, const QString& sourceType, const QString& baseName) {
  RegisterRoleClass(FSourceRoleClasses, role, sourceType, baseName);
}

void TConvertSessionObjectFactory::RegisterDestRoleClass(const QString& role, const QString& destType, const QString& baseName) {
  RegisterRoleClass(FDestRoleClasses, role, destType, baseName);
}

QString TConvertSessionObjectFactory::TypeClass(const TRoleClasses& classes, const QString& type, const QString& role,
                                                const char* side, const char* typeWord) {
  const QString where = QStringLiteral("TConvertSessionObjectFactory.Get%1TypeClass ").arg(QLatin1String(side));
  const QString what = QStringLiteral(" Error %1/ClassType: ").arg(QLatin1String(typeWord)) + type + u'/' + role;
  const auto found = classes.constFind(role);
  if (found == classes.constEnd()) throw Exception(where + QStringLiteral("TryGetValue False") + what);
  // Csv and Tsv are looked up under Txt's registration, but the error text keeps the type asked
  // for. E.g. role SourceOptions with type Csv, when only Json is registered, throws
  // "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType:
  // Csv/SourceOptions". An unknown role throws "TryGetValue False" instead.
  const QString key = type == u"Csv" || type == u"Tsv" ? QStringLiteral("Txt") : type;
  for (const auto& entry : found.value())
    if (entry.first == key) return entry.second;
  throw Exception(where + QStringLiteral("Result Empty") + what);
}

QString TConvertSessionObjectFactory::GetSourceTypeClass(const QString& sourceType, const QString& role) const {
  return TypeClass(FSourceRoleClasses, sourceType, role, "Source", "SourceType");
}

QString TConvertSessionObjectFactory::GetDestTypeClass(const QString& destType, const QString& role) const {
  return TypeClass(FDestRoleClasses, destType, role, "Dest", "DestType");
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const QString& sourceType) const {
  auto options =
      TRttiUtil::CreateObjectAs<TSourceOptions>(QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceOptions"))));
  // Source options carry the factory's feedback, like the executors made above.
  options->SetFeedback(Feedback());
  return options;
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(const QString& sourceType) const {
  return TRttiUtil::CreateObjectAs<TSourceSetChoiceOptions>(
      QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceSetChoiceOptions"))));
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const QString& destType) const {
  const QString baseName = GetDestTypeClass(destType, QStringLiteral("DestOptions"));
  // The registry creates with no arguments, and table options take their database at construction.
  if (baseName == u"TableDestOptions")
    return std::make_unique<TTableDestOptions>(DestDBObjectFactory(), DestDBConvertObjectFactory());
  return TRttiUtil::CreateObjectAs<TDestOptions>(QualifiedName(baseName));
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions& options) const {
  // A 1-to-1 set wraps one source options of the source type. For N-to-1, every part is created
  // for the item type that SetItemType derives from the source type, not for the set type itself.
  // Other shapes throw.
  if (options.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(options.SourceType, NewSourceOptions(options.SourceType));
  if (options.IsNTo1()) {
    const QString itemType = TConvertTypeOptions::SetItemType(options.SourceType);
    return std::make_unique<TNItemSourceSetOptions>(itemType, TSourceOptions::SetTypeNTo1, NewSourceOptions(itemType),
                                                    NewSourceSetChoiceOptions(itemType));
  }
  ShapeError("NewSourceSetOptions", options);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& options) const {
  // Both shapes write to one destination, so both get a single-item destination set of the
  // destination type.
  if (options.Is1To1() || options.IsNTo1())
    return std::make_unique<T1ItemDestSetOptions>(options.DestType, NewDestOptions(options.DestType));
  ShapeError("NewDestSetOptions", options);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& options) const {
  if (options.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
  if (options.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
  ShapeError("NewItemMapOptions", options);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(std::unique_ptr<TConvertTypeOptions> options) {
  // The type text is copied before the options move into the session, whose constructor builds its
  // parts through this factory. The file setting registered for the type is attached afterwards.
  const QString convertType = options->ConvertType;
  auto session = std::make_unique<TConvertSession>(std::move(options), *this);
  session->SetFileSetting(GetFileSetting(convertType));
  return session;
}

bool TConvertSessionObjectFactory::IsFileType(const QString& type) {
  // Exact, case-sensitive match, e.g. "json" is not a file type. Csv and Tsv count here in their
  // own right, although role lookup maps them to Txt.
  static const QStringList types{QStringLiteral("Txt"),   QStringLiteral("Csv"), QStringLiteral("Tsv"),  QStringLiteral("Ini"),
                                 QStringLiteral("Excel"), QStringLiteral("Xml"), QStringLiteral("Json"), QStringLiteral("Rdf")};
  return types.contains(type);
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewSourceUIPackage(const QString& sourceType) const {
  return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceUIPackage"))));
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewSourceController(const QString& sourceType) const {
  return TRttiUtil::CreateObjectAs<TDataConvertController>(
      QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceController"))));
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewSourceSetChoiceUIPackage(const QString& sourceType) const {
  return TRttiUtil::CreateObjectAs<TUIPackage>(
      QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceSetChoiceUIPackage"))));
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewSourceSetChoiceController(const QString& sourceType) const {
  return TRttiUtil::CreateObjectAs<TDataConvertController>(
      QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceSetChoiceController"))));
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewDestUIPackage(const QString& destType) const {
  return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(GetDestTypeClass(destType, QStringLiteral("DestUIPackage"))));
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewDestController(const QString& destType) const {
  return TRttiUtil::CreateObjectAs<TDataConvertController>(
      QualifiedName(GetDestTypeClass(destType, QStringLiteral("DestController"))));
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewSourceAreaUIPackage(const TConvertTypeOptions& options) const {
  // Same item-type rule as NewSourceSetOptions: an N-to-1 source area pairs the item type's
  // set-choice package with its source package.
  if (options.Is1To1()) return NewSourceUIPackage(options.SourceType);
  if (options.IsNTo1()) {
    const QString itemType = TConvertTypeOptions::SetItemType(options.SourceType);
    return std::make_unique<TNItemSourceSetUIPackage>(itemType, TSourceOptions::SetTypeNTo1, NewSourceSetChoiceUIPackage(itemType),
                                                      NewSourceUIPackage(itemType));
  }
  ShapeError("NewSourceAreaUIPackage", options);
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewDestAreaUIPackage(const TConvertTypeOptions& options) const {
  if (options.Is1To1() || options.IsNTo1()) return NewDestUIPackage(options.DestType);
  ShapeError("NewDestAreaUIPackage", options);
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewSourceSetController(const TConvertTypeOptions& options) const {
  if (options.Is1To1())
    return std::make_unique<T1ItemSourceSetController>(options.SourceType, NewSourceController(options.SourceType));
  if (options.IsNTo1()) {
    const QString itemType = TConvertTypeOptions::SetItemType(options.SourceType);
    return std::make_unique<TNItemSourceSetController>(itemType, TSourceOptions::SetTypeNTo1, NewSourceSetChoiceController(itemType),
                                                       NewSourceController(itemType));
  }
  ShapeError("NewSourceSetController", options);
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewDestSetController(const TConvertTypeOptions& options) const {
  if (options.Is1To1() || options.IsNTo1())
    return std::make_unique<T1ItemDestSetController>(options.DestType, NewDestController(options.DestType));
  ShapeError("NewDestSetController", options);
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewExecuteUIPackage(const TConvertTypeOptions& options) const {
  // Unlike the set creators, this and NewExcuteController also accept N-to-N, giving it the N-item
  // convert step.
  if (options.Is1To1()) return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(QStringLiteral("ConvertExecuteUIPackage")));
  if (options.IsNTo1() || options.IsNToN())
    return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(QStringLiteral("NItemConvertExecuteUIPackage")));
  ShapeError("NewExecuteUIPackage", options);
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewExcuteController(const TConvertTypeOptions& options) {
  // The controller borrows this factory, which later makes its executor each time a session is
  // set.
  if (options.Is1To1()) return std::make_unique<TConvertSessionExecuteController>(*this);
  if (options.IsNTo1() || options.IsNToN()) return std::make_unique<TNItemConvertSessionExecuteController>(*this);
  ShapeError("NewExcuteController", options);
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewItemMapUIPackage(const TConvertTypeOptions& options) const {
  if (options.Is1To1() || options.IsNTo1()) return std::make_unique<TNullItemMapUIPackage>();
  ShapeError("NewItemMapUIPackage", options);
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewItemMapController(const TConvertTypeOptions& options) const {
  // Returns null for other shapes instead of throwing, unlike NewItemMapUIPackage.
  if (options.Is1To1() || options.IsNTo1()) return std::make_unique<TNullItemMapController>();
  return nullptr;
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewPreviewUIPackage(const TConvertTypeOptions& options) const {
  // Only a Table destination gets a grid preview; any other destination gets an empty part package
  // and, below, a null preview controller.
  if (options.DestType == u"Table")
    return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(QStringLiteral("GridPreviewUIPackage")));
  return std::make_unique<TPartUIPackage>();
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewPreviewController(const TConvertTypeOptions& options) const {
  if (options.DestType == u"Table") return std::make_unique<TGridPreviewController>();
  return std::make_unique<TNullPreviewController>();
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewFieldMapUIPackage(const TConvertTypeOptions& options) const {
  // The two set destinations get an empty field map part; every other destination gets the field
  // map package.
  if (options.DestType == u"MongoCollectionSet" || options.DestType == u"TableSet") return std::make_unique<TPartUIPackage>();
  return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(QStringLiteral("FieldMapUIPackage")));
}

std::unique_ptr<TFieldMapController> TConvertSessionObjectFactory::NewFieldMapRules(const TConvertTypeOptions& options) const {
  // The base rules cover only the set destinations and throw for anything else, so a factory with
  // other destinations must override this. The error names NewFieldMapController, the caller.
  if (options.DestType == u"MongoCollectionSet" || options.DestType == u"TableSet")
    return std::make_unique<TNullFieldMapController>();
  ShapeError("NewFieldMapController", options);
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewFieldMapController(const TConvertTypeOptions& options) const {
  // Takes whatever the possibly overridden NewFieldMapRules returns, so it throws for the same
  // destinations.
  return std::make_unique<TFieldMapConvertController>(NewFieldMapRules(options));
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewRowsSelectUIPackage() const {
  return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(QStringLiteral("ConvertRowsSelectUIPackage")));
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewMiscUIPackage() const {
  return TRttiUtil::CreateObjectAs<TUIPackage>(QualifiedName(QStringLiteral("ConvertMiscUIPackage")));
}

std::unique_ptr<TConvertUIPackage> TConvertSessionObjectFactory::NewConvertUIPackage(const TConvertTypeOptions& options) {
  return std::make_unique<TConvertUIPackage>(*this, options);
}

std::unique_ptr<TConvertSessionViewConfiguration> TConvertSessionObjectFactory::NewViewConfiguration(TConvertSession& session,
                                                                                                     TConvertUIPackage& package,
                                                                                                     TSessionManager* manager) {
  return std::make_unique<TConvertSessionViewConfiguration>(*this, session, package, manager);
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewStepDialog(const QString& className, TObject* owner) {
  return TRttiUtil::CreateComponent(QualifiedName(className), owner);
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::CreateStepDialog(const QString& itemType, const QString& step,
                                                                        TObject* owner) const {
  // Summary and Convert have common dialogs, and the convert dialog depends on whether the item
  // type is a set type. Any other step throws with both values, e.g. "Error ItemType/DlgType:
  // Json/Source".
  if (step == u"Summary") return NewStepDialog(QStringLiteral("SimpleSummaryDlg"), owner);
  if (step == u"Convert")
    return NewStepDialog(TConvertTypeOptions::IsSetType(itemType) ? QStringLiteral("OutputAllDlg") : QStringLiteral("OutputDlg"), owner);
  throw Exception(QStringLiteral("Error ItemType/DlgType: ") + itemType + u'/' + step);
}

// Registration runs here, from the subclass's constructor, so it is this factory's registrations
// that fill the registries.
TJsonToDBSessionObjectFactory::TJsonToDBSessionObjectFactory() { Initialize(); }

std::unique_ptr<TFieldMapController> TJsonToDBSessionObjectFactory::NewFieldMapRules(const TConvertTypeOptions& options) const {
  // Table destinations get table field map rules; any other destination falls back to the base
  // rules.
  if (options.DestType == u"Table") return std::make_unique<TTableFieldMapController>();
  return TConvertSessionObjectFactory::NewFieldMapRules(options);
}

std::unique_ptr<TObject> TJsonToDBSessionObjectFactory::CreateStepDialog(const QString& itemType, const QString& step,
                                                                         TObject* owner) const {
  struct TStep {
    const char16_t* Step;
    const char16_t* ItemType;
    const char* Dialog;
  };
  static const TStep steps[] = {
      {u"Source", u"Json", "OpenJsonDlg"},      {u"SourceFirst", u"JsonSet", "OpenJsonDlg"},
      {u"SourceSet", u"JsonSet", "OpenFolderDlg"}, {u"Dest", u"Table", "SetTableDlg"},
      {u"Summary", u"Table", "PreviewSummaryDlg"},
  };
  for (const TStep& entry : steps) {
    // Both step and item type must match, and the first matching row wins. E.g. SourceSet with
    // JsonSet gives OpenFolderDlg, while Summary with Json finds no row here and the base gives
    // SimpleSummaryDlg.
    if (step != entry.Step || itemType != entry.ItemType) continue;
    std::unique_ptr<TObject> dialog = NewStepDialog(QLatin1String(entry.Dialog), owner);
    // Dialogs that take file masks start with the folder choice's default masks.
    if (auto* masks = dynamic_cast<TFileMasksStep*>(dialog.get())) masks->SetFileMasks(TFolderChoiceTexts::DefaultFileMasks);
    return dialog;
  }
  return TConvertSessionObjectFactory::CreateStepDialog(itemType, step, owner);
}

void TJsonToDBSessionObjectFactory::RegisterExtensions() {
  // LoadSession relies on these: a .jif file loads as JsonToTable and a .jin file as
  // JsonSetToTable.
  FFileTypes.RegisterExtension(QStringLiteral(".jif"), QStringLiteral("JsonToTable"));
  FFileTypes.RegisterExtension(QStringLiteral(".jin"), QStringLiteral("JsonSetToTable"));
}

void TJsonToDBSessionObjectFactory::RegisterFileSettings() {
  // NewSession attaches the setting registered here for the session's convert type.
  FFileTypes.RegisterFileSetting(QStringLiteral("JsonToTable"), TSessionFileSetting::JsonToTable());
  FFileTypes.RegisterFileSetting(QStringLiteral("JsonSetToTable"), TSessionFileSetting::JsonSetToTable());
}

void TJsonToDBSessionObjectFactory::RegisterRoleClasses() {
  // Only Json sources and Table destinations are registered, so any other type fails in TypeClass.
  // Options classes are also registered with RTTI under the same qualified name that QualifiedName
  // builds, so they can be created by name.
  const QString json = QStringLiteral("Json");
  const QString table = QStringLiteral("Table");
  RegisterSourceRoleClass(QStringLiteral("SourceUIPackage"), json, QStringLiteral("JsonSourceUIPackage"));
  RegisterSourceRoleClass(QStringLiteral("SourceOptions"), json, QStringLiteral("JsonSourceOptions"));
  TRttiUtil::RegisterClass<TJsonSourceOptions>(QStringLiteral("UJsonSourceOptions.TJsonSourceOptions"));
  RegisterSourceRoleClass(QStringLiteral("SourceController"), json, QStringLiteral("JsonSourceController"));
  RegisterDestRoleClass(QStringLiteral("DestUIPackage"), table, QStringLiteral("TableDestUIPackage"));
  RegisterDestRoleClass(QStringLiteral("DestOptions"), table, QStringLiteral("TableDestOptions"));
  TRttiUtil::RegisterClass<TTableDestOptions>(QStringLiteral("UTableDestOptions.TTableDestOptions"));
  RegisterDestRoleClass(QStringLiteral("DestController"), table, QStringLiteral("TableDestController"));
  // The Json set-choice roles point to the folder choice classes, which the N-to-1 creators ask
  // for under the item type.
  RegisterSourceRoleClass(QStringLiteral("SourceSetChoiceUIPackage"), json, QStringLiteral("FolderChoiceUIPackage"));
  RegisterSourceRoleClass(QStringLiteral("SourceSetChoiceOptions"), json, QStringLiteral("FolderChoiceOptions"));
  TRttiUtil::RegisterClass<TFolderChoiceOptions>(QStringLiteral("UFolderChoiceOptions.TFolderChoiceOptions"));
  RegisterSourceRoleClass(QStringLiteral("SourceSetChoiceController"), json, QStringLiteral("FolderChoiceController"));
}

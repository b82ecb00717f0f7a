#pragma once
// The one place that knows which session types exist and which classes serve a source or
// destination type. Everything else asks it by convert type or by role: the session and its
// models, the executor and outputer of a run. Classes are found by role and type as base names
// ("JsonSourceOptions") and created through the class registry ("UJsonSourceOptions.TJsonSourceOptions").
//
// What the application hands it (borrowed, valid until it is handed something else): the
// destination database's factories, which every table destination it creates is bound to, and
// the feedback of the runs, which its source options and executors are given.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <memory>

#include "platform/UObject.h"
#include "session/USessionFileTypes.h"

class TConvertFeedback;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertUIPackage;
class TDataConvertController;
class TFieldMapController;
class TSessionManager;
class TUIPackage;
class TConvertTypeOptions;
class TDBConvertObjectFactory;
class TDBObjectFactory;
class TDestOptions;
class TDestSetOptions;
class TItemMapOptions;
class TOutputer;
class TSessionExecutor;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;

class TSessionObjectFactory : public TObject {
 public:
  virtual bool IsSessionFile(const QString& fileName) const = 0;
  // The session of the file's type, loaded; the caller owns it. Throws what loading throws.
  virtual std::unique_ptr<TConvertSession> LoadSession(const QString& fileName) = 0;
  virtual std::unique_ptr<TSessionExecutor> CreateExecutor(const QString& sessionFile) = 0;
  // A log outputer writing to logFile (no file when empty).
  virtual std::unique_ptr<TOutputer> CreateOutputer(const QString& sessionFile, const QString& logFile) = 0;

  // Either may be null: no destination database (table destinations then cannot prepare or write).
  void SetDestDatabase(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory) {
    FDestDBObjectFactory = factory;
    FDestDBConvertObjectFactory = convertFactory;
  }
  TDBObjectFactory* DestDBObjectFactory() const { return FDestDBObjectFactory; }
  TDBConvertObjectFactory* DestDBConvertObjectFactory() const { return FDestDBConvertObjectFactory; }
  // None: runs unattended.
  void SetFeedback(TConvertFeedback* feedback) { FFeedback = feedback; }
  TConvertFeedback* Feedback() const { return FFeedback; }

 private:
  TDBObjectFactory* FDestDBObjectFactory = nullptr;                // not owned
  TDBConvertObjectFactory* FDestDBConvertObjectFactory = nullptr;  // not owned
  TConvertFeedback* FFeedback = nullptr;                           // not owned
};

class TConvertSessionObjectFactory : public TSessionObjectFactory {
 public:
  bool IsSessionFile(const QString& fileName) const override { return FFileTypes.IsSessionFile(fileName); }
  std::unique_ptr<TConvertSession> LoadSession(const QString& fileName) override;
  // A TConvertSessionExecutor with the factory's feedback.
  std::unique_ptr<TSessionExecutor> CreateExecutor(const QString& sessionFile) override;
  std::unique_ptr<TOutputer> CreateOutputer(const QString& sessionFile, const QString& logFile) override;

  TSessionFileSetting GetFileSetting(const QString& sessionType) const { return FFileTypes.GetFileSetting(sessionType); }
  QString GetConvertTypeOfExtension(const QString& extension) const { return FFileTypes.GetConvertTypeOfExtension(extension); }

  // The class base name of a role for a source / destination type. Throws
  // "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: t/r"
  // for an unknown role and "... Result Empty Error ..." for a type the role has no class for.
  QString GetSourceTypeClass(const QString& sourceType, const QString& role) const;
  QString GetDestTypeClass(const QString& destType, const QString& role) const;

  // With the factory's feedback.
  std::unique_ptr<TSourceOptions> NewSourceOptions(const QString& sourceType) const;
  std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const QString& sourceType) const;
  // The base name "TableDestOptions" is created directly, bound to the factory's destination
  // database; any other through the class registry.
  std::unique_ptr<TDestOptions> NewDestOptions(const QString& destType) const;
  // By the shape of the convert type; throw "TConvertSessionObjectFactory.New...Options Error
  // ConvertTypeOptions: " + its ConvertTypeText for a shape this program has none for.
  std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& options) const;
  std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& options) const;
  std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& options) const;
  // A new session with the file setting of its convert type.
  std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> options);

  // "Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf".
  static bool IsFileType(const QString& type);

  // The wizard's pieces. Packages, controllers and dialogs of a source or destination type are
  // created by the class base name of their role through the class registry (the window classes
  // are registered by the window run, the controllers with the program's classes); the caller owns
  // what is returned. Each throws the role lookup's or the registry's error.
  std::unique_ptr<TUIPackage> NewSourceUIPackage(const QString& sourceType) const;
  std::unique_ptr<TDataConvertController> NewSourceController(const QString& sourceType) const;
  std::unique_ptr<TUIPackage> NewSourceSetChoiceUIPackage(const QString& sourceType) const;
  std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const QString& sourceType) const;
  std::unique_ptr<TUIPackage> NewDestUIPackage(const QString& destType) const;
  std::unique_ptr<TDataConvertController> NewDestController(const QString& destType) const;
  // By the shape of the convert type; throw "TConvertSessionObjectFactory.<creator> Error
  // ConvertTypeOptions: " + its ConvertTypeText for a shape without one.
  std::unique_ptr<TUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions& options) const;
  std::unique_ptr<TUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions& options) const;
  std::unique_ptr<TDataConvertController> NewSourceSetController(const TConvertTypeOptions& options) const;
  std::unique_ptr<TDataConvertController> NewDestSetController(const TConvertTypeOptions& options) const;
  std::unique_ptr<TUIPackage> NewExecuteUIPackage(const TConvertTypeOptions& options) const;
  // The executor it runs comes from this factory.
  std::unique_ptr<TDataConvertController> NewExcuteController(const TConvertTypeOptions& options);
  std::unique_ptr<TUIPackage> NewItemMapUIPackage(const TConvertTypeOptions& options) const;
  // None for a shape without an item map controller.
  std::unique_ptr<TDataConvertController> NewItemMapController(const TConvertTypeOptions& options) const;
  // By the destination type: the grid preview for "Table", else a plain package / a null preview.
  std::unique_ptr<TUIPackage> NewPreviewUIPackage(const TConvertTypeOptions& options) const;
  std::unique_ptr<TDataConvertController> NewPreviewController(const TConvertTypeOptions& options) const;
  // A plain package for "MongoCollectionSet" and "TableSet", else the column map grid's package.
  std::unique_ptr<TUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions& options) const;
  // The column map controller over the rules of NewFieldMapRules.
  std::unique_ptr<TDataConvertController> NewFieldMapController(const TConvertTypeOptions& options) const;
  // The summary step's rows and misc controls.
  std::unique_ptr<TUIPackage> NewRowsSelectUIPackage() const;
  std::unique_ptr<TUIPackage> NewMiscUIPackage() const;
  std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& options);
  // Both borrowed and must outlive the configuration; manager runs the save flow (may be null).
  std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(TConvertSession& session, TConvertUIPackage& package,
                                                                         TSessionManager* manager);
  // A step dialog (a window class) for the item type and step, created with owner. Throws
  // "Error ItemType/DlgType: " + itemType + "/" + step for a combination without one.
  virtual std::unique_ptr<TObject> CreateStepDialog(const QString& itemType, const QString& step, TObject* owner) const;
  // When false the column map grid hides one of its columns.
  virtual bool FieldMapShowsAllColumns() const { return true; }

 protected:
  // Runs the registration steps; the concrete factory calls it from its constructor.
  void Initialize();
  virtual void RegisterExtensions() = 0;
  virtual void RegisterFileSettings() = 0;
  virtual void RegisterRoleClasses() = 0;
  // The rules of the column map: a null map for "MongoCollectionSet" and "TableSet", otherwise
  // "TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: " + ConvertTypeText.
  virtual std::unique_ptr<TFieldMapController> NewFieldMapRules(const TConvertTypeOptions& options) const;
  // The step dialog of the qualified class name.
  static std::unique_ptr<TObject> NewStepDialog(const QString& className, TObject* owner);

  // A second registration for the same role and type replaces the first.
  void RegisterSourceRoleClass(const QString& role, const QString& sourceType, const QString& baseName);
  void RegisterDestRoleClass(const QString& role, const QString& destType, const QString& baseName);

  TSessionFileTypes FFileTypes;

 private:
  using TRoleClasses = QMap<QString, QList<QPair<QString, QString>>>;  // role -> (type, base name)
  static QString TypeClass(const TRoleClasses& classes, const QString& type, const QString& role, const char* side,
                           const char* typeWord);
  static void RegisterRoleClass(TRoleClasses& classes, const QString& role, const QString& type, const QString& baseName);

  TRoleClasses FSourceRoleClasses;
  TRoleClasses FDestRoleClasses;
};

// This program's two session types: "JsonToTable" (.jif, one JSON file into one table) and
// "JsonSetToTable" (.jin, every matching file of a folder into one table).
class TJsonToDBSessionObjectFactory : public TConvertSessionObjectFactory {
 public:
  TJsonToDBSessionObjectFactory();

 protected:
  void RegisterExtensions() override;
  void RegisterFileSettings() override;
  void RegisterRoleClasses() override;
  // TTableFieldMapController for "Table".
  std::unique_ptr<TFieldMapController> NewFieldMapRules(const TConvertTypeOptions& options) const override;

 public:
  // The JSON and table steps, then the inherited ones.
  std::unique_ptr<TObject> CreateStepDialog(const QString& itemType, const QString& step, TObject* owner) const override;
};

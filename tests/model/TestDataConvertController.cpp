// The controller base of the wizard's steps: loading, saving, validating and change reports, with a
// model and a view that record what happens to them.

#include <gtest/gtest.h>

#include <QStringList>

#include "model/UDataConvertController.h"
#include "model/UDataConvertModel.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

namespace {

QStringList Events;

class TRecordingModel : public TDataConvertModel {
 public:
  void SaveToIni(TIniFile&, const QString&) const override {}
  void LoadFromIni(const TIniFile&, const QString&) override {}
  bool IsSameAs(const TDataConvertModel&) const override { return true; }
  void Prepare() override { Events.append("prepare"); }
};

class TRecordingView : public TDataConvertView {
 public:
  bool Valid = true;
  bool Validate() override {
    Events.append("view check");
    return Valid;
  }
  void UserChanges() { Changed(); }
};

class TRecordingController : public TDataConvertController {
 public:
  explicit TRecordingController(QString name) : Name(std::move(name)) {}
  QString Name;
  bool Fails = false;
  bool ModelValid = true;
  void CreateView() override {
    auto view = std::make_unique<TRecordingView>();
    RecordingView = view.get();
    SetView(std::move(view));
  }
  void InitUIForSubControllers() override {}
  void ModelToView() override {
    Events.append(Name + " to view");
    if (Fails) throw Exception("no such column");
  }
  void ViewToModel() override {
    Events.append(Name + " to model");
    if (Fails) throw Exception("no such column");
  }
  bool CheckModel() override {
    Events.append(Name + " check");
    return ModelValid;
  }
  TRecordingView* RecordingView = nullptr;
};

class TMemoryAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

class DataConvertControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events.clear();
    TLog::GetLogger().AddAppender(&Log);
    Parent.SetModel(&Model);
    Parent.AddSubController(&Child);
    Parent.Init(nullptr);
    Child.Init(nullptr);
  }
  void TearDown() override { TLog::GetLogger().RemoveAppender(&Log); }

  TRecordingModel Model;
  TRecordingController Parent{"parent"};
  TRecordingController Child{"child"};
  TMemoryAppender Log;
};

TEST_F(DataConvertControllerTest, LoadingFillsTheViewBeforeTheSubControllersAndSavingAfterThem) {
  Parent.LoadSessionOptions();
  Parent.SaveSessionOptions();
  EXPECT_EQ(Events, QStringList({"parent to view", "child to view", "child to model", "parent to model"}));
}

TEST_F(DataConvertControllerTest, AFailureIsLoggedWithTheClassAndReportedAsTheSessionsFailure) {
  Child.Fails = true;
  const auto message = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const Exception& error) {
      return error.Message();
    }
    return QStringLiteral("no error");
  };
  EXPECT_EQ(message([&] { Parent.LoadSessionOptions(); }), "Can not load session");
  EXPECT_EQ(message([&] { Parent.SaveSessionOptions(); }), "Can not save session");
  const QString log = Log.Texts.join('\n');
  EXPECT_TRUE(log.contains("Class: TRecordingController.LoadSessionOptions, no such column")) << log.toStdString();
  EXPECT_TRUE(log.contains("Class: TRecordingController.SaveSessionOptions, no such column")) << log.toStdString();
}

TEST_F(DataConvertControllerTest, ValidationStopsAtTheFirstFailure) {
  EXPECT_TRUE(Parent.Validate());
  EXPECT_EQ(Events, QStringList({"view check", "parent check", "view check", "child check"}));
  const struct {
    bool ViewValid, ModelValid, ChildValid;
    QStringList Expected;
  } cases[] = {
      {false, true, true, {"view check"}},
      {true, false, true, {"view check", "parent check"}},
      {true, true, false, {"view check", "parent check", "view check", "child check"}},
  };
  for (const auto& c : cases) {
    Events.clear();
    Parent.RecordingView->Valid = c.ViewValid;
    Parent.ModelValid = c.ModelValid;
    Child.ModelValid = c.ChildValid;
    EXPECT_FALSE(Parent.Validate());
    EXPECT_EQ(Events, c.Expected);
  }
}

TEST_F(DataConvertControllerTest, AChangeOfTheViewReachesTheModelAndTheWizardButNotWhileTheViewIsFilled) {
  int notified = 0;
  Parent.OnChange = [&] { Events.append("wizard"); ++notified; };
  Parent.RecordingView->UserChanges();
  EXPECT_EQ(Events, QStringList({"parent to model", "prepare", "wizard"}));
  Events.clear();
  {
    TViewUpdate update(Parent.View());
    Parent.RecordingView->UserChanges();
  }
  EXPECT_TRUE(Events.isEmpty());
  Parent.SaveAndNotify();
  EXPECT_EQ(Events, QStringList({"child to model", "parent to model", "prepare", "wizard"}));
  EXPECT_EQ(notified, 2);
}

TEST(DataConvertController, SubControllersNeedAControllerThatInitialisesThem) {
  TDataConvertController parent, child;
  parent.AddSubController(&child);
  try {
    parent.Init(nullptr);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Should inherited InitUIForSubControllers for TDataConvertController");
  }
}

}  // namespace

/*
 * Tests the save path of a session: the save dialog's check of a typed name, the manager's
 * ask-to-save and save-as flow, and the agent a wizard uses to save on close and to load. Canned
 * dialog and view classes answer in place of the user and record every question, caption, message
 * and error. Each step can then be checked by what it asked, showed and wrote.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSessionSupport.h"
#include "TestSupport.h"
#include "platform/UException.h"
#include "session/UConvertSessionSaveLoadAgent.h"
#include "session/USaveSessionDialogLogic.h"
#include "session/USessionManager.h"
#include "session/USessionSaver.h"

namespace {

// Canned answers. The save dialog "types" each name in turn and presses Button until Accept
// takes one; the messages it would have shown are kept.
class TCannedDialogs : public TSessionSaveDialogs {
 public:
  bool AskYesNo(const QString& question) override {
    Questions.append(question);
    return AnswerYes;
  }
  // Records the caption and the preset name, filter and extension, then offers each typed name to
  // Accept. A rejected name's message is kept and the next name is tried, and running out of names
  // counts as Cancel.
  TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) override {
    Captions.append(dialog.Caption);
    Presets.append(dialog.FileName + " | " + dialog.FileFilter + " | " + dialog.DefaultExtension);
    // Cancel returns before any name is tried, so TypedNames is ignored.
    if (Button == TSaveDialogResult::Cancel) return Button;
    for (const QString& name : TypedNames) {
      dialog.FileName = name;
      QString message;
      if (dialog.Accept(&message)) return Button;
      Messages.append(message);
    }
    return TSaveDialogResult::Cancel;
  }
  void ShowError(const QString& message) override { Errors.append(message); }
  // Records the session file the batch dialog would be shown for.
  void ShowBatchDialogForSession(TLogonBatchFileCreator*, const QString& sessionFile) override {
    BatchDialogs.append(sessionFile);
  }

  bool AnswerYes = true;
  TSaveDialogResult Button = TSaveDialogResult::Ok;
  QStringList TypedNames;
  QStringList Questions, Captions, Presets, Messages, Errors, BatchDialogs;
};

class TCannedViews : public TConvertSessionViewMapper {
 public:
  void ViewsToSession() override {
    ++ViewsToSessionCount;
    // Fail makes the copy from views to session throw, to test how each caller handles it.
    if (Fail) throw Exception("Can not save session");
  }
  void SessionToViews() override { ++SessionToViewsCount; }
  bool ValidateViews() override { return Valid; }

  bool Valid = true;
  bool Fail = false;
  int ViewsToSessionCount = 0;
  int SessionToViewsCount = 0;
};

// An empty dataFile gives a session with no source, which the manager treats as blank.
std::unique_ptr<TModelSession> NewSession(const QString& dataFile) {
  auto session = std::make_unique<TModelSession>("JsonToTable");
  session->SetFileSetting(TSessionFileSetting::JsonToTable());
  session->Source.SetSourceFile(dataFile);
  return session;
}

QString WriteData(const QString& folder) {
  WriteBytes(folder + "/d.json", R"([{"a":1}])");
  return folder + "/d.json";
}

}  // namespace

TEST(SaveSessionDialog, ChecksTheNameBeforeItCloses) {
  const QString folder = MakeTestFolder("save-dialog");
  const QString documents = TestHome() + "/Documents/Quillmarrow/";
  WriteBytes(folder + "/exists.jif", "[Load]\nA=1\n");
  WriteBytes(folder + "/plainfile", "x");
  QDir().mkpath(folder + "/folder.jif");
  // "   " is rejected and left unchanged. " my session " is trimmed, its space becomes "_", and it
  // goes into the documents folder with ".jif" added. "a b.old" keeps its own extension. A full
  // path keeps its spaces and only gains ".jif". A path under a plain file fails with the system's
  // reason, and a folder named like a session file is rejected.
  const struct {
    QString Typed;
    bool Accepted;
    QString Result;   // the name put back into the field
    QString Message;
  } cases[] = {
      {"   ", false, "   ", "Please choose/enter Sessoin file."},
      {" my session ", true, documents + "my_session.jif", ""},
      {"a b.old", true, documents + "a_b.old", ""},
      {folder + "/with space", true, folder + "/with space.jif", ""},
      {folder + "/exists.jif", true, folder + "/exists.jif", ""},
      {folder + "/plainfile/x", false, folder + "/plainfile/x.jif",
       "Can not create Session file \"" + folder + "/plainfile/x.jif\": Not a directory, please select another file."},
      {folder + "/folder.jif", false, folder + "/folder.jif", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    TSaveSessionDialogLogic dialog;
    dialog.DefaultExtension = "jif";
    dialog.FileName = c.Typed;
    QString message;
    EXPECT_EQ(dialog.Accept(&message), c.Accepted);
    EXPECT_EQ(dialog.FileName, c.Result);
    // The message is compared only where one is given. The folder case just needs some message.
    if (!c.Message.isEmpty()) {
      EXPECT_EQ(message, c.Message);
    }
    if (!c.Accepted) {
      EXPECT_FALSE(message.isEmpty());
    }
  }
  // Accepting a new name creates the file with a single newline.
  EXPECT_EQ(ReadBytes(documents + "my_session.jif"), "\n");  // created to prove the place can be written
  EXPECT_EQ(ReadBytes(folder + "/exists.jif"), "[Load]\nA=1\n");  // an existing file is left alone
}

TEST(SessionSaver, AsksOnlyForModifiedSessionsThatAreNotBlank) {
  const QString folder = MakeTestFolder("saver-ask");
  TCannedDialogs dialogs;
  TSessionManager manager;
  manager.SetDialogs(&dialogs);

  auto blank = NewSession(QString());
  // A blank session returns false without asking.
  EXPECT_FALSE(manager.QuerySave(blank.get()));
  EXPECT_TRUE(dialogs.Questions.isEmpty());

  auto session = NewSession(WriteData(folder));
  EXPECT_TRUE(manager.QuerySave(session.get()));
  EXPECT_EQ(dialogs.Questions.value(0), "Save changed session now?\r\nFrom : " + folder + "/d.json\r\nTo : test");
  dialogs.AnswerYes = false;
  EXPECT_FALSE(manager.QuerySave(session.get()));

  // After saving, the session counts as unmodified, so it is not asked about again.
  session->SaveToFile(folder + "/s.jif");
  dialogs.Questions.clear();
  EXPECT_FALSE(manager.QuerySave(session.get()));  // saved and untouched
  EXPECT_TRUE(dialogs.Questions.isEmpty());

  // A manager with no dialogs never asks and returns false, even for a changed session.
  TSessionManager noWindow;  // a command-line run asks nothing
  session->Rows.LoadRows = 3;
  EXPECT_FALSE(noWindow.QuerySave(session.get()));
}

TEST(SessionManager, SaveAsSavesToTheAcceptedNameAndOffersTheBatchFile) {
  const QString folder = MakeTestFolder("saver-saveas");
  TCannedDialogs dialogs;
  TSessionManager manager;
  manager.SetDialogs(&dialogs);
  auto session = NewSession(WriteData(folder));

  // The empty name is rejected first and its message kept. The second name then gains ".jif".
  dialogs.TypedNames = {"", folder + "/first"};
  EXPECT_TRUE(manager.SaveAs(session.get()));
  EXPECT_EQ(dialogs.Captions.value(0), "Save Session (From : " + folder + "/d.json  To : test)");
  // The first save starts with an empty name field.
  EXPECT_EQ(dialogs.Presets.value(0), " | 1 To 1 Json Import Session (*.jif)|*.jif | jif");
  EXPECT_EQ(dialogs.Messages, QStringList{"Please choose/enter Sessoin file."});
  EXPECT_EQ(session->FileName, folder + "/first.jif");
  EXPECT_TRUE(ReadBytes(folder + "/first.jif").startsWith("\n[Load]\nConvertType=JsonToTable\n"));
  EXPECT_TRUE(dialogs.BatchDialogs.isEmpty());

  // This button saves, then offers the batch dialog for the newly saved file.
  dialogs.Button = TSaveDialogResult::OkAndMakeBatchFile;
  dialogs.TypedNames = {folder + "/second.jif"};
  EXPECT_TRUE(manager.SaveAs(session.get()));
  // The second dialog starts from the session's current file name.
  EXPECT_EQ(dialogs.Presets.value(1).section(" | ", 0, 0), folder + "/first.jif");
  EXPECT_EQ(dialogs.BatchDialogs, QStringList{folder + "/second.jif"});

  // Cancel saves nothing; the answer is whether the session has a file.
  auto fresh = NewSession(WriteData(folder));
  dialogs.Button = TSaveDialogResult::Cancel;
  // With no file yet the answer is false. The saved session answers true, and no further batch
  // dialog is offered.
  EXPECT_FALSE(manager.SaveAs(fresh.get()));
  EXPECT_TRUE(manager.SaveAs(session.get()));
  EXPECT_EQ(dialogs.BatchDialogs.size(), 1);
}

TEST(SaveLoadAgent, SaveIfChangedLetsTheWizardCloseUnlessValidationOrTheSaveFails) {
  const QString folder = MakeTestFolder("agent");
  TCannedDialogs dialogs;
  TSessionManager manager;
  manager.SetDialogs(&dialogs);
  TCannedViews views;
  auto session = NewSession(WriteData(folder));
  TConvertSessionSaveLoadAgent agent(session.get(), &views, &manager);

  // "No" still copies the views into the session once, and then lets the wizard close.
  dialogs.AnswerYes = false;  // "No": close without saving
  EXPECT_TRUE(agent.SaveIfChanged());
  EXPECT_EQ(views.ViewsToSessionCount, 1);
  EXPECT_TRUE(session->FileName.isEmpty());

  dialogs.AnswerYes = true;
  views.Valid = false;
  // Invalid views keep the wizard open.
  EXPECT_FALSE(agent.SaveIfChanged());
  views.Valid = true;

  views.Fail = true;  // errors before the question are swallowed
  // A throw from the copy to the session is swallowed, and the wizard may close.
  EXPECT_TRUE(agent.SaveIfChanged());
  views.Fail = false;

  // The user said "Yes" and chose a name, but the save fails half-way: the wizard stays open with
  // the message instead of closing over the unsaved changes.
  session->Misc.LogFile = QString(200000, u'x');
  dialogs.TypedNames = {folder + "/full.jif"};
  bool closes = true;
  // A 200000-character value cannot fit under a 65536-byte limit, so the write fails partway and
  // its error is shown.
  WithFileSizeLimit(65536, [&] { closes = agent.SaveIfChanged(); });
  EXPECT_FALSE(closes);
  EXPECT_EQ(dialogs.Errors, QStringList{"Unable to write to " + folder + "/full.jif"});
  session->Misc.LogFile.clear();

  dialogs.TypedNames = {folder + "/ok.jif"};
  EXPECT_TRUE(agent.SaveIfChanged());
  EXPECT_EQ(session->FileName, folder + "/ok.jif");
  // The successful save adds no error.
  EXPECT_EQ(dialogs.Errors.size(), 1);

  views.Valid = false;
  EXPECT_FALSE(agent.Save());
  views.Valid = true;
  EXPECT_TRUE(agent.Save());
  TModelSession loaded("JsonToTable");
  loaded.SetFileSetting(TSessionFileSetting::JsonToTable());
  TConvertSessionSaveLoadAgent loader(&loaded, &views, &manager);
  loader.Load(folder + "/ok.jif");
  EXPECT_EQ(views.SessionToViewsCount, 1);
  // Loading fills the views once, and the loaded session compares the same as the saved one.
  EXPECT_TRUE(loaded.IsSameAs(*session));
}

// A whole 1 To 1 import through the real steps, as a person makes it: a nested JSON document
// chosen and its records picked in the tree, a new SQLite table made in the "Create Table"
// dialog, the run, the session saved and the wizard closed; then the session reopened and run
// again. Nothing stands in for a step.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TestFeedback.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UUniQuery.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "json/UJsonNodeCache.h"
#include "model/UConvertTypeOptions.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USaveSessionDialogLogic.h"
#include "session/USessionManager.h"
#include "session/USessionSaveDialogs.h"
#include "ui/UConvertWizard.h"
#include "ui/UCreateTableForm.h"
#include "ui/UMessageBoxes.h"
#include "ui/USetTableDlg.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"

namespace {

const QByteArray OrdersJson = R"({
  "shop": "Corner Books",
  "data": {
    "orders": [
      {"id": 1, "date": "2024-03-01", "total": 19.5},
      {"id": 2, "date": "2024-03-02", "total": 7},
      {"id": 3, "date": "2024-03-05", "total": 42.25}
    ]
  }
})";

struct TAnswers : TSessionSaveDialogs {
  bool AskYesNo(const QString& question) override {
    Questions.append(question);
    return false;
  }
  TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) override {
    dialog.FileName = SaveAs;
    QString message;
    return dialog.Accept(&message) ? TSaveDialogResult::Ok : TSaveDialogResult::Cancel;
  }
  void ShowError(const QString& message) override { Errors.append(message); }
  void ShowBatchDialogForSession(TLogonBatchFileCreator*, const QString&) override {}
  QString SaveAs;
  QStringList Questions;
  QStringList Errors;
};

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == text) return item->child(i);
  return nullptr;
}

template <class T>
T* Child(QWidget& window, const char* name) {
  T* child = window.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

class WizardEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("wizard-e2e");
    TRttiUtil::Reset();
    RegisterProgramClasses();
    RegisterWindowClasses();
    TApp::SetProcessArguments({"quillmarrow"});
    Manager.SetDialogs(&Answers);
  }
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRttiUtil::Reset();
    TLog::Finalize();
  }

  static QStringList Rows(TUniSqlExecutor& sql, const QString& select) {
    TUniQuery query(sql.Connection());
    query.SetSQL(select);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
      QStringList fields;
      for (int i = 0; i < query.FieldCount(); ++i) fields.append(query.Fields(i).AsString());
      rows.append(fields.join(u'|'));
    }
    return rows;
  }

  QString Folder;
  TWindowFeedback Feedback;
  TSessionManager Manager;
  TAnswers Answers;
  TRecordedMessageBoxes Messages;
};

}  // namespace

TEST_F(WizardEndToEndTest, ANestedDocumentGoesIntoANewSqliteTableIsSavedReopenedAndRunAgain) {
  const QString data = Folder + "/shop.json";
  WriteBytes(data, OrdersJson);
  const QString sessionFile = Folder + "/shop.jif";
  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  app->SetWindowRunner([&] {
    app->SetDestDBType("Sqlite");
    TNameValueList params(QStringList{"dbtype=SQLite", "database=" + Folder + "/out.db"});
    ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    TUniSqlExecutor& sql = *app->DestDBObjectFactory()->GetSqlExecutor();
    auto type = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
    type->SourceStoreType = "File";
    T1To1Wizard wizard(factory, &Manager, std::move(type));
    wizard.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));

    // The file, then its records: "data", opened with Right, then "orders".
    auto* file = Child<QLineEdit>(wizard, "edtDataFile");
    file->setFocus();
    QTest::keyClicks(file, data);
    QTest::keyClick(file, Qt::Key_Tab);
    auto* tree = Child<QTreeWidget>(wizard, "tvNodes");
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 1; }));
    QTreeWidgetItem* node = ChildNamed(tree->topLevelItem(0), "data");
    ASSERT_NE(node, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem()->text(0), "orders");
    SaveScreenshot(&wizard, "e2e-1to1-source");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Target");
    EXPECT_TRUE(Messages.Errors.isEmpty()) << Messages.Errors.join("\n").toStdString();

    // "New Table": the proposal for the orders, accepted with "OK".
    QString proposed;
    WhenModal<TCreateTableForm>([&](TCreateTableForm* form) {
      proposed = Child<QLineEdit>(*form, "edtTableName")->text();
      SaveScreenshot(form, "e2e-1to1-create-table");
      QTest::mouseClick(Child<QPushButton>(*form, "btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QToolButton>(wizard, "btnNewTable"), Qt::LeftButton);
    EXPECT_EQ(proposed, "orders");
    EXPECT_EQ(Messages.Informed, QStringList({"Table created."}));
    EXPECT_EQ(Child<QComboBox>(wizard, "cbbDestTable")->currentText(), "orders");
    // Each mapped column shows its first value as it will be written.
    auto* map = Child<QTableWidget>(wizard, "grdFieldMap");
    ASSERT_EQ(map->rowCount(), 3);
    EXPECT_TRUE(WaitFor([&] { return !map->item(2, TSetTableDlg::mcWritten)->text().isEmpty(); }));
    EXPECT_EQ(map->item(2, TSetTableDlg::mcSample)->text(), "19.5");
    SaveScreenshot(&wizard, "e2e-1to1-target");

    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Summary");
    SaveScreenshot(&wizard, "e2e-1to1-summary");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Convert");
    ASSERT_TRUE(WaitFor([&] { return !wizard.Running(); }));
    SaveScreenshot(&wizard, "e2e-1to1-convert");
    EXPECT_TRUE(Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText().contains("Total Convert Records: 3"));
    EXPECT_EQ(Rows(sql, "select id from orders order by id"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Rows(sql, "select total from orders where id = 3"), QStringList({"42.25"}));

    // "Save Session", then "Close" asks nothing more.
    Answers.SaveAs = sessionFile;
    QTest::mouseClick(Child<QPushButton>(wizard, "btnSaveSession"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(sessionFile));
    const QByteArray saved = ReadBytes(sessionFile);
    EXPECT_TRUE(saved.contains("SourceFile=" + data.toUtf8()));
    EXPECT_TRUE(saved.contains("orders"));
    QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
    EXPECT_TRUE(Answers.Questions.isEmpty());
    EXPECT_TRUE(Answers.Errors.isEmpty());
    EXPECT_FALSE(wizard.isVisible());

    // Reopened, the session starts on its summary with the records and table it was saved with;
    // "Next" runs it once more.
    auto again = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
    again->SourceStoreType = "File";
    T1To1Wizard reopened(factory, &Manager, std::move(again));
    reopened.StartWithSession(sessionFile);
    ASSERT_EQ(reopened.StepName(reopened.CurrentStep()), "Summary");
    EXPECT_EQ(Child<QComboBox>(reopened, "cbbDestTable")->currentText(), "orders");
    EXPECT_EQ(Child<QTreeWidget>(reopened, "tvNodes")->currentItem()->text(0), "orders");
    QTest::mouseClick(Child<QPushButton>(reopened, "btnNext"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !reopened.Running(); }));
    EXPECT_EQ(Rows(sql, "select count(*) from orders"), QStringList({"6"}));
    QTest::mouseClick(Child<QPushButton>(reopened, "btnClose"), Qt::LeftButton);
    EXPECT_TRUE(Answers.Questions.isEmpty());
    EXPECT_TRUE(Messages.Errors.isEmpty()) << Messages.Errors.join("\n").toStdString();
  });
  app->Run();
}

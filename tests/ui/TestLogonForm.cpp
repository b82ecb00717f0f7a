// The logon dialogs of the three kinds, driven by keyboard and mouse on the real widgets and
// connecting to real databases: a SQLite file and the PostgreSQL test server.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/UMsSqlDBLogonOption.h"
#include "platform/URegistryStore.h"
#include "ui/UMsSqlLogonForm.h"
#include "ui/UPostgresLogonForm.h"
#include "ui/USqliteLogonForm.h"
#include "ui/UWindowClasses.h"

namespace {

// Fixture for the logon tests. Its helpers look widgets up by object name, so renaming a widget in
// a form makes these lookups fail at run time, not at compile time.
class LogonForm : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before the first test builds any factory or form.
  static void SetUpTestSuite() {
    RegisterProgramClasses();
    RegisterWindowClasses();
  }
  // Every test starts without remembered connections.
  void SetUp() override { QFile::remove(TRegistryStore::StoreFileName()); }

  // Finds a descendant by object name. A miss is reported as a non-fatal failure that names the
  // widget, and null is returned.
  template <class T>
  static T* Child(QWidget* form, const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // QTest clicks at the widget's centre by default, so this presses the button as a user would.
  static void Click(QWidget* form, const char* name) {
    QTest::mouseClick(Child<QPushButton>(form, name), Qt::LeftButton);
  }
  // Replaces whatever the field holds: Ctrl+A selects all, Backspace deletes the selection, then
  // the text is typed key by key, so the widget sees user edits. With empty text the field is left
  // empty. It also works on a QSpinBox.
  static void TypeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }
};

// A SQLite file typed into an empty dialog connects, and then becomes both the only recent entry
// and the last entry.
TEST_F(LogonForm, SqliteFileTypedInConnectsAndIsRememberedAsTheLastEntry) {
  TDBObjectFactory factory(QStringLiteral("Sqlite"));
  TDBLogon* logon = factory.GetLogon();
  const QString file = MakeTestFolder(QStringLiteral("typed")) + QStringLiteral("/orders.db");

  // The handler must be in place before LogonByDialog, which opens the dialog and returns only
  // once it has closed. The lambda runs while the dialog is up.
  WhenModal<TSqliteLogonForm>([&](TSqliteLogonForm* form) {
    EXPECT_EQ(form->windowTitle(), "Logon - Quillmarrow");
    EXPECT_EQ(Child<QLabel>(form, "lblConnect")->text(), "Not Connected.");
    // The store file was removed in SetUp, so there is nothing to choose and the recent list
    // starts disabled.
    EXPECT_FALSE(Child<QComboBox>(form, "cbbRecentDatabases")->isEnabled());
    TypeInto(Child<QLineEdit>(form, "edtDatabase"), file);
    SaveScreenshot(form, QStringLiteral("logon_sqlite"));
    Click(form, "btnConnect");
  });
  EXPECT_TRUE(logon->LogonByDialog());
  EXPECT_TRUE(factory.GetConnection()->IsConnected());
  const QString entry = logon->GetConnectionDescription();
  // Exactly one recent entry, and it is the connection description of this logon.
  EXPECT_EQ(logon->LogonOption()->GetRecentEntries(), QStringList{entry});
  EXPECT_EQ(logon->LogonOption()->ReadLastEntry(QString()), entry);
}

// Two logons leave two recent entries, with the second one used last.
TEST_F(LogonForm, ChoosingARememberedConnectionShowsItsSettings) {
  TDBObjectFactory factory(QStringLiteral("Sqlite"));
  TDBLogon* logon = factory.GetLogon();
  const QString folder = MakeTestFolder(QStringLiteral("remembered"));
  const QString first = folder + QStringLiteral("/first.db");
  const QString second = folder + QStringLiteral("/second.db");
  for (const QString& file : {first, second}) {
    WhenModal<TSqliteLogonForm>([&](TSqliteLogonForm* form) {
      TypeInto(Child<QLineEdit>(form, "edtDatabase"), file);
      Click(form, "btnConnect");
    });
    ASSERT_TRUE(logon->LogonByDialog());
    // Disconnecting between rounds makes each LogonByDialog start from a closed connection.
    logon->Disconnect();
  }

  // Logging on again opens on the entry used last; the other is chosen with the keyboard.
  WhenModal<TSqliteLogonForm>([&](TSqliteLogonForm* form) {
    auto* recent = Child<QComboBox>(form, "cbbRecentDatabases");
    auto* database = Child<QLineEdit>(form, "edtDatabase");
    EXPECT_EQ(recent->count(), 2);
    EXPECT_EQ(database->text(), second);
    // Matched by substring, because the combo shows connection descriptions that contain the file
    // name, not the bare name.
    const int other = recent->findText(QStringLiteral("first.db"), Qt::MatchContains);
    ASSERT_GE(other, 0);
    recent->setFocus();
    // With two entries, one step toward the other index selects it. For example, if "first.db" is
    // at 0 and the current entry is 1, Up is sent. The selection change must refill edtDatabase,
    // which the next line checks.
    QTest::keyClick(recent, other < recent->currentIndex() ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(database->text(), first);
    Click(form, "btnConnect");
  });
  EXPECT_TRUE(logon->LogonByDialog());
  EXPECT_EQ(factory.GetConnection()->Database(), first);
}

// Two failures in one dialog: an empty field is stopped before connecting, and an unreachable path
// fails in the connect itself.
TEST_F(LogonForm, AFailedConnectSaysSoAndLeavesTheDialogOpen) {
  TDBObjectFactory factory(QStringLiteral("Sqlite"));
  // Boxes shown during the test are collected into Informed and Errors instead of blocking.
  TRecordedMessageBoxes boxes;
  WhenModal<TSqliteLogonForm>([&](TSqliteLogonForm* form) {
    // Nothing typed: the option's own check, no connect.
    Click(form, "btnConnect");
    EXPECT_EQ(boxes.Informed, QStringList{"Please choose Database."});
    EXPECT_EQ(Child<QLabel>(form, "lblConnect")->text(), "Not Connected.");

    // The parent folder does not exist, so the database cannot be opened there.
    TypeInto(Child<QLineEdit>(form, "edtDatabase"), TestHome() + QStringLiteral("/no/such/folder/x.db"));
    Click(form, "btnConnect");
    EXPECT_EQ(Child<QLabel>(form, "lblConnect")->text(), "Cannot Connect.");
    EXPECT_EQ(boxes.Errors.size(), 1);
    EXPECT_TRUE(form->isVisible());
    SaveScreenshot(form, QStringLiteral("logon_sqlite_failed"));
    // Cancel rejects the dialog, so LogonByDialog returns false below.
    Click(form, "btnCancel");
  });
  EXPECT_FALSE(factory.GetLogon()->LogonByDialog());
  // A failed connect leaves no recent entry behind.
  EXPECT_TRUE(factory.GetLogon()->LogonOption()->GetRecentEntries().isEmpty());
}

// The remembered entry is written straight through the option, without the dialog, and then read
// back by the form.
TEST_F(LogonForm, SqlServerEntryWithWindowsAuthenticationShowsNoCredentials) {
  TDBObjectFactory factory(QStringLiteral("MsSql"));
  // A dynamic_cast to a reference throws std::bad_cast if the factory's option is not the SQL
  // Server kind.
  auto& option = dynamic_cast<TMsSqlDBLogonOption&>(*factory.GetLogon()->LogonOption());
  option.Server = QStringLiteral("dbhost\\inst");
  option.Database = QStringLiteral("sales");
  option.Authentication = TMsSqlDBLogonOption::WindowsAuthentication();
  option.Username = QStringLiteral("loader");
  option.Password = QStringLiteral("secret");
  option.SavePassword = true;
  // The same key is given to SaveToRegistry and WriteLastEntry, so the dialog opens on this entry.
  option.SaveToRegistry(QStringLiteral("dbhost\\inst:1433:sales"));
  option.WriteLastEntry(QStringLiteral("dbhost\\inst:1433:sales"), QString());
  // The credentials are cleared in memory only. A username and a saved password remain in the
  // store, yet the fields below must stay empty because Windows authentication is selected.
  option.Username.clear();
  option.Password.clear();

  TRecordedMessageBoxes boxes;
  WhenModal<TMsSqlLogonForm>([&](TMsSqlLogonForm* form) {
    EXPECT_EQ(Child<QComboBox>(form, "cbbRecentDatabases")->currentText(), "dbhost\\inst:1433:sales");
    EXPECT_EQ(Child<QLineEdit>(form, "edtServer")->text(), "dbhost\\inst");
    EXPECT_EQ(Child<QComboBox>(form, "cbbDatabase")->currentText(), "sales");
    for (const char* name : {"edtUserName", "edtPassword"}) {
      EXPECT_TRUE(Child<QLineEdit>(form, name)->text().isEmpty()) << name;
      EXPECT_FALSE(Child<QLineEdit>(form, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Child<QCheckBox>(form, "chkSavePassword")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, "edtPassword")->echoMode(), QLineEdit::Password);

    // SQL Server authentication opens the credentials; an empty server stops before connecting.
    auto* authentication = Child<QComboBox>(form, "cbbAuthentication");
    authentication->setFocus();
    // One step down from Windows authentication, which the next line expects to be the SQL Server
    // kind.
    QTest::keyClick(authentication, Qt::Key_Down);
    EXPECT_EQ(authentication->currentText(), "SQL Server Authentication");
    EXPECT_TRUE(Child<QLineEdit>(form, "edtUserName")->isEnabled());
    TypeInto(Child<QLineEdit>(form, "edtUserName"), QStringLiteral("loader"));
    TypeInto(Child<QLineEdit>(form, "edtPassword"), QStringLiteral("secret"));
    SaveScreenshot(form, QStringLiteral("logon_mssql"));
    // An empty server makes the form's own check stop the connect, so no error box appears
    // (checked at the end).
    TypeInto(Child<QLineEdit>(form, "edtServer"), QString());
    Click(form, "btnConnect");
    EXPECT_EQ(boxes.Informed, QStringList{"Please input Server."});
    EXPECT_EQ(form->focusWidget(), Child<QLineEdit>(form, "edtServer"));
    EXPECT_EQ(Child<QLabel>(form, "lblConnect")->text(), "Not Connected.");
    // Escape rejects the dialog.
    QTest::keyClick(form, Qt::Key_Escape);
  });
  EXPECT_FALSE(factory.GetLogon()->LogonByDialog());
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

// Needs the PostgreSQL test server described by PgTestServer. One round fails with a wrong
// password, then a second round connects.
TEST_F(LogonForm, PostgresByTypingWithTheDatabaseChosenFromTheServersList) {
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  TDBObjectFactory factory(QStringLiteral("Postgres"));
  TRecordedMessageBoxes boxes;

  // Fills everything but the database, which each round sets in its own way.
  const auto fill = [&](QWidget* form, const QString& password) {
    TypeInto(Child<QLineEdit>(form, "edtServer"), server.Host);
    TypeInto(Child<QSpinBox>(form, "edtPort"), QString::number(server.Port));
    TypeInto(Child<QLineEdit>(form, "edtUserName"), server.User);
    TypeInto(Child<QLineEdit>(form, "edtPassword"), password);
  };

  // A wrong password: the server's message, the dialog stays.
  WhenModal<TPostgresLogonForm>([&](TPostgresLogonForm* form) {
    EXPECT_EQ(Child<QLineEdit>(form, "edtServer")->text(), "localhost");
    EXPECT_EQ(Child<QSpinBox>(form, "edtPort")->value(), 5432);
    fill(form, server.Password + QStringLiteral("-wrong"));
    // cbbDatabase is editable. Typing into its line edit names the database without opening the
    // server's list.
    TypeInto(Child<QComboBox>(form, "cbbDatabase")->lineEdit(), server.Database);
    Click(form, "btnConnect");
    EXPECT_EQ(Child<QLabel>(form, "lblConnect")->text(), "Cannot Connect.");
    ASSERT_EQ(boxes.Errors.size(), 1);
    EXPECT_TRUE(boxes.Errors[0].contains(QStringLiteral("password"), Qt::CaseInsensitive)) << boxes.Errors[0].toStdString();
    // The error names the problem but never echoes the password that was typed.
    EXPECT_FALSE(boxes.Errors[0].contains(server.Password + QStringLiteral("-wrong")));
    Click(form, "btnCancel");
  });
  EXPECT_FALSE(factory.GetLogon()->LogonByDialog());

  WhenModal<TPostgresLogonForm>([&](TPostgresLogonForm* form) {
    fill(form, server.Password);
    auto* database = Child<QComboBox>(form, "cbbDatabase");
    database->setFocus();
    // Alt+Down opens the popup, which must be filled from the server using the credentials just
    // typed.
    QTest::keyClick(database, Qt::Key_Down, Qt::AltModifier);  // drops the list down
    EXPECT_TRUE(database->findText(server.Database) >= 0) << database->count();
    EXPECT_TRUE(database->findText(QStringLiteral("postgres")) >= 0);
    // The popup is closed before choosing by index, so no open list covers the form for the
    // screenshot and the click.
    database->hidePopup();
    database->setCurrentIndex(database->findText(server.Database));
    SaveScreenshot(form, QStringLiteral("logon_postgres"));
    Click(form, "btnConnect");
  });
  EXPECT_TRUE(factory.GetLogon()->LogonByDialog());
  EXPECT_TRUE(factory.GetConnection()->IsConnected());
  EXPECT_EQ(factory.GetConnection()->Database(), server.Database);
  // The single error is the one from the wrong-password round; the successful connect adds none.
  EXPECT_TRUE(boxes.Errors.size() == 1) << boxes.Errors.join(u'\n').toStdString();
  // Not asked to save it, the remembered entry keeps no password.
  TRegistryStore store;
  // The entry must already exist under its key, since the second argument is false.
  ASSERT_TRUE(store.OpenKey(factory.GetLogon()->LogonOption()->EntryKey(factory.GetLogon()->GetConnectionDescription()), false));
  EXPECT_TRUE(store.ReadString(QStringLiteral("Password")).isEmpty());
}

}  // namespace

/*
 * A query window: an SQL editor above a tab of a result grid and a message log, with a toolbar and
 * a status line. It reads and writes SQL files in the encoding they were read in. It runs the
 * selection, or the whole text, on a clone of the logon's connection through a TUniScriptRunner
 * that works on its own thread. Each runner event is queued back to this window's thread and
 * updates the TSqlResultModel, the messages and the status. The flags FRunning, FStopping and
 * FClosingResult, together with the model's Fetching and AtEnd, decide which actions are enabled
 * and what the status line says, so every handler that changes them ends by calling UpdateActions
 * and UpdateStatus.
 */
#include "ui/USqlWindow.h"
#include "ui/UChildWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "access/UConnection.h"
#include "access/USqlLexer.h"
#include "access/UUniProvider.h"
#include "access/UUniScriptRunner.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UUserFolders.h"
#include "session/URecentList.h"
#include "ui/UMessageBoxes.h"
#include "ui/USqlEditor.h"
#include "ui/USqlResultModel.h"

namespace {

// The text before the '|' is a Qt name filter that already carries the pattern; DialogFilter
// passes only that part to the dialogs.
const QString SqlFileFilter = QStringLiteral("Sql File (*.sql)|*.sql");
const QString SqlFileExtension = QStringLiteral("sql");
// A cancel request can reach the server just before the statement it should stop; it is sent
// again at this interval until the run ends.
constexpr int CancelRepeatMs = 500;
// The messages of many runs: the oldest lines go beyond this.
constexpr int MaxMessageLines = 5000;
// The messages of errors; readable on the light and the dark palettes.
const QColor ErrorColor(0xc0, 0x10, 0x10);
// The database shown at the right of the status line; a longer one is elided in its middle.
constexpr int ConnectionWidth = 360;
// A column made wider than this by its contents is cut to it; the user can widen it.
constexpr int MaxColumnWidth = 320;

// section(u'|', 0, 0) keeps the text before the first bar, so SqlFileFilter gives "Sql File
// (*.sql)". A filter with no bar is returned whole.
QString DialogFilter(const QString& filter) { return filter.section(u'|', 0, 0); }

// If the documents folder cannot be found, GetUserDocumentsFolder throws, and the user's home
// folder is used instead.
QString DefaultFolder() {
  try {
    return GetUserDocumentsFolder(TAppSettings::ProductName());
  } catch (const Exception&) {
    return QDir::homePath();
  }
}

// Returns a fresh list each call, keyed by RecentListKey; callers share no instance, only the
// stored items.
TRecentList RecentList() {
  TRecentList list;
  list.SetKey(TSqlWindow::RecentListKey());
  return list;
}

// The absolute path is stored, so the same file opened by two relative names is one entry. A
// failure is only logged at debug level, so an open or save never fails because of the list.
void AddToRecentList(const QString& fileName) {
  try {
    RecentList().Add(QFileInfo(fileName).absoluteFilePath());
  } catch (const Exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("TSqlWindow.AddToRecentList, ") + error.Message());
  }
}

// Below one second it shows whole milliseconds; from there it shows seconds, with two decimals
// below 10 s and one above. For example, 850 gives "850 ms", 2340 gives "2.34 s" and 12340 gives
// "12.3 s", with the locale's decimal sign.
QString Duration(qint64 ms) {
  if (ms < 1000) return QObject::tr("%1 ms").arg(ms);
  return QObject::tr("%1 s").arg(QLocale().toString(ms / 1000.0, 'f', ms < 10000 ? 2 : 1));
}

// Only exactly 1 takes the singular text; 0 and any other count go through the plural with the
// locale's digit grouping, so 0 gives "0 rows".
QString Count(qint64 count, const QString& one, const QString& many) {
  return count == 1 ? one : many.arg(QLocale().toString(count));
}

// The statement's first word, after any comments before it, lower case.
QString FirstWord(const QString& sql) {
  // pos moves past white space and past leading stretches that SkipNonCode skips over.
  qsizetype pos = 0;
  while (pos < sql.size()) {
    if (sql[pos].isSpace()) {
      ++pos;
      continue;
    }
    const qsizetype skipped = SkipNonCode(sql, pos, false);
    // The loop stops when SkipNonCode does not move, or when the stretch starts with neither '-'
    // nor '/'. So only stretches that open that way are skipped, and anything else becomes the
    // start of the word.
    if (skipped == pos || (sql[pos] != u'-' && sql[pos] != u'/')) break;
    pos = skipped;
  }
  // end stops at the first character that is not a name character. If pos already stands on one,
  // the word is empty. For example, "\n  Insert into t" gives "insert".
  qsizetype end = pos;
  while (end < sql.size() && IsNameChar(sql[end])) ++end;
  return sql.mid(pos, end - pos).toLower();
}

// Statements whose affected rows are worth telling; others (CREATE, DROP, SET) report "done".
bool ChangesRows(const QString& sql) {
  // The list is built once. A statement that starts with WITH counts as row-changing; if it
  // returns rows, StatementDone reports that first, through ReturnsRows.
  static const QStringList words = {QStringLiteral("insert"), QStringLiteral("update"),  QStringLiteral("delete"),
                                    QStringLiteral("merge"),  QStringLiteral("replace"), QStringLiteral("upsert"),
                                    QStringLiteral("with"),   QStringLiteral("copy")};
  // This is an exact match on the lower-cased first word, so an empty word or a word such as
  // "inserts" gives false.
  return words.contains(FirstWord(sql));
}

// Reads an SQL file: a byte order mark decides the encoding, else valid UTF-8 is UTF-8 and other
// bytes are in the legacy code page. One message and false when the file cannot be read.
bool ReadSqlFile(const QString& fileName, QWidget* parent, QString* text, TTextEncoding* encoding, bool* withBom) {
  QFile file(fileName);
  // Every failure shows its own message box with the native path and Qt's error text, and the
  // caller only gets false.
  if (!file.open(QIODevice::ReadOnly)) {
    TMessageBoxes::ShowError(
        parent,
        QObject::tr("Cannot open the SQL file %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return false;
  }
  const QByteArray bytes = file.readAll();
  // readAll can stop short on a read error, so the error is checked before the bytes are trusted.
  if (file.error() != QFileDevice::NoError) {
    TMessageBoxes::ShowError(
        parent,
        QObject::tr("Cannot read the SQL file %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return false;
  }
  // bomLength is only used to learn whether a byte order mark is there; the encoding itself comes
  // from DecodeWithBom.
  int bomLength = 0;
  TTextCodec::BomEncoding(bytes, &bomLength);
  *text = TTextCodec::DecodeWithBom(bytes, encoding);
  *withBom = bomLength > 0;
  // Without a mark, the encoding DecodeWithBom set is replaced. Bytes that form valid UTF-8 are
  // taken as Utf8, and anything else is taken as Ansi, which is the encoding a later save writes
  // back.
  if (!*withBom) *encoding = TTextCodec::IsValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
  return true;
}

}  // namespace

// --- Opening -----------------------------------------------------------------------------------

void TSqlWindow::SetText(const QString& text) {
  // The document is marked unmodified after the text is set, so loaded text is not taken for an
  // edit. UpdateCaption then drops the modified marker. The file name is kept as it was.
  FEditor->setPlainText(text);
  FEditor->document()->setModified(false);
  UpdateCaption();
}

// Returns nullptr, with no window made, when the file cannot be read; the message has already been
// shown. With an empty fileName, text becomes the content of an untitled window.
TSqlWindow* TSqlWindow::Open(QMdiArea* area, TDBObjectFactory* factory, const QString& fileName, const QString& text,
                             bool runNow) {
  QString content = text;
  TTextEncoding encoding = TTextEncoding::Utf8;
  bool withBom = false;
  if (!fileName.isEmpty() && !ReadSqlFile(fileName, area, &content, &encoding, &withBom)) return nullptr;

  auto* window = new TSqlWindow(factory);
  window->FEditor->setPlainText(content);
  window->FEditor->document()->setModified(false);
  // Only a window made from a file gets its name, encoding and mark; an untitled one keeps UTF-8
  // without a mark.
  if (!fileName.isEmpty()) {
    window->FFileName = QFileInfo(fileName).absoluteFilePath();
    window->FEncoding = encoding;
    window->FWithBom = withBom;
    AddToRecentList(fileName);
  }
  window->UpdateCaption();
  QMdiSubWindow* sub = area->addSubWindow(window);
  sub->setObjectName(QStringLiteral("subSqlWindow"));
  // The sub-window takes four fifths of the area's viewport but no less than 640 by 480. For
  // example, 1000 by 700 gives 800 by 560, and 600 by 500 gives 640 by 480.
  const QSize room = area->viewport()->size();
  sub->resize(std::max(640, room.width() * 4 / 5), std::max(480, room.height() * 4 / 5));
  sub->show();
  FitIntoArea(sub);
  window->FEditor->setFocus();
  // With no runner, Run only writes the "Not logged on" message.
  if (runNow) window->Run();
  return window;
}

// Both the recent list and the folder that ChooseSqlFile starts in are read from this key.
QString TSqlWindow::RecentListKey() { return TAppSettings::ProductRegistryKey() + QStringLiteral("\\SqlFileList"); }

QStringList TSqlWindow::RecentFiles() { return RecentList().Items(); }

// Starts in the folder of the most recent file while that folder still exists, and otherwise in
// DefaultFolder. Returns an empty string when the dialog is cancelled or nothing is chosen.
QString TSqlWindow::ChooseSqlFile(QWidget* parent) {
  const QStringList recent = RecentFiles();
  const QString recentFolder = recent.isEmpty() ? QString() : QFileInfo(recent.first()).absolutePath();
  QFileDialog dialog(parent, tr("Open Sql File"),
                     !recentFolder.isEmpty() && QDir(recentFolder).exists() ? recentFolder : DefaultFolder());
  dialog.setObjectName(QStringLiteral("OpenSqlFileDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(DialogFilter(SqlFileFilter));
  dialog.setDefaultSuffix(SqlFileExtension);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

// --- Construction ------------------------------------------------------------------------------

TSqlWindow::TSqlWindow(TDBObjectFactory* factory, QWidget* parent) : QWidget(parent), FTicker(new QTimer(this)) {
  setObjectName(QStringLiteral("SqlWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The counter is shared by every query window of the process and never goes down, so titles run
  // "Sql Query 1", "Sql Query 2" and so on, and a number is not used again after its window
  // closes.
  static int windows = 0;
  FUntitled = tr("Sql Query %1").arg(++windows);

  // The logon's connection, while it is open: its settings open the window's own connection.
  TConnection* source = factory ? factory->GetConnection() : nullptr;
  // A factory connection that is not connected counts as none: the window is then built without a
  // runner, and Run and Stop stay disabled.
  if (source && !source->IsConnected()) source = nullptr;
  // The highlighter treats brackets as name quotes only when there is a connection and its
  // provider says so.
  const bool brackets = source && TUniProvider::ForName(source->ProviderName()).BracketsQuoteNames();

  FEditor = new TSqlEditor(this);
  FEditor->setObjectName(QStringLiteral("memSql"));
  FEditor->setAccessibleName(tr("SQL text"));
  FEditor->setPlaceholderText(tr("Type SQL here; F5 or Ctrl+Enter runs the selection, or everything without one."));
  // The highlighter is parented to the editor's document, which owns it.
  new TSqlHighlighter(FEditor->document(), brackets);
  connect(FEditor->document(), &QTextDocument::modificationChanged, this, &TSqlWindow::UpdateCaption);

  // The model calls this from fetchMore. It restarts the elapsed time and the ticker, so the
  // status line shows "Fetching rows…" with a running time until RowsFetched answers. Without a
  // runner it asks for nothing.
  FModel = new TSqlResultModel(
      [this](int count) {
        if (!FRunner) return;
        FRunner->Fetch(count);
        FRunTime.start();
        FTicker->start();
        UpdateActions();
        UpdateStatus();
      },
      this);
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("grdResult"));
  FGrid->setAccessibleName(tr("Result rows"));
  FGrid->setModel(FModel);
  FGrid->setAlternatingRowColors(true);
  FGrid->setWordWrap(false);
  FGrid->setTextElideMode(Qt::ElideRight);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Every row has the height of a text line plus 6 pixels, and Fixed mode keeps Qt from measuring
  // each row, which keeps a grid of many rows cheap.
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->horizontalHeader()->setHighlightSections(false);

  FMessages = new QPlainTextEdit(this);
  FMessages->setObjectName(QStringLiteral("memMessages"));
  FMessages->setAccessibleName(tr("Messages"));
  FMessages->setReadOnly(true);
  // Past this count, Qt drops the oldest lines from the top.
  FMessages->setMaximumBlockCount(MaxMessageLines);
  FMessages->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  // CreateActions must come first: CreateLayout puts FRun and the other actions on the toolbar,
  // and the connect to FStop below needs it. CreateLayout also makes FStatus and FConnection,
  // which the rest of the constructor writes to.
  CreateActions();
  CreateLayout(CreateFindBar());

  // Every 200 ms while a run or fetch goes on, the elapsed time in the status line is refreshed;
  // UpdateStatus stops the ticker once neither is going on.
  FTicker->setInterval(200);
  connect(FTicker, &QTimer::timeout, this, &TSqlWindow::UpdateStatus);
  auto* cancelRepeat = new QTimer(this);
  cancelRepeat->setInterval(CancelRepeatMs);
  connect(cancelRepeat, &QTimer::timeout, this, [this, cancelRepeat] {
    // The timer stops itself on its first tick when there is nothing left to cancel. That includes
    // a Stop that closed a partly read result, since that does not set FStopping.
    if (FStopping && FRunner && (FRunning || FModel->Fetching()))
      FRunner->Cancel();
    else
      cancelRepeat->stop();
  });
  // This is connected after CreateActions connected Stop, so Stop has sent the first cancel and
  // set FStopping before the timer starts; the next cancel follows 500 ms later.
  connect(FStop, &QAction::triggered, cancelRepeat, qOverload<>(&QTimer::start));

  if (source) {
    // The full "provider: description" text goes to the status line, elided, and to the tooltip,
    // and it is used in connection error messages.
    FConnectionText = QStringLiteral("%1: %2").arg(source->ProviderName(), source->Description());
    // The window works on its own clone, so its runs and transactions are apart from the logon's
    // connection.
    std::unique_ptr<TConnection> connection = source->Clone();
    // A result of a million rows opens at once and costs only what the grid shows.
    connection->SpecificOptions().SetValue(QStringLiteral("FetchAll"), QStringLiteral("False"));
    // The runner's events come on its thread: each hands its data to this window's thread, and
    // none comes once the runner is gone, which the destructor sees to first.
    TScriptRunnerEvents events;
    // An empty error means the connection opened.
    events.Connected = [this](const QString& error) {
      QMetaObject::invokeMethod(
          this, [this, error] { Connected(error); }, Qt::QueuedConnection);
    };
    // The column list is captured by value, so the queued call holds its own copy after the
    // runner's event returns.
    events.ResultOpened = [this](const std::vector<TField>& columns) {
      QMetaObject::invokeMethod(
          this, [this, columns] { FModel->SetColumns(columns); }, Qt::QueuedConnection);
    };
    // The rows are captured by value, so the batch stays usable in the queued call on the window's
    // thread.
    events.RowsFetched = [this](const TResultRows& rows, bool atEnd, const QString& error) {
      QMetaObject::invokeMethod(
          this, [this, rows, atEnd, error] { RowsFetched(rows, atEnd, error); }, Qt::QueuedConnection);
    };
    events.StatementDone = [this](const TStatementOutcome& outcome) {
      QMetaObject::invokeMethod(
          this, [this, outcome] { StatementDone(outcome); }, Qt::QueuedConnection);
    };
    events.RunEnded = [this](const TScriptRunEnd& end) {
      QMetaObject::invokeMethod(
          this, [this, end] { RunEnded(end); }, Qt::QueuedConnection);
    };
    // The runner takes ownership of the connection clone and of the event handlers.
    FRunner = std::make_unique<TUniScriptRunner>(std::move(connection), std::move(events));
    FStatus->setText(tr("Connecting…"));
  } else {
    FConnectionText = tr("Not logged on");
    FStatus->setText(tr("Not logged on: log on to run SQL."));
  }
  // Elided in the middle to ConnectionWidth pixels; the tooltip keeps the whole text.
  FConnection->setText(FConnection->fontMetrics().elidedText(FConnectionText, Qt::ElideMiddle, ConnectionWidth));
  FConnection->setToolTip(FConnectionText);
  UpdateCaption();
  UpdateActions();
}

TSqlWindow::~TSqlWindow() {
  // First, so that no event of the runner's comes any more.
  FRunner.reset();
}

// The window's controls have no mnemonics: a mnemonic holds for the whole main window, where it
// would clash with the main menu's and with those of the other query windows. Their keys are the
// shortcuts below, which hold only in the window that has the focus.
void TSqlWindow::CreateActions() {
  // Makes an action with a standard icon, keys and a tooltip, and adds it to this window so that
  // its keys work here.
  const auto make = [this](const char* name, const QString& text, QStyle::StandardPixmap icon,
                           const QList<QKeySequence>& keys) {
    auto* action = new QAction(style()->standardIcon(icon), text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // Several query windows share the main window: keys go to the one that has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The ellipsis character is dropped from the tooltip: "Save As…" gives "Save As". Only the
    // first key is named, so Run's tooltip reads "Run (F5)".
    const QString caption = QString(text).remove(QChar(0x2026));
    action->setToolTip(keys.isEmpty()
                           ? caption
                           : QStringLiteral("%1 (%2)").arg(caption, keys.first().toString(QKeySequence::NativeText)));
    // With WidgetWithChildrenShortcut, an action's keys only work if the action belongs to a
    // widget; here it is the window, which also covers the editor, grid and find bar inside it.
    addAction(action);
    return action;
  };
  // Ctrl with the main Return key and Ctrl with the keypad Enter key are both bound, as they are
  // separate keys to Qt.
  FRun =
      make("actRun", tr("Run"), QStyle::SP_MediaPlay,
           {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  FStop = make("actStop", tr("Stop"), QStyle::SP_MediaStop, {QKeySequence(Qt::SHIFT | Qt::Key_F5)});
  // This replaces the tooltip make built, and names the key by hand.
  FStop->setToolTip(tr("Stop the running statement, or stop reading the rows of its result (Shift+F5)"));
  FSave = make("actSave", tr("Save"), QStyle::SP_DialogSaveButton, {QKeySequence::Save});
  FSaveAs = make("actSaveAs", tr("Save As…"), QStyle::SP_DirIcon, {QKeySequence::SaveAs});
  // Undo and redo keep the editor's own keys (Ctrl+Z, Ctrl+Y); the buttons follow its state.
  FUndo = make("actUndo", tr("Undo"), QStyle::SP_ArrowBack, {});
  FRedo = make("actRedo", tr("Redo"), QStyle::SP_ArrowForward, {});
  FFind = make("actFind", tr("Find…"), QStyle::SP_FileDialogContentsView, {QKeySequence::Find});
  // Find Next and Find Previous are not on the toolbar; they are reached only by their keys, which
  // they have because make adds them to the window.
  QAction* findNext = make("actFindNext", tr("Find Next"), QStyle::SP_ArrowDown, {QKeySequence::FindNext});
  QAction* findPrevious =
      make("actFindPrevious", tr("Find Previous"), QStyle::SP_ArrowUp, {QKeySequence::FindPrevious});

  connect(FRun, &QAction::triggered, this, &TSqlWindow::Run);
  connect(FStop, &QAction::triggered, this, &TSqlWindow::Stop);
  connect(FSave, &QAction::triggered, this, [this] { Save(); });
  connect(FSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
  connect(FUndo, &QAction::triggered, FEditor, &QPlainTextEdit::undo);
  connect(FRedo, &QAction::triggered, FEditor, &QPlainTextEdit::redo);
  // Both start disabled; the editor's undoAvailable and redoAvailable signals switch them from
  // here on.
  FUndo->setEnabled(false);
  FRedo->setEnabled(false);
  connect(FEditor, &QPlainTextEdit::undoAvailable, FUndo, &QAction::setEnabled);
  connect(FEditor, &QPlainTextEdit::redoAvailable, FRedo, &QAction::setEnabled);
  connect(FFind, &QAction::triggered, this, &TSqlWindow::ShowFindBar);
  // F3 with the bar hidden opens the bar, filled from the selection, instead of searching.
  connect(findNext, &QAction::triggered, this, [this] { FFindBar->isHidden() ? ShowFindBar() : Find(false); });
  connect(findPrevious, &QAction::triggered, this, [this] { FFindBar->isHidden() ? ShowFindBar() : Find(true); });
}

QWidget* TSqlWindow::CreateFindBar() {
  FFindBar = new QWidget(this);
  FFindBar->setObjectName(QStringLiteral("findBar"));
  auto* label = new QLabel(tr("Find:"), FFindBar);
  FFindText = new QLineEdit(FFindBar);
  FFindText->setObjectName(QStringLiteral("edtFind"));
  FFindText->setAccessibleName(tr("Find text"));
  FFindText->setClearButtonEnabled(true);
  // The buddy lets a click or key on the label move the focus to the text field.
  label->setBuddy(FFindText);
  auto* next = new QPushButton(tr("Next"), FFindBar);
  next->setObjectName(QStringLiteral("btnFindNext"));
  next->setToolTip(tr("Find the next match (Enter, F3)"));
  auto* previous = new QPushButton(tr("Previous"), FFindBar);
  previous->setObjectName(QStringLiteral("btnFindPrevious"));
  previous->setToolTip(tr("Find the previous match (Shift+Enter, Shift+F3)"));
  FMatchCase = new QCheckBox(tr("Match case"), FFindBar);
  FMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
  auto* close = new QToolButton(FFindBar);
  close->setObjectName(QStringLiteral("btnFindClose"));
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setAutoRaise(true);
  close->setAccessibleName(tr("Close the find bar"));
  close->setToolTip(tr("Close the find bar (Esc)"));
  // Enter in the text field is handled by returnPressed below, and neither button takes it as a
  // default button.
  next->setAutoDefault(false);
  previous->setAutoDefault(false);

  auto* layout = new QHBoxLayout(FFindBar);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(label);
  layout->addWidget(FFindText, 1);
  layout->addWidget(next);
  layout->addWidget(previous);
  layout->addWidget(FMatchCase);
  layout->addWidget(close);

  connect(next, &QPushButton::clicked, this, [this] { Find(false); });
  connect(previous, &QPushButton::clicked, this, [this] { Find(true); });
  connect(close, &QToolButton::clicked, this, &TSqlWindow::HideFindBar);
  connect(FFindText, &QLineEdit::returnPressed, this, [this] { Find(false); });
  // This works only while the text field has the focus; it binds the main Return key only, not the
  // keypad Enter.
  auto* backward =
      new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), FFindText, nullptr, nullptr, Qt::WidgetShortcut);
  connect(backward, &QShortcut::activated, this, [this] { Find(true); });
  // Escape works anywhere in the bar, including in the check box and buttons.
  auto* escape =
      new QShortcut(QKeySequence(Qt::Key_Escape), FFindBar, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &TSqlWindow::HideFindBar);
  // Typing searches as it goes, from where the current match starts.
  connect(FFindText, &QLineEdit::textEdited, this, [this] {
    QTextCursor cursor = FEditor->textCursor();
    // The selection shrinks to its start, so the match being widened is found again. For example,
    // with "sel" matched at 10, typing "e" searches "sele" from 10 rather than after the old
    // match.
    cursor.setPosition(cursor.selectionStart());
    FEditor->setTextCursor(cursor);
    Find(false);
  });
  // A different case setting voids the red not-found mark; no new search is made until the next
  // Find.
  connect(FMatchCase, &QCheckBox::toggled, this, [this] { FFindText->setStyleSheet(QString()); });
  // The bar starts hidden; ShowFindBar and the find keys bring it up.
  FFindBar->hide();
  return FFindBar;
}

void TSqlWindow::CreateLayout(QWidget* findBar) {
  auto* toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("tbSql"));
  toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar->setIconSize(QSize(16, 16));
  toolBar->addAction(FRun);
  toolBar->addAction(FStop);
  toolBar->addSeparator();
  toolBar->addAction(FSave);
  toolBar->addAction(FSaveAs);
  toolBar->addSeparator();
  toolBar->addAction(FUndo);
  toolBar->addAction(FRedo);
  toolBar->addSeparator();
  toolBar->addAction(FFind);
  // The object names let the toolbar's buttons be found by name apart from the actions they show.
  toolBar->widgetForAction(FRun)->setObjectName(QStringLiteral("btnRun"));
  toolBar->widgetForAction(FStop)->setObjectName(QStringLiteral("btnStop"));
  toolBar->widgetForAction(FSave)->setObjectName(QStringLiteral("btnSave"));
  toolBar->widgetForAction(FSaveAs)->setObjectName(QStringLiteral("btnSaveAs"));

  auto* editorPane = new QWidget(this);
  auto* editorLayout = new QVBoxLayout(editorPane);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  editorLayout->setSpacing(0);
  editorLayout->addWidget(FEditor);
  editorLayout->addWidget(findBar);

  FOutput = new QTabWidget(this);
  FOutput->setObjectName(QStringLiteral("tabOutput"));
  FOutput->setDocumentMode(true);
  FOutput->addTab(FGrid, tr("Results"));
  FOutput->addTab(FMessages, tr("Messages"));
  FOutput->setAccessibleName(tr("Results and messages"));
  FOutput->tabBar()->setAccessibleName(tr("Results and messages"));

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splSql"));
  // Neither the editor nor the output can be dragged shut.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(editorPane);
  splitter->addWidget(FOutput);
  // Extra height goes two parts to the editor and three parts to the output.
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);

  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("sbSql"));
  statusBar->setSizeGripEnabled(false);
  FStatus = new QLabel(statusBar);
  FStatus->setObjectName(QStringLiteral("lblStatus"));
  FConnection = new QLabel(statusBar);
  FConnection->setObjectName(QStringLiteral("lblConnection"));
  FConnection->setMaximumWidth(ConnectionWidth);
  // Neither label may hold the window wide when the windows are tiled: the status text is in the
  // messages too, the connection in the tooltip.
  FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The connection label stays between 120 and 360 pixels wide.
  FConnection->setMinimumWidth(ConnectionWidth / 3);
  statusBar->addWidget(FStatus, 1);
  statusBar->addPermanentWidget(FConnection);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(splitter, 1);
  layout->addWidget(statusBar);
  // Tab goes from the editor to the find field when the bar is shown.
  setTabOrder(FEditor, FFindText);
}

// --- State shown -------------------------------------------------------------------------------

bool TSqlWindow::IsModified() const { return FEditor->document()->isModified(); }

void TSqlWindow::UpdateCaption() {
  const QString name = FFileName.isEmpty() ? FUntitled : QFileInfo(FFileName).fileName();
  // "[*]" is Qt's place for the modified marker that setWindowModified shows or hides. An untitled
  // window gets an empty file path.
  setWindowTitle(name + QStringLiteral("[*]"));
  setWindowFilePath(FFileName);
  setWindowModified(IsModified());
}

void TSqlWindow::UpdateActions() {
  // Run is off while a run goes on and when there is no runner at all.
  FRun->setEnabled(FRunner && !FRunning);
  // A partly read result is one with more rows on the server whose closing has not been asked for
  // yet. Stop stays enabled for it, to close the result.
  const bool partResult = FModel->HasResult() && !FModel->AtEnd() && !FClosingResult;
  FStop->setEnabled(FRunner && (FRunning || FModel->Fetching() || partResult));
}

void TSqlWindow::UpdateStatus() {
  const bool fetching = FModel->Fetching();
  // While busy, the line shows what is going on and the time since FRunTime started. Before the
  // first start, the timer is invalid and 0 ms is shown.
  if (FRunning || fetching) {
    const QString doing = FStopping ? tr("Stopping…") : FRunning ? tr("Running…") : tr("Fetching rows…");
    FStatus->setText(QStringLiteral("%1 %2").arg(doing, Duration(FRunTime.isValid() ? FRunTime.elapsed() : 0)));
    return;
  }
  // Idle: the ticker stops, and the line shows the summary of the last run or find, followed by
  // the rows in the grid.
  FTicker->stop();
  QString text = FSummary;
  if (FModel->HasResult()) {
    const int rows = FModel->FetchedRows();
    // For example: "1 statement ran in 120 ms.  ·  256 rows fetched, more as you scroll", or "3
    // rows" once the result is read to its end.
    const QString shown = FModel->AtEnd() ? Count(rows, tr("1 row"), tr("%1 rows"))
                                          : tr("%1 rows fetched, more as you scroll").arg(QLocale().toString(rows));
    text = text.isEmpty() ? shown : text + QStringLiteral("  ·  ") + shown;
  }
  FStatus->setText(text);
}

// --- Files -------------------------------------------------------------------------------------

bool TSqlWindow::LoadFile(const QString& fileName) {
  QString text;
  TTextEncoding encoding = TTextEncoding::Utf8;
  bool withBom = false;
  // On a read failure, the window's text, name and encoding are left as they were.
  if (!ReadSqlFile(fileName, this, &text, &encoding, &withBom)) return false;
  FEditor->setPlainText(text);
  FEditor->document()->setModified(false);
  FFileName = QFileInfo(fileName).absoluteFilePath();
  FEncoding = encoding;
  FWithBom = withBom;
  AddToRecentList(FFileName);
  UpdateCaption();
  return true;
}

// An untitled window asks for a name; otherwise it writes in place with the encoding it already
// has.
bool TSqlWindow::Save() { return FFileName.isEmpty() ? SaveAs() : WriteFile(FFileName); }

bool TSqlWindow::SaveAs() {
  // The dialog opens in the current file's folder, or in DefaultFolder for an untitled window.
  const QString folder = FFileName.isEmpty() ? DefaultFolder() : QFileInfo(FFileName).absolutePath();
  QFileDialog dialog(this, tr("Save Sql File"), folder);
  dialog.setObjectName(QStringLiteral("SaveSqlFileDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(DialogFilter(SqlFileFilter));
  dialog.setDefaultSuffix(SqlFileExtension);
  // The question goes through the program's message boxes, like every other.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // An untitled window suggests its title, as in "Sql Query 3.sql".
  dialog.selectFile(FFileName.isEmpty() ? FUntitled + u'.' + SqlFileExtension : QFileInfo(FFileName).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString fileName = dialog.selectedFiles().first();
  // The question is asked only for an existing file other than the window's own, so saving over
  // its own file goes ahead without asking. Answering no cancels the save.
  if (QFileInfo::exists(fileName) && QFileInfo(fileName).absoluteFilePath() != FFileName &&
      !TMessageBoxes::AskYesNo(this, tr("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(fileName)),
                               false))
    return false;
  // Saving under the window's own name keeps the encoding and mark it was read with.
  if (FFileName.isEmpty() || QFileInfo(fileName).absoluteFilePath() != FFileName) {
    // A new file is UTF-8 without a mark; the file read keeps its encoding only under its name.
    FEncoding = TTextEncoding::Utf8;
    FWithBom = false;
  }
  return WriteFile(fileName);
}

bool TSqlWindow::WriteFile(const QString& fileName) {
  // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
  // the old file as it was.
  QSaveFile file(fileName);
  const QByteArray bytes = TTextCodec::Encode(FEditor->toPlainText(), FEncoding, FWithBom);
  // A short write counts as a failure too; errorString explains whichever step failed.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    TMessageBoxes::ShowError(
        this, tr("Cannot save the SQL file %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return false;
  }
  // After a Save As, the window goes on under the new name.
  FFileName = QFileInfo(fileName).absoluteFilePath();
  FEditor->document()->setModified(false);
  AddToRecentList(FFileName);
  UpdateCaption();
  return true;
}

void TSqlWindow::closeEvent(QCloseEvent* event) {
  // Answering no closes the window without saving. Answering yes and then cancelling the dialog,
  // or failing to write, keeps the window open.
  if (IsModified()) {
    const QString name = FFileName.isEmpty() ? FUntitled : QFileInfo(FFileName).fileName();
    if (TMessageBoxes::AskYesNo(this, tr("Save the changes to %1?").arg(name)) && !Save()) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

// --- Running -----------------------------------------------------------------------------------

void TSqlWindow::Run() {
  // A second Run while one goes on is dropped; the running flag is cleared only by RunEnded.
  if (FRunning) return;
  if (!FRunner) {
    AddMessage(tr("Not logged on: there is no database to run the SQL on."), msError);
    FOutput->setCurrentWidget(FMessages);
    return;
  }
  const QTextCursor cursor = FEditor->textCursor();
  // Only the selection runs when there is one. FRunStart records where it starts in the document,
  // so StatementDone can map statements back to editor positions.
  FRunText = cursor.hasSelection() ? cursor.selection().toPlainText() : FEditor->toPlainText();
  FRunStart = cursor.hasSelection() ? cursor.selectionStart() : 0;
  // Text of white space only sends nothing to the server; only the summary says so.
  if (FRunText.trimmed().isEmpty()) {
    FSummary = tr("There is no SQL to run.");
    UpdateStatus();
    return;
  }
  // This is the 1-based editor line where the run text starts; for example, a selection starting
  // in block 9 gives 10.
  FRunFirstLine = FEditor->document()->findBlock(FRunStart).blockNumber() + 1;
  FEditor->ClearErrorMark();
  TLog::GetLogger().Debug(FRunText);

  // The old result goes, and fetching stays forbidden until RunEnded, since the runner is busy for
  // the whole run.
  FModel->Clear();
  FModel->SetFetchAllowed(false);
  FClosingResult = false;
  FRunning = true;
  FStopping = false;
  FRunTime.start();
  FTicker->start();
  AddMessage(tr("Run at %1%2")
                 .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                      cursor.hasSelection() ? tr(", the selection from line %1").arg(FRunFirstLine) : QString()),
             msHeader);
  // The first rows of a result come in batches of FetchRows; later batches come through the
  // model's fetcher.
  FRunner->Run(FRunText, TSqlResultModel::FetchRows);
  UpdateActions();
  UpdateStatus();
}

void TSqlWindow::Stop() {
  if (!FRunner) return;
  // A run or a fetch is cancelled; the repeat timer sends the cancel again until it ends.
  if (FRunning || FModel->Fetching()) {
    FStopping = true;
    FRunner->Cancel();
  } else if (FModel->HasResult() && !FModel->AtEnd() && !FClosingResult) {
    // Stops reading: the open result holds a transaction or a read lock on the server.
    FClosingResult = true;
    FRunner->CloseResult();
  }
  UpdateActions();
  UpdateStatus();
}

// Success only updates the summary while no run goes on; a running run's messages keep priority.
void TSqlWindow::Connected(const QString& error) {
  if (error.isEmpty()) {
    if (!FRunning) {
      FSummary = tr("Connected.");
      UpdateStatus();
    }
    return;
  }
  // A run reports its own connection failure when it ends.
  if (FRunning) return;
  AddMessage(tr("Cannot connect to %1: %2").arg(FConnectionText, error), msError);
  FOutput->setCurrentWidget(FMessages);
  FSummary = tr("Not connected.");
  UpdateStatus();
}

void TSqlWindow::StatementDone(const TStatementOutcome& outcome) {
  const int line = FRunFirstLine + outcome.Statement.Line - 1;
  const QString where = outcome.Count > 1
                            ? tr("Statement %1 of %2 (line %3)").arg(outcome.Number).arg(outcome.Count).arg(line)
                            : tr("Statement (line %1)").arg(line);
  if (outcome.Stopped) {
    AddMessage(tr("%1 stopped after %2.").arg(where, Duration(outcome.ElapsedMs)));
    return;
  }
  if (!outcome.Error.isEmpty()) {
    AddMessage(tr("%1 failed: %2").arg(where, outcome.Error), msError);
    AddMessage(outcome.Statement.SQL, msStatement);
    // The statement is marked where it stands, unless the text changed while it ran.
    if (FEditor->toPlainText().mid(FRunStart, FRunText.size()) == FRunText) {
      // lineStart is moved past Line - 1 line breaks to the start of the statement's line. If
      // there are fewer breaks it turns -1, and the search below then starts from 0.
      qsizetype lineStart = 0;
      for (int i = 1; i < outcome.Statement.Line && lineStart >= 0; ++i) {
        lineStart = FRunText.indexOf(u'\n', lineStart);
        if (lineStart >= 0) ++lineStart;
      }
      // The first occurrence of the statement's text from its line onwards is marked, at its
      // editor position.
      const qsizetype at = FRunText.indexOf(outcome.Statement.SQL, std::max<qsizetype>(0, lineStart));
      if (at >= 0) FEditor->MarkError(FRunStart + static_cast<int>(at), static_cast<int>(outcome.Statement.SQL.size()));
    }
    return;
  }
  QString did;
  // Rows returned come first. A negative RowsAffected means the count is unknown and is shown as
  // "done", as are statements whose first word is not in the ChangesRows list.
  if (outcome.ReturnsRows)
    did = tr("returned rows");
  else if (outcome.RowsAffected >= 0 && ChangesRows(outcome.Statement.SQL))
    did = Count(outcome.RowsAffected, tr("1 row affected"), tr("%1 rows affected"));
  else
    did = tr("done");
  AddMessage(tr("%1: %2 in %3.").arg(where, did, Duration(outcome.ElapsedMs)));
}

void TSqlWindow::RunEnded(const TScriptRunEnd& end) {
  FRunning = false;
  // Fetching is allowed again now that the runner is idle, so scrolling can ask for more rows.
  FModel->SetFetchAllowed(true);
  const QString elapsed = Duration(end.ElapsedMs);
  // A connection error comes before a stop, and a stop comes before a failure. Each case leaves
  // its text in FSummary for the status line.
  if (!end.ConnectError.isEmpty()) {
    AddMessage(tr("Cannot connect to %1: %2").arg(FConnectionText, end.ConnectError), msError);
    FSummary = tr("Not connected.");
  } else if (end.Stopped) {
    FSummary = tr("Stopped after %1; %2 of %3 statements ran.").arg(elapsed).arg(end.Succeeded).arg(end.Count);
    AddMessage(FSummary);
  } else if (end.Failed) {
    FSummary = end.Count > 1 ? tr("Failed after %1; %2 of %3 statements ran, those after the failing one did not.")
                                   .arg(elapsed)
                                   .arg(end.Succeeded)
                                   .arg(end.Count)
                             : tr("Failed after %1.").arg(elapsed);
    AddMessage(FSummary);
  } else {
    FSummary = Count(end.Count, tr("1 statement ran"), tr("%1 statements ran")) + tr(" in %1.").arg(elapsed);
    AddMessage(FSummary);
  }
  FStopping = false;
  const bool problem = end.Failed || end.Stopped;
  // The grid comes to the front only after a run that neither failed nor stopped and left a
  // result; otherwise the messages do.
  FOutput->setCurrentWidget(!problem && FModel->HasResult() ? static_cast<QWidget*>(FGrid) : FMessages);
  UpdateActions();
  UpdateStatus();
}

void TSqlWindow::RowsFetched(const QList<QVariantList>& rows, bool atEnd, const QString& error) {
  // Both are read before AddRows changes the model. first holds only for the first non-empty batch
  // of a result, and fetching tells a batch asked for by scrolling from one that came with the
  // run.
  const bool first = FModel->FetchedRows() == 0 && !rows.isEmpty();
  const bool fetching = FModel->Fetching();
  FModel->AddRows(rows, atEnd);
  if (first) {
    // Columns are sized once, from the first batch, then capped at MaxColumnWidth. For example, a
    // 500-pixel column becomes 320.
    FGrid->resizeColumnsToContents();
    for (int column = 0; column < FModel->columnCount(); ++column)
      if (FGrid->columnWidth(column) > MaxColumnWidth) FGrid->setColumnWidth(column, MaxColumnWidth);
  }
  // Errors of a run's own rows come with its statement; these are the later fetches'.
  if (fetching && !error.isEmpty()) {
    if (FStopping)
      AddMessage(tr("Fetching rows stopped; %1 rows fetched.").arg(QLocale().toString(FModel->FetchedRows())));
    else
      AddMessage(tr("Fetching more rows failed: %1").arg(error), msError);
    FOutput->setCurrentWidget(FMessages);
  }
  // A result closed by Stop ends with this atEnd batch, which reports how many rows were read.
  if (FClosingResult && atEnd) {
    FClosingResult = false;
    AddMessage(tr("Reading stopped; %1 rows fetched.").arg(QLocale().toString(FModel->FetchedRows())));
  }
  // A stop aimed at a fetch is over once that fetch has answered.
  if (fetching) FStopping = false;
  UpdateActions();
  UpdateStatus();
}

void TSqlWindow::AddMessage(const QString& text, TMessageStyle style) {
  QTextCharFormat format;
  QTextBlockFormat block;
  // msInfo keeps the default format. msHeader is in the palette's placeholder color, msError in
  // ErrorColor, and msStatement in ErrorColor with a fixed-width font.
  switch (style) {
    case msInfo:
      break;
    case msHeader:
      format.setForeground(FMessages->palette().color(QPalette::PlaceholderText));
      block.setTopMargin(FMessages->document()->isEmpty() ? 0 : 6);
      break;
    case msError:
      format.setForeground(ErrorColor);
      break;
    case msStatement:
      format.setForeground(ErrorColor);
      format.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      break;
  }
  QTextCursor cursor(FMessages->document());
  cursor.movePosition(QTextCursor::End);
  // Line by line, so that every line of a statement is indented (the plain text layout has no
  // block margins).
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The first line in an empty log goes into the document's existing empty block; every other
    // line opens a new block.
    if (!FMessages->document()->isEmpty() || i > 0) cursor.insertBlock();
    cursor.setBlockFormat(block);
    cursor.insertText(style == msStatement ? QStringLiteral("    ") + lines.at(i) : lines.at(i), format);
    // The header's top margin goes to its first line only.
    block.setTopMargin(0);
  }
  // The log scrolls to its end, so the newest message is in view.
  FMessages->verticalScrollBar()->setValue(FMessages->verticalScrollBar()->maximum());
}

// --- Find --------------------------------------------------------------------------------------

void TSqlWindow::ShowFindBar() {
  const QString selected = FEditor->textCursor().selectedText();
  // The selection fills the field only when it is on one line; Qt marks line breaks in
  // selectedText with the paragraph separator.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) FFindText->setText(selected);
  FFindBar->show();
  FFindText->setFocus();
  FFindText->selectAll();
}

void TSqlWindow::HideFindBar() {
  FFindBar->hide();
  FFindText->setStyleSheet(QString());
  FEditor->setFocus();
}

// Searches from the cursor, wrapping once to the other end. A miss turns the field red and puts
// "not found" in the summary.
void TSqlWindow::Find(bool backward) {
  const QString text = FFindText->text();
  // An empty field only clears a red mark; the cursor does not move.
  if (text.isEmpty()) {
    FFindText->setStyleSheet(QString());
    return;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  if (FMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  bool found = FEditor->find(text, flags);
  if (!found) {
    // From the other end once, as a person expects of a find that reached the end.
    const QTextCursor before = FEditor->textCursor();
    QTextCursor wrapped = before;
    wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    FEditor->setTextCursor(wrapped);
    found = FEditor->find(text, flags);
    // When the wrapped search misses too, the cursor goes back to where it was, not to the end it
    // wrapped to.
    if (!found) FEditor->setTextCursor(before);
  }
  FFindText->setStyleSheet(found ? QString()
                                 : QStringLiteral("QLineEdit { background-color: #ffd6d6; color: black; }"));
  FSummary = found ? QString() : tr("\"%1\" not found.").arg(text);
  // While a run or fetch goes on, the status line keeps showing progress; the summary appears once
  // it ends.
  if (!FRunning && !FModel->Fetching()) UpdateStatus();
}

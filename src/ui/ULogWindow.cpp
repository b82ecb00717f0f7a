/*
 * Shows the log feed in a read-only text view. A repeating timer appends the lines the feed
 * gathered since the last tick, while construction, a filter change and Clear redraw everything
 * from the feed's shown lines. FShownCount follows the lines drawn, capped like the view at
 * TLogFeed::MaxEntries, and feeds the count label. Typing in the filter box reaches SetFilter only
 * after a pause; SetFilter stops that pending timer, so one filter change is not applied twice.
 */
#include "ui/ULogWindow.h"
#include "ui/UChildWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ULogFeed.h"

namespace {

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& text, const QString& accessibleName) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAccessibleName(accessibleName);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The feed is owned through the unique pointer; the widgets and timers are Qt children and go with
// the window.
TLogWindow::TLogWindow(QWidget* parent)
    : QWidget(parent),
      FFeed(std::make_unique<TLogFeed>()),
      FText(new QPlainTextEdit(this)),
      FFilter(new QLineEdit(this)),
      FCount(new QLabel(this)),
      FRefresh(new QTimer(this)),
      FFilterDelay(new QTimer(this)) {
  setObjectName(QStringLiteral("LogWindow"));
  setWindowTitle(QStringLiteral("Log"));

  FText->setObjectName(QStringLiteral("memLog"));
  FText->setAccessibleName(QStringLiteral("Log"));
  FText->setReadOnly(true);
  FText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  LineUpColumns(FText);
  // Beyond MaxEntries the view drops its oldest lines, the same cap Refresh puts on FShownCount.
  FText->setMaximumBlockCount(TLogFeed::MaxEntries);

  auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
  FFilter->setObjectName(QStringLiteral("edtFilter"));
  FFilter->setAccessibleName(QStringLiteral("Filter"));
  FFilter->setPlaceholderText(QStringLiteral("Show only lines that contain..."));
  FFilter->setClearButtonEnabled(true);
  // The label's "&F" moves focus to the filter box.
  filterLabel->setBuddy(FFilter);
  FCount->setObjectName(QStringLiteral("lblCount"));

  QPushButton* clear = NewButton(this, QStringLiteral("btnClear"), QStringLiteral("C&lear"), QStringLiteral("Clear"));
  clear->setToolTip(QStringLiteral("Empty the log"));
  QPushButton* copy = NewButton(this, QStringLiteral("btnCopy"), QStringLiteral("&Copy"), QStringLiteral("Copy"));
  copy->setToolTip(QStringLiteral("Copy the lines shown to the clipboard"));
  connect(clear, &QPushButton::clicked, this, &TLogWindow::Clear);
  connect(copy, &QPushButton::clicked, this, &TLogWindow::Copy);

  auto* bar = new QHBoxLayout;
  bar->addWidget(filterLabel);
  bar->addWidget(FFilter, 1);
  bar->addWidget(FCount);
  bar->addWidget(clear);
  bar->addWidget(copy);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(FText, 1);

  FFilterDelay->setSingleShot(true);
  FFilterDelay->setInterval(FilterDelayMs);
  // Each keystroke restarts the single-shot timer, so the filter applies 150 ms after the last
  // key. qOverload picks the start without arguments.
  connect(FFilter, &QLineEdit::textChanged, FFilterDelay, qOverload<>(&QTimer::start));
  connect(FFilterDelay, &QTimer::timeout, this, [this] { SetFilter(FFilter->text()); });
  FRefresh->setInterval(RefreshMs);
  connect(FRefresh, &QTimer::timeout, this, &TLogWindow::Refresh);
  // ShowAll draws the lines already in the feed, and from then on the timer adds new ones.
  FRefresh->start();
  ShowAll();
}

TLogWindow::~TLogWindow() = default;

void TLogWindow::LineUpColumns(QPlainTextEdit* view) {
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A line is the time stamp (23 characters), TAB, the level text (at most 7), TAB, the message:
  // stops after each, with two blanks' room, put levels and messages in columns of their own.
  const qreal blank = view->fontMetrics().horizontalAdvance(u' ');
  QTextOption option = view->document()->defaultTextOption();
  // Stops at 25 and 34 blanks: 23 for the stamp plus 2, then 25 plus 7 for the level plus 2.
  option.setTabArray({25 * blank, 34 * blank});
  view->document()->setDefaultTextOption(option);
}

TLogWindow* TLogWindow::Open(QMdiArea* area) {
  for (QMdiSubWindow* child : area->subWindowList())
    if (auto* window = qobject_cast<TLogWindow*>(child->widget())) {
      // A minimized window is restored first, so activating it shows it.
      if (child->isMinimized()) child->showNormal();
      area->setActiveSubWindow(child);
      return window;
    }
  auto* window = new TLogWindow;
  QMdiSubWindow* child = area->addSubWindow(window);
  // Closing the child deletes it, and with it the window and its feed.
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setWindowIcon(QApplication::windowIcon());
  child->resize(720, 400);
  child->show();
  // The window is fitted after show, once it has its place in the area.
  FitIntoArea(child);
  area->setActiveSubWindow(child);
  return window;
}

QString TLogWindow::ShownText() const { return FFeed->Shown().join(u'\n'); }

void TLogWindow::SetFilter(const QString& filter) {
  // A direct call cancels a filter still waiting on the typing pause.
  FFilterDelay->stop();
  if (FFilter->text() != filter) {
    // Blocked so that setting the text does not restart the delay timer.
    const QSignalBlocker quiet(FFilter);
    FFilter->setText(filter);
  }
  // Lines logged meanwhile join the kept ones first, so the new view misses none.
  FFeed->TakeNew();
  FFeed->SetFilter(filter);
  ShowAll();
}

void TLogWindow::Refresh() {
  if (!FFeed->HasNew()) return;
  const QStringList lines = FFeed->TakeNew();
  // A batch with no lines draws nothing and leaves the count alone.
  if (lines.isEmpty()) return;
  // One append per batch: appending line by line would redraw for every line.
  FText->appendPlainText(lines.join(u'\n'));
  // Capped as the view's block count is, so the label never claims more lines than the view keeps.
  FShownCount = qMin<qsizetype>(FShownCount + lines.size(), TLogFeed::MaxEntries);
  UpdateCount();
}

void TLogWindow::Clear() {
  // After the feed empties, ShowAll redraws the now empty view and resets the count.
  FFeed->Clear();
  ShowAll();
}

void TLogWindow::Copy() { QApplication::clipboard()->setText(ShownText()); }

void TLogWindow::ShowAll() {
  const QStringList lines = FFeed->Shown();
  FText->setPlainText(lines.join(u'\n'));
  // The last line's start, not its end: a long last line would scroll the time stamps out of view.
  FText->moveCursor(QTextCursor::End);
  FText->moveCursor(QTextCursor::StartOfBlock);
  FText->ensureCursorVisible();
  FShownCount = lines.size();
  UpdateCount();
}

void TLogWindow::UpdateCount() {
  // "%L1" groups digits by locale, so 12345 shows as "12,345 lines" in English.
  FCount->setText(FFeed->Filter().isEmpty() ? QStringLiteral("%L1 lines").arg(FShownCount)
                                            : QStringLiteral("%L1 matching lines").arg(FShownCount));
}

/*
 * Colours SQL and runs the editor's line-number strip and error mark. TSqlHighlighter colours each
 * block from SqlLineTokens and carries a span left open at a line's end into the next block's
 * state, as a 1-based index into FOpeners. TSqlEditor reserves a left viewport margin of
 * LineNumberWidth. TLineNumberArea, a child widget, is laid over that margin and painted by
 * PaintLineNumbers, and updateRequest keeps it scrolled and repainted. The error mark is a
 * separate cursor shown as an extra selection; any text change clears it.
 */
#include "ui/USqlEditor.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "access/USqlLexer.h"

namespace {

// A base colour with lightness below 128 (of 0..255) counts as dark and picks the dark colour set.
bool IsDark(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

QTextCharFormat Format(const QColor& color, bool bold = false, bool italic = false) {
  QTextCharFormat format;
  format.setForeground(color);
  if (bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(italic);
  return format;
}

}  // namespace

// The strip left of the text with the line numbers, painted by the editor.
class TLineNumberArea : public QWidget {
 public:
  explicit TLineNumberArea(TSqlEditor* editor) : QWidget(editor), FEditor(editor) {}
  // Its preferred width is whatever the editor computes for the current line count.
  QSize sizeHint() const override { return QSize(FEditor->LineNumberWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { FEditor->PaintLineNumbers(event); }

 private:
  TSqlEditor* FEditor;
};

TSqlHighlighter::TSqlHighlighter(QTextDocument* document, bool bracketsQuoteNames)
    : QSyntaxHighlighter(document), FBracketsQuoteNames(bracketsQuoteNames) {
  // Colours that read on the light and the dark palettes alike.
  const bool dark = IsDark(QPalette());
  FKeyword = Format(dark ? QColor(0x82, 0xaa, 0xff) : QColor(0x00, 0x33, 0xb3), true);
  FNumber = Format(dark ? QColor(0xf7, 0x8c, 0x6c) : QColor(0x17, 0x50, 0xeb));
  FText = Format(dark ? QColor(0xc3, 0xe8, 0x8d) : QColor(0x06, 0x7d, 0x17));
  FQuotedName = Format(dark ? QColor(0xff, 0xcb, 0x6b) : QColor(0x87, 0x10, 0x94));
  FComment = Format(dark ? QColor(0x8a, 0x93, 0x9c) : QColor(0x8c, 0x8c, 0x8c), false, true);
}

int TSqlHighlighter::StateOf(const QString& opener) {
  if (opener.isEmpty()) return 0;
  qsizetype index = FOpeners.indexOf(opener);
  if (index < 0) {
    FOpeners.append(opener);
    index = FOpeners.size() - 1;
  }
  return static_cast<int>(index) + 1;
}

void TSqlHighlighter::highlightBlock(const QString& text) {
  const int previous = previousBlockState();
  // State -1 (a new block) and 0 both mean nothing is open; value() gives an empty string for an
  // index out of range.
  QString open = previous > 0 ? FOpeners.value(previous - 1) : QString();
  for (const TSqlToken& token : SqlLineTokens(text, &open, FBracketsQuoteNames)) {
    // FKeyword is only the starting value; every listed kind sets its own format.
    const QTextCharFormat* format = &FKeyword;
    switch (token.Kind) {
      case TSqlTokenKind::Keyword:
        format = &FKeyword;
        break;
      case TSqlTokenKind::Number:
        format = &FNumber;
        break;
      case TSqlTokenKind::Text:
        format = &FText;
        break;
      case TSqlTokenKind::QuotedName:
        format = &FQuotedName;
        break;
      case TSqlTokenKind::Comment:
        format = &FComment;
        break;
    }
    setFormat(static_cast<int>(token.Start), static_cast<int>(token.Length), *format);
  }
  // QSyntaxHighlighter re-highlights the following block when this state changes, so opening or
  // closing a comment recolours the lines after it.
  setCurrentBlockState(StateOf(open));
}

TSqlEditor::TSqlEditor(QWidget* parent) : QPlainTextEdit(parent), FLineNumbers(new TLineNumberArea(this)) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A tab stop is as wide as four spaces in the fixed-width font.
  setTabStopDistance(4 * fontMetrics().horizontalAdvance(u' '));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // The line count can gain a digit (999 to 1000 lines), so the margin is recomputed whenever it
  // changes.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(LineNumberWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, &TSqlEditor::UpdateLineNumberArea);
  connect(this, &QPlainTextEdit::textChanged, this, &TSqlEditor::ClearErrorMark);
  setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

int TSqlEditor::LineNumberWidth() const {
  int digits = 1;
  for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10) ++digits;
  return 8 + fontMetrics().horizontalAdvance(u'9') * std::max(digits, 3);
}

void TSqlEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  // Places the strip over the margin reserved by setViewportMargins, for the full height of the
  // contents.
  FLineNumbers->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void TSqlEditor::UpdateLineNumberArea(const QRect& rect, int dy) {
  // When the view scrolled (dy non-zero), the strip scrolls by the same amount; otherwise only the
  // band of rect is repainted.
  if (dy)
    FLineNumbers->scroll(0, dy);
  else
    FLineNumbers->update(0, rect.y(), FLineNumbers->width(), rect.height());
}

void TSqlEditor::PaintLineNumbers(QPaintEvent* event) {
  QPainter painter(FLineNumbers);
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock block = firstVisibleBlock();
  // The first visible block's top in viewport coordinates. The loop walks down block by block
  // until it passes the bottom of the area being painted.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    // Blocks that are hidden or end above the painted area are skipped. Numbers are 1-based,
    // right-aligned, with 4 px of room on the right.
    if (block.isVisible() && top + height >= event->rect().top())
      painter.drawText(0, top, FLineNumbers->width() - 4, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    block = block.next();
    top += height;
  }
}

void TSqlEditor::MarkError(int start, int length) {
  // A cursor of its own rather than textCursor, so the caret and the user's selection stay put.
  // The anchor is at start and the position at start + length.
  FErrorMark = QTextCursor(document());
  FErrorMark.setPosition(start);
  FErrorMark.setPosition(start + length, QTextCursor::KeepAnchor);
  UpdateExtraSelections();
  // Scrolled into view without moving the caret, so a selection the user ran stays selected.
  const QTextBlock block = document()->findBlock(start);
  const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
  if (geometry.top() < 0 || geometry.bottom() > viewport()->height())
    verticalScrollBar()->setValue(std::max(0, block.firstLineNumber() - 2));
}

void TSqlEditor::ClearErrorMark() {
  // Returns at once when there is no mark, so ordinary typing does not rebuild the extra
  // selections on every keystroke.
  if (FErrorMark.isNull()) return;
  FErrorMark = QTextCursor();
  UpdateExtraSelections();
}

void TSqlEditor::UpdateExtraSelections() {
  QList<QTextEdit::ExtraSelection> selections;
  if (!FErrorMark.isNull()) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = FErrorMark;
    mark.format.setBackground(IsDark(palette()) ? QColor(0x6b, 0x22, 0x22) : QColor(0xff, 0xdd, 0xdd));
    mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.format.setUnderlineColor(Qt::red);
    selections.append(mark);
  }
  // Replaces the whole list; with no mark, the empty list removes any shown mark.
  setExtraSelections(selections);
}

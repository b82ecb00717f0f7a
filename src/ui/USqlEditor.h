#pragma once
// The SQL text of a query window: a plain-text editor in a fixed-width font with line numbers,
// SQL colouring (keywords, texts, quoted names, comments, numbers) and a mark on the statement
// that failed last.

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours SQL line by line by the access layer's lexical rules (SqlLineTokens); a quoted text or
// comment left open at a line's end carries on into the next lines.
class TSqlHighlighter : public QSyntaxHighlighter {
 public:
  // bracketsQuoteNames: the dialect quotes names with [...] (SQL Server).
  TSqlHighlighter(QTextDocument* document, bool bracketsQuoteNames);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  // The span left open at a block's end, as a block state: its opening text's place in FOpeners,
  // plus one (-1, the state of a new block, and 0 mean none).
  int StateOf(const QString& opener);

  bool FBracketsQuoteNames;
  QStringList FOpeners;
  QTextCharFormat FKeyword, FNumber, FText, FQuotedName, FComment;
};

class TSqlEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TSqlEditor(QWidget* parent = nullptr);

  // Marks the characters from start (length of them) as the failing statement, until the text
  // changes or the mark is cleared; shows the mark's first line.
  void MarkError(int start, int length);
  void ClearErrorMark();
  bool HasErrorMark() const { return !FErrorMark.isNull(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TLineNumberArea;
  int LineNumberWidth() const;
  void PaintLineNumbers(QPaintEvent* event);
  void UpdateLineNumberArea(const QRect& rect, int dy);
  void UpdateExtraSelections();

  QWidget* FLineNumbers;
  QTextCursor FErrorMark;  // null: none
};

/*
 * Builds the JSON source page: a data-file row over a splitter. The splitter's left pane switches
 * between a tree of the file's nodes and a read-only, coloured view of the file's text. Its right
 * pane previews rows under a line showing the value node, the row count and the sub-level. Most
 * controls exist only under their object names, for code that finds them. The page itself fills
 * only the data-file box, through Browse, which then signals DataFileChosen. QtFileFilter turns
 * the step's "name|patterns" text into the filter that Browse gives the file dialog.
 */
#include "ui/UOpenJsonDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QSyntaxHighlighter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "json/UJsonSourceView.h"

namespace {

// Strings, member names, numbers and the literals of JSON (and of JavaScript, which JSON files
// written by hand often are: comments too), each in a colour of its own.
class TJsonHighlighter : public QSyntaxHighlighter {
 public:
  // Rules run in list order, and each later match overwrites the format an earlier one set on the
  // same characters.
  explicit TJsonHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    const auto format = [](const QColor& color, bool bold = false) {
      QTextCharFormat f;
      f.setForeground(color);
      if (bold) f.setFontWeight(QFont::DemiBold);
      return f;
    };
    // Numbers come first, so digits inside a string take the string's colour. The member-name rule
    // comes after the plain string rule, so in "id": 5 the quoted name ends bold in the name
    // colour while 5 keeps the number colour.
    FRules = {
        {QRegularExpression(QStringLiteral(R"(-?\b\d+(\.\d+)?([eE][+-]?\d+)?\b)")), format(QColor(0x09, 0x86, 0x58))},
        {QRegularExpression(QStringLiteral(R"(\b(true|false|null|undefined)\b)")), format(QColor(0x00, 0x00, 0xc0), true)},
        {QRegularExpression(QStringLiteral(R"("(?:[^"\\]|\\.)*")")), format(QColor(0xa3, 0x15, 0x15))},
        {QRegularExpression(QStringLiteral(R"("(?:[^"\\]|\\.)*"(?=\s*:))")), format(QColor(0x00, 0x51, 0x9e), true)},
        {QRegularExpression(QStringLiteral(R"(//.*$)")), format(QColor(0x6a, 0x73, 0x7d))},
    };
  }

 protected:
  // Qt calls this once per text block, which in the plain-text view is one line. So a // comment
  // is coloured only to the end of its line, and a string split across lines is not matched.
  void highlightBlock(const QString& text) override {
    // Long single-line documents are shown cut; colouring a 100,000-character line is not worth its time.
    if (text.size() > 20000) return;
    // Each rule's pattern is matched globally, so every occurrence in the line gets its format,
    // not just the first.
    for (const TRule& rule : FRules) {
      auto matches = rule.Pattern.globalMatch(text);
      while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The offsets are qsizetype, and the cast to int holds because blocks over 20000
        // characters were skipped above.
        setFormat(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()), rule.Format);
      }
    }
  }

 private:
  struct TRule {
    QRegularExpression Pattern;
    QTextCharFormat Format;
  };
  QList<TRule> FRules;
};

// A label takes no focus itself, so its mnemonic moves focus to the buddy instead.
QLabel* Caption(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TOpenJsonDlg::TOpenJsonDlg(TObject* owner) : TWizardDlg(owner) {
  setObjectName(QStringLiteral("OpenJsonDlg"));

  // The data file.
  FDataFile = new QLineEdit;
  // The object name is how the step's view code finds this box, so it must stay as it is.
  FDataFile->setObjectName(QStringLiteral("edtDataFile"));
  FDataFile->setAccessibleName(tr("Data file"));
  FDataFile->setPlaceholderText(tr("Path of a .json, .jsonl or .dat file"));
  FDataFile->setClearButtonEnabled(true);
  auto* dataFileLabel = new QLabel(TJsonSourceTexts::DataFileLabel);
  dataFileLabel->setObjectName(QStringLiteral("lblDataFile"));
  dataFileLabel->setBuddy(FDataFile);
  QFont strong = dataFileLabel->font();
  strong.setBold(true);
  dataFileLabel->setFont(strong);
  auto* browse = new QPushButton(tr("&Browse..."));
  browse->setObjectName(QStringLiteral("btnBrowseDataFile"));
  browse->setAccessibleName(tr("Browse for the data file"));
  browse->setAutoDefault(false);
  // Browse fills FDataFile and signals the choice; the logic that reads the file lives outside the
  // page.
  connect(browse, &QPushButton::clicked, this, &TOpenJsonDlg::Browse);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FDataFile, 1);
  fileRow->addWidget(browse);

  // The structure: a tree of the nodes, or the head of the file as text.
  auto* showAs = new QComboBox;
  showAs->setObjectName(QStringLiteral("cbbShowAs"));
  showAs->addItems({TJsonSourceTexts::ShowAsStruct, TJsonSourceTexts::ShowAsFile});
  showAs->setAccessibleName(tr("Show as"));
  auto* nodes = new QTreeWidget;
  nodes->setObjectName(QStringLiteral("tvNodes"));
  nodes->setHeaderHidden(true);
  nodes->setAccessibleName(tr("Structure of the file"));
  nodes->setAccessibleDescription(tr("Select the node that holds the records"));
  nodes->setUniformRowHeights(true);
  auto* content = new QPlainTextEdit;
  content->setObjectName(QStringLiteral("edtFileContent"));
  content->setReadOnly(true);
  content->setLineWrapMode(QPlainTextEdit::NoWrap);
  content->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  content->setAccessibleName(tr("Head of the file"));
  // The highlighter is parented to the document, which owns and deletes it, so the pointer is not
  // kept.
  new TJsonHighlighter(content->document());
  auto* structure = new QStackedWidget;
  structure->setObjectName(QStringLiteral("stkStructure"));
  // Index 0 is the tree and index 1 the text, the same order as the cbbShowAs items added above.
  structure->addWidget(nodes);
  structure->addWidget(content);
  auto* showAsRow = new QHBoxLayout;
  showAsRow->addWidget(Caption(tr("Show &as:"), showAs));
  showAsRow->addWidget(showAs);
  showAsRow->addStretch(1);
  auto* structurePane = new QWidget;
  auto* structureLayout = new QVBoxLayout(structurePane);
  // With zero margins the pane's content reaches the splitter handle; the page layout supplies the
  // outer inset.
  structureLayout->setContentsMargins(0, 0, 0, 0);
  structureLayout->addLayout(showAsRow);
  structureLayout->addWidget(structure, 1);

  // The preview of the rows as they will be read.
  auto* sublevel = new QComboBox;
  sublevel->setObjectName(QStringLiteral("cbbSublevel"));
  sublevel->addItems(TJsonSourceTexts::SublevelItems);
  sublevel->setAccessibleName(TJsonSourceTexts::SublevelLabel);
  sublevel->setToolTip(tr("How many levels of nested objects open up into columns"));
  auto* valueNode = new QLabel;
  valueNode->setObjectName(QStringLiteral("lblValueNode"));
  // A node path can be long; the Ignored policy with an 80-pixel minimum lets the label shrink
  // within the row, and it stays selectable for copying.
  valueNode->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  valueNode->setMinimumWidth(80);
  valueNode->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* rows = new QLabel;
  rows->setObjectName(QStringLiteral("lblRows"));
  auto* sheet = new QTableWidget;
  sheet->setObjectName(QStringLiteral("grdSheet"));
  // The preview is read-only, so no key or click starts editing a cell.
  sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sheet->setAlternatingRowColors(true);
  sheet->setWordWrap(false);
  sheet->setTextElideMode(Qt::ElideRight);
  sheet->setAccessibleName(tr("Preview of the first rows"));
  sheet->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // One line of text per row, so the ten preview rows fit without scrolling.
  sheet->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The fixed row height is the font's line height plus 8 pixels; with a 16-pixel line that gives
  // 24.
  sheet->verticalHeader()->setDefaultSectionSize(sheet->fontMetrics().height() + 8);
  sheet->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* valueNodeCaption = new QLabel(TJsonSourceTexts::ValueNodeLabel);
  // The value-node caption sends its mnemonic to the tree, where the node is chosen, because
  // lblValueNode only shows the choice.
  valueNodeCaption->setBuddy(nodes);
  auto* rowsCaption = new QLabel(TJsonSourceTexts::RowsLabel);
  rowsCaption->setBuddy(sheet);
  valueNode->setAccessibleName(TJsonSourceTexts::ValueNodeLabel);
  rows->setAccessibleName(TJsonSourceTexts::RowsLabel);
  auto* previewRow = new QHBoxLayout;
  previewRow->addWidget(valueNodeCaption);
  previewRow->addWidget(valueNode, 2);
  previewRow->addSpacing(12);
  previewRow->addWidget(rowsCaption);
  previewRow->addWidget(rows, 1);
  previewRow->addSpacing(12);
  previewRow->addWidget(Caption(tr("To &Sublevel"), sublevel));
  previewRow->addWidget(sublevel);
  auto* previewPane = new QWidget;
  auto* previewLayout = new QVBoxLayout(previewPane);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addLayout(previewRow);
  previewLayout->addWidget(sheet, 1);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("splSource"));
  // Neither pane can be dragged shut, and extra width is shared 2 to 3 between the structure and
  // the preview.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(structurePane);
  splitter->addWidget(previewPane);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dataFileLabel);
  layout->addLayout(fileRow);
  layout->addSpacing(6);
  layout->addWidget(splitter, 1);

  // Both stacked pages are in the tab chain, and Qt skips whichever one is hidden.
  setTabOrder(FDataFile, browse);
  setTabOrder(browse, showAs);
  setTabOrder(showAs, nodes);
  setTabOrder(nodes, content);
  setTabOrder(content, sublevel);
  setTabOrder(sublevel, sheet);
}

TOpenJsonDlg::~TOpenJsonDlg() = default;

// Keeps the name of each "name|patterns" pair and joins the names with ";;", since Qt reads the
// patterns from the parentheses in each name. For example, "JSON (*.json)|*.json|All (*.*)|*.*"
// gives "JSON (*.json);;All (*.*)". A trailing name without its patterns part is dropped, and an
// empty text gives an empty filter.
QString TOpenJsonDlg::QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters.append(parts.at(i));
  return filters.join(QStringLiteral(";;"));
}

void TOpenJsonDlg::Browse() {
  // The dialog starts in the folder of the current file, with a relative name resolved against the
  // working directory. An empty box leaves the start folder to the dialog.
  const QString current = FDataFile->text().trimmed();
  const QString name = QFileDialog::getOpenFileName(this, TJsonSourceTexts::DataFileLabel,
                                                    current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                                                    QtFileFilter(TJsonSourceTexts::FileFilter));
  // Cancel returns an empty name, so the box keeps its text and no signal is sent.
  if (name.isEmpty()) return;
  FDataFile->setText(name);
  Q_EMIT DataFileChosen();
}

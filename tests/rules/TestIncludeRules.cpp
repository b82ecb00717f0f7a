// The include rules of src/include-rules.txt: every #include "..." of src/ names a folder its own
// folder may include, the rules run one way, and every folder of src/ has one.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// The files at the top of src/ form the folder ".".
const QString TopFolder = QStringLiteral(".");

using TRules = QMap<QString, QSet<QString>>;  // folder -> the folders it may include

QString FolderOf(const QString& relativePath) {
  const qsizetype slash = relativePath.indexOf(u'/');
  return slash < 0 ? TopFolder : relativePath.left(slash);
}

QStringList SourceFolders(const QString& root) {
  QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  if (!QDir(root).entryList({"*.h", "*.cpp"}, QDir::Files).isEmpty()) folders.append(TopFolder);
  return folders;
}

// The rules and every fault of the rules file itself: a line that is no rule, a folder twice, a
// folder that src/ does not have, a folder of src/ without a rule.
TRules ReadRules(const QString& root, const QString& rulesFile, QStringList& faults) {
  TRules rules;
  const QStringList folders = SourceFolders(root);
  QFile file(rulesFile);
  if (!file.open(QIODevice::ReadOnly)) {
    faults.append(rulesFile + ": cannot be read");
    return rules;
  }
  QTextStream in(&file);
  for (int number = 1; !in.atEnd(); ++number) {
    const QString line = in.readLine().section(u'#', 0, 0).trimmed();
    if (line.isEmpty()) continue;
    const QString where = QStringLiteral("%1:%2: ").arg(rulesFile).arg(number);
    const qsizetype colon = line.indexOf(u':');
    const QString folder = line.left(colon).trimmed();
    if (colon < 0 || folder.isEmpty()) {
      faults.append(where + "not \"folder: folders\"");
      continue;
    }
    if (rules.contains(folder)) faults.append(where + "a second rule for " + folder);
    QSet<QString>& allowed = rules[folder];
    for (const QString& name : line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts)) {
      if (!folders.contains(name)) faults.append(where + "no folder " + name + " in src/");
      allowed.insert(name);
    }
    if (!folders.contains(folder)) faults.append(where + "no folder " + folder + " in src/");
  }
  for (const QString& folder : folders)
    if (!rules.contains(folder)) faults.append("folder " + folder + " of src/ has no rule in " + rulesFile);
  return rules;
}

// Each cycle of the rules once, as "a -> b -> a".
QStringList Cycles(const TRules& rules) {
  QStringList cycles;
  QMap<QString, int> state;  // 1 on the current path, 2 done
  QStringList path;
  std::function<void(const QString&)> visit = [&](const QString& folder) {
    state[folder] = 1;
    path.append(folder);
    for (const QString& next : rules.value(folder)) {
      if (state.value(next) == 1)
        cycles.append((path.mid(path.indexOf(next)) << next).join(" -> "));
      else if (state.value(next) == 0)
        visit(next);
    }
    path.removeLast();
    state[folder] = 2;
  };
  for (auto it = rules.keyBegin(); it != rules.keyEnd(); ++it)
    if (state.value(*it) == 0) visit(*it);
  return cycles;
}

// "file:line: folder X may not include Y (Y/...)" for every include of a folder that X's rule
// does not name. Includes are rooted at src/; those that name no file there (system headers in
// quotes, generated files) are left to the compiler.
QStringList WrongIncludes(const QString& root, const TRules& rules) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
  QStringList faults;
  const QDir rootDir(root);
  QDirIterator files(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
  QStringList paths;
  while (files.hasNext()) paths.append(rootDir.relativeFilePath(files.next()));
  paths.sort();
  for (const QString& path : paths) {
    const QString folder = FolderOf(path);
    QFile file(rootDir.filePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
      faults.append(path + ": cannot be read");
      continue;
    }
    QTextStream in(&file);
    for (int number = 1; !in.atEnd(); ++number) {
      const QRegularExpressionMatch match = include.match(in.readLine());
      if (!match.hasMatch() || !QFileInfo::exists(rootDir.filePath(match.captured(1)))) continue;
      const QString target = FolderOf(match.captured(1));
      if (target == folder || rules.value(folder).contains(target)) continue;
      faults.append(QStringLiteral("src/%1:%2: folder %3 may not include %4 (%5)")
                        .arg(path)
                        .arg(number)
                        .arg(folder, target, match.captured(1)));
    }
  }
  return faults;
}

// Every fault of the rules and the includes under root.
QStringList Check(const QString& root, const QString& rulesFile) {
  QStringList faults;
  const TRules rules = ReadRules(root, rulesFile, faults);
  for (const QString& cycle : Cycles(rules)) faults.append("the rules form a cycle: " + cycle);
  faults += WrongIncludes(root, rules);
  return faults;
}

}  // namespace

TEST(IncludeRulesTest, EveryIncludeOfTheSourcesFollowsTheRules) {
  const QString root = QStringLiteral(QUILLMARROW_SOURCE_DIR) + "/src";
  const QStringList faults = Check(root, root + "/include-rules.txt");
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The checker on a small tree of its own, one fault at a time.
TEST(IncludeRulesTest, AWrongIncludeACycleAndAFolderWithoutRuleAreEachNamed) {
  const struct {
    const char* Case;
    QByteArray Rules;
    QStringList Faults;
  } cases[] = {
      {"one way", "low:\nhigh: low\n", {}},
      {"a wrong include",
       "low:\nhigh:\n",
       {"src/high/UTop.cpp:3: folder high may not include low (low/UBase.h)"}},
      {"a cycle", "low: high\nhigh: low\n", {"the rules form a cycle: high -> low -> high"}},
      {"a folder without rule", "high: low\n", {"folder low of src/ has no rule in RULES"}},
      {"a rule for no folder", "low:\nhigh: low\nmid: low\n", {"RULES:3: no folder mid in src/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const QString folder = MakeTestFolder(QString::fromLatin1(c.Case).replace(' ', '-'));
    QDir().mkpath(folder + "/src/low");
    QDir().mkpath(folder + "/src/high");
    WriteBytes(folder + "/src/low/UBase.h", "#pragma once\n");
    WriteBytes(folder + "/src/high/UTop.cpp", "#include \"high/UTop.h\"\n\n#include \"low/UBase.h\"\n#include <QString>\n");
    WriteBytes(folder + "/src/high/UTop.h", "#pragma once\n#include \"nowhere/UGenerated.h\"\n");
    const QString rules = folder + "/rules.txt";
    WriteBytes(rules, c.Rules);
    QStringList faults = Check(folder + "/src", rules);
    EXPECT_EQ(faults.replaceInStrings(rules, "RULES"), c.Faults);
  }
}

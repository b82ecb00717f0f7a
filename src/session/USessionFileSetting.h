#pragma once
// How the files of one session type are named, filtered, listed and sectioned. The session object
// factory holds one per session type; a session copies it when it is created.

#include <QString>

struct TSessionFileSetting {
  QString SessionListName;  // registry sub-key of the recent list, e.g. "1To1SessionList"
  QString FileFilter;       // open/save dialog filter, e.g. "1 To 1 Json Import Session (*.jif)|*.jif"
  QString FileExtension;    // default extension without the dot, e.g. "jif"
  QString SectionName;      // the convert kind, used as section name: "Load"

  // The settings of this application's two session types.
  static TSessionFileSetting JsonToTable() {
    return {QStringLiteral("1To1SessionList"), QStringLiteral("1 To 1 Json Import Session (*.jif)|*.jif"),
            QStringLiteral("jif"), QStringLiteral("Load")};
  }
  static TSessionFileSetting JsonSetToTable() {
    return {QStringLiteral("NTo1SessionList"), QStringLiteral("N To 1 Json Import Session (*.jin)|*.jin"),
            QStringLiteral("jin"), QStringLiteral("Load")};
  }
};

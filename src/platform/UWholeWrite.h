#pragma once
// Writing bytes to a file all or nothing, for files read line by line or record by record (the
// log, the bad-rows file): a full disk must not leave half a line for the next one to run into.

#include <QString>

class QByteArray;
class QFile;

// Writes the bytes at the end of the open file (its position is its end). When the file takes only part of them, cuts it
// back to the size it had and answers the system's reason; empty when every byte was written.
// cutBack false leaves the part that was written (a buffered file cannot be cut back reliably).
QString WriteWhole(QFile& file, const QByteArray& bytes, bool cutBack = true);

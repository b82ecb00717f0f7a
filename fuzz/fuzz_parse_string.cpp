// Any bytes, read as UTF-8 and as UTF-16 text, through ParseString. Properties checked:
// - a text either parses or fails with EdwsJSONParseError (anything else escapes and is a crash);
// - the duplicate option changes neither whether a text parses nor the error message;
// - every child names its container as owner;
// - the compact text (ToString) of a tree parses again to a tree with the same compact text.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "json/UdwsJSON.h"

namespace {

void Check(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The error message, or empty when the text parsed (root then holds the tree, or nullptr).
QString Parse(const QString& text, TdwsJSONDuplicatesOptions duplicates, std::unique_ptr<TdwsJSONValue>& root) {
  try {
    root = TdwsJSONValue::ParseString(text, duplicates);
    return QString();
  } catch (const EdwsJSONParseError& error) {
    Check(!error.Message().isEmpty(), "a parse error has a message");
    return error.Message();
  }
}

void CheckOwners(const TdwsJSONValue* root) {
  std::vector<const TdwsJSONValue*> open{root};
  while (!open.empty()) {
    const TdwsJSONValue* container = open.back();
    open.pop_back();
    for (int i = 0; i < container->ElementCount(); ++i) {
      const TdwsJSONValue* child = container->Values(i);
      Check(child && child->Owner() == container, "a child's owner is its container");
      if (container->ValueType() == jvtObject)
        Check(container->Items(container->Names(i)) != nullptr, "a member is found by its name");
      if (child->IsContainer()) open.push_back(child);
    }
  }
}

void CheckText(const QString& text) {
  std::unique_ptr<TdwsJSONValue> root;
  std::unique_ptr<TdwsJSONValue> accepted;
  const QString error = Parse(text, jdoOverwrite, root);
  Check(Parse(text, jdoAccept, accepted) == error, "the duplicate option changes no outcome");
  if (!root) return;
  CheckOwners(root.get());
  Check(root->Owner() == nullptr, "a root has no owner");
  Check(root->LineCount() <= text.count(u'\n'), "the line count counts line feeds of the text");

  const QString compact = root->ToString();
  std::unique_ptr<TdwsJSONValue> again;
  Check(Parse(compact, jdoOverwrite, again).isEmpty() && again, "the compact text parses");
  Check(again->ToString() == compact, "the compact text parses to itself");
  Check(again->LineCount() == 0, "the compact text has no line feed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
  QString utf16(qsizetype(size / 2), Qt::Uninitialized);
  std::memcpy(utf16.data(), data, size / 2 * 2);
  CheckText(utf16);
  return 0;
}

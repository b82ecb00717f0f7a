/*
 * Keeps one process-wide map from lower-cased qualified names to a class's type and creator.
 * RegisterCreator fills it; CreateObject and CreateComponent read it through FindClass, which logs
 * and throws when a name is missing. Because every lookup lower-cases the name first, "UX.TFoo"
 * and "ux.tfoo" find the same entry. ClassName turns a type_info into the bare class name used in
 * messages.
 */
#include "platform/URttiUtil.h"

#include <QHash>
#include <cstdlib>
#include <cxxabi.h>
#include <typeindex>

#include "platform/ULogger.h"

namespace {

// Type is kept only so that a second registration under the same name can be checked against the
// first.
struct TRegisteredClass {
  std::type_index Type;
  TRttiUtil::TCreator Creator;
};

// A function-local static is built on first use, so registrations made during static
// initialization of other files still find it constructed.
QHash<QString, TRegisteredClass>& Registry() {
  static QHash<QString, TRegisteredClass> registry;
  return registry;
}

const TRegisteredClass& FindClass(const QString& qualifiedName) {
  const auto found = Registry().constFind(qualifiedName.toLower());
  if (found == Registry().constEnd()) {
    const QString message = QStringLiteral("Can not find class type: ") + qualifiedName;
    TLog::GetLogger().Error(message);
    throw Exception(message);
  }
  return found.value();
}

}  // namespace

void TRttiUtil::RegisterCreator(const QString& qualifiedName, const std::type_info& type, TCreator creator) {
  const QString key = qualifiedName.toLower();
  const auto found = Registry().constFind(key);
  if (found != Registry().constEnd()) {
    // The first creator stays. A different type under the same name trips the assertion only in
    // debug builds; in release builds the call is simply ignored.
    Q_ASSERT_X(found->Type == std::type_index(type), "TRttiUtil::RegisterCreator", "two classes registered under one name");
    return;
  }
  Registry().insert(key, TRegisteredClass{std::type_index(type), std::move(creator)});
}

bool TRttiUtil::IsRegistered(const QString& qualifiedName) {
  return Registry().contains(qualifiedName.toLower());
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(const QString& qualifiedName) {
  return FindClass(qualifiedName).Creator(nullptr);
}

std::unique_ptr<TObject> TRttiUtil::CreateComponent(const QString& qualifiedName, TObject* owner) {
  return FindClass(qualifiedName).Creator(owner);
}

QString TRttiUtil::ClassName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, or null with a nonzero status; on failure the raw
  // mangled name is used. std::free accepts null.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
  std::free(demangled);
  // Class names are unique without their namespace; messages show the bare name.
  const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
  // Only the part after the last "::" is kept, so "a::b::TDBWriter" gives "TDBWriter".
  return scope < 0 ? name : name.mid(scope + 2);
}

void TRttiUtil::Reset() { Registry().clear(); }

void TRttiUtil::Unregister(const QString& qualifiedName) { Registry().remove(qualifiedName.toLower()); }

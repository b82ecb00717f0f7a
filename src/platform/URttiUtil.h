#pragma once
// The class registry: classes found by qualified name ("UMsSqlWriter.TMsSqlWriter", letter case
// ignored) and created with their parameterless constructor, or, for components, with an owner.
// Registration happens at program start and when the session object factory is made; entries are
// never removed during a run. Everything here runs on the main thread.

#include <QString>
#include <functional>
#include <memory>
#include <typeinfo>

#include "platform/UException.h"
#include "platform/UObject.h"

class TRttiUtil {
 public:
  using TCreator = std::function<std::unique_ptr<TObject>(TObject* owner)>;

  template <class T>
  static void RegisterClass(const QString& qualifiedName) {
    RegisterCreator(qualifiedName, typeid(T), [](TObject*) { return std::unique_ptr<TObject>(new T()); });
  }
  // Components take their owner (which may be none) as the only constructor argument.
  template <class T>
  static void RegisterComponent(const QString& qualifiedName) {
    RegisterCreator(qualifiedName, typeid(T), [](TObject* owner) { return std::unique_ptr<TObject>(new T(owner)); });
  }
  // Registering the same class under the same name again does nothing.
  static void RegisterCreator(const QString& qualifiedName, const std::type_info& type, TCreator creator);
  static bool IsRegistered(const QString& qualifiedName);

  // Throw Exception "Can not find class type: " + qualifiedName (and log it as an error to
  // "Global") when no class has that name. The caller owns the result.
  static std::unique_ptr<TObject> CreateObject(const QString& qualifiedName);
  static std::unique_ptr<TObject> CreateComponent(const QString& qualifiedName, TObject* owner);

  // CreateObject, then check that the object is a T; otherwise throw Exception
  // "Cast Error: TObject to <T>, Real type: <class of the object>".
  template <class T>
  static std::unique_ptr<T> CreateObjectAs(const QString& qualifiedName) {
    return CastTo<T>(CreateObject(qualifiedName));
  }
  template <class T>
  static std::unique_ptr<T> CreateComponentAs(const QString& qualifiedName, TObject* owner) {
    return CastTo<T>(CreateComponent(qualifiedName, owner));
  }

  // The class name of a type or of an object's actual class, as written in the source ("TDBWriter").
  static QString ClassName(const std::type_info& type);

  // Forgets every registration; for tests that register classes of their own.
  static void Reset();
  // Forgets one name; for tests that put a stand-in in a class's place.
  static void Unregister(const QString& qualifiedName);

 private:
  template <class T>
  static std::unique_ptr<T> CastTo(std::unique_ptr<TObject> object) {
    if (auto* typed = dynamic_cast<T*>(object.get())) {
      object.release();
      return std::unique_ptr<T>(typed);
    }
    const TObject& real = *object;
    throw Exception(QStringLiteral("Cast Error: TObject to %1, Real type: %2")
                        .arg(ClassName(typeid(T)), ClassName(typeid(real))));
  }
};

/*
 * Tests a registry that maps qualified class names to factories and creates plain objects, or
 * components that take an owner, by name. The fixture resets the registry before and after each
 * test and finalizes the log afterwards, so registrations and appenders do not carry over between
 * tests. Name lookups ignore case, and registering a name twice is accepted. An unknown name logs
 * an error line and then throws. Creating as a base the object does not derive from throws a cast
 * error naming the requested class and the real one.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "writing/UDataWriter.h"

namespace {

// A role base and a kind's class of it, as the factories create them.
class TRole : public TObject {};
class TMsSqlRole : public TRole {};

// Its constructor takes the owner, so the test can check that CreateComponent passes the owner
// through unchanged.
class TOwnedComponent : public TObject {
 public:
  explicit TOwnedComponent(TObject* owner) : Owner(owner) {}
  TObject* Owner;
};

// Records each text the logger hands it, so the exact error line can be compared.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

class RttiTest : public ::testing::Test {
 protected:
  void SetUp() override { TRttiUtil::Reset(); }
  void TearDown() override {
    TRttiUtil::Reset();
    TLog::Finalize();
  }
};

}  // namespace

TEST_F(RttiTest, RegisteredClassesAreCreatedByQualifiedNameInAnyCase) {
  TRttiUtil::RegisterClass<TMsSqlRole>("UMsSqlRole.TMsSqlRole");
  TRttiUtil::RegisterClass<TMsSqlRole>("UMsSqlRole.TMsSqlRole");
  EXPECT_TRUE(TRttiUtil::IsRegistered("umssqlrole.tmssqlrole"));
  const auto created = TRttiUtil::CreateObjectAs<TRole>("UMsSqlRole.TMsSqlRole");
  EXPECT_NE(dynamic_cast<TMsSqlRole*>(created.get()), nullptr);

  TRttiUtil::RegisterComponent<TOwnedComponent>("UOwned.TOwnedComponent");
  TOwnedComponent owner(nullptr);
  const auto component = TRttiUtil::CreateComponent("UOwned.TOwnedComponent", &owner);
  EXPECT_EQ(static_cast<TOwnedComponent*>(component.get())->Owner, &owner);
}

TEST_F(RttiTest, AnUnknownNameIsLoggedAsErrorAndRaised) {
  TRecordingAppender log;
  TLog::GetLogger().AddAppender(&log);
  try {
    TRttiUtil::CreateObject("UMsSqlReader.TMsSqlReader");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Can not find class type: UMsSqlReader.TMsSqlReader");
  }
  // Components fail the same way for an unknown name.
  EXPECT_THROW(TRttiUtil::CreateComponent("Nothing.TNothing", nullptr), Exception);
  // The appender was registered by address, so it is removed before it is destroyed at the end of
  // the test.
  TLog::GetLogger().RemoveAppender(&log);
  // Only the first recorded text is checked. value(0) gives an empty string rather than failing
  // when nothing was logged.
  EXPECT_EQ(log.Texts.value(0), "[error]\tCan not find class type: UMsSqlReader.TMsSqlReader");
}

TEST_F(RttiTest, AClassOfTheWrongBaseRaisesTheCastErrorNamingBothClasses) {
  TRttiUtil::RegisterClass<TMsSqlRole>("UMsSqlWriter.TMsSqlWriter");
  try {
    TRttiUtil::CreateObjectAs<TDBWriter>("UMsSqlWriter.TMsSqlWriter");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cast Error: TObject to TDBWriter, Real type: TMsSqlRole");
  }
}

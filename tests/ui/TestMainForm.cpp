#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ui/UMainForm.h"

TEST(MainForm, CaptionTellsWhetherADatabaseIsLoggedOn) {
  TMainForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
  form.SetLoggedOn(true);
  EXPECT_EQ(form.windowTitle(), "Quillmarrow");
  form.SetLoggedOn(false);
  EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
  EXPECT_TRUE(form.close());
}

#include "ui/UWindowClasses.h"

#include "platform/URttiUtil.h"

void RegisterWindowClasses() {}

#pragma once
// The window classes the engine creates by name (step dialogs, UI packages, logon forms): they
// live in ui/, which nothing below includes, so they reach the class registry here. Called by the
// entry point of a window run and by the window tests, after RegisterProgramClasses.

void RegisterWindowClasses();

#pragma once
// The window application: created by the entry point of a run without parameters, before the
// application object, so that errors met while that object is created can already be shown.

#include <QCoreApplication>
#include <memory>

// Creates the Qt window application and hands the engine its window runner and error reporter.
// argc must outlive the returned object.
std::unique_ptr<QCoreApplication> CreateWindowApplication(int& argc, char** argv);

// Runs the main window until it closes. SIGINT and SIGTERM close it as the user would.
void RunMainWindow();

#pragma once
// The window application: created by the entry point of a run without parameters, before the
// application object, so that errors met while that object is created can already be shown.

#include <QCoreApplication>
#include <memory>

// Creates the Qt window application, whose event handlers' errors reach the application object's
// handler (or, before there is one, the error report dialog). argc must outlive the returned
// object. The entry point hands the application object RunMainWindow and a TWindowFeedback.
std::unique_ptr<QCoreApplication> CreateWindowApplication(int& argc, char** argv);

// Runs the main window until it closes. SIGINT and SIGTERM close it as the user would.
void RunMainWindow();

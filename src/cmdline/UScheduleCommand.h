#pragma once
// The command line of scheduled runs, so that a server without a display can schedule:
//   schedule=list                                  our entries: id, schedule, batch file (TAB
//                                                  between them), one a line
//   schedule=add batch=<file.sh> at=<schedule>     prints the new run's id
//   schedule=change id=<n> at=<schedule>
//   schedule=delete id=<n>
//   crontab_user=<user>                            another user's crontab (root only)
// See UScheduledRuns.h for the schedule forms.

class TCmdLineProcessor;

// Runs the schedule command the processor's parameters give; the results go to standard output.
// Throws the crontab's and the schedule's errors, and "Unknown schedule command ..." or "Missing
// parameter ..." for a command line that names no known command or lacks a value.
void RunScheduleCommand(const TCmdLineProcessor& processor);

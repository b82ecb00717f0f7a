#pragma once
// Before a run starts in the window: is the destination's database connection usable?

class TDestOptions;

// A table destination proves its logon's connection alive (TDBLogon::CheckConnection, which shows
// its own error and opens a dead connection again); a destination without a logon needs none.
bool CheckDestConnection(TDestOptions& dest);

#pragma once
// The item map step of sessions that have one (N To N, not offered here): 1 To 1 and N To 1
// sessions map their one destination item without a step, so their controller does nothing.

#include "model/UControllerLinks.h"
#include "model/UDataConvertController.h"

class TNullItemMapController : public TDataConvertController, public TControllerLinks {};

#pragma once
// The whole interface of the process-globals library.
#include "QevGlobals/DefaultQevMessages.h"
#include "QevGlobals/QevEntryPoint.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"
#include "QevGlobals/QevProcessValues.h"

// Every process-wide value of the library back to its load-time state. For tests.
void ResetQevGlobals();

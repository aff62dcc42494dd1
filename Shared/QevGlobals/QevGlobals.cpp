#include "QevGlobals/QevGlobals.h"

void ResetQevGlobals() {
  CQevMessages::ResetMessageState();
  CQevErrors::ResetErrorState();
  ResetProcessValues();
}

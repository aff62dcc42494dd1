#pragma once
// Values that several modules of one process share. The library stores the pointers it
// is given and never looks behind them; their owners keep the objects alive.
#include <cstdint>

class CRngGlobals;
using QevWindowHandle = void*;

void SetGlobal_MainThreadId(uint32_t id);
uint32_t GetGlobal_MainThreadId();

// Owner of message boxes and dialogs; null until the program registers its frame.
void SetMainApplicationWindowHandle(QevWindowHandle window);
QevWindowHandle GetMainApplicationWindowHandle();

void SetRngGlobals(CRngGlobals* state);
CRngGlobals* GetRngGlobals();

void SetLastResourceID(uint32_t id);
uint32_t GetLastResourceID();
// The use count of id before the call; the count then rises by one.
int32_t IncrementResourceIDCount(uint32_t id);
// Empties the use counts and sets the last resource id to 0.
void ClearResourceIDCount();

void SetUsingSmallToolBarIcons(bool flag);
bool UsingSmallToolBarIcons();

void SetSpaceTimeContinuum(void* context);
void* GetSpaceTimeContinuum();

// Every value back to zero, false or null. For tests.
void ResetProcessValues();

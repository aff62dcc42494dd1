#include "QevGlobals/QevProcessValues.h"

#include <map>

namespace {

struct ProcessValues {
  uint32_t mainThreadId = 0;
  QevWindowHandle mainWindow = nullptr;
  CRngGlobals* rngGlobals = nullptr;
  uint32_t lastResourceId = 0;
  std::map<uint32_t, int32_t> resourceIdCounts;
  bool smallToolBarIcons = false;
  void* applicationContext = nullptr;
};

ProcessValues& Values() {
  static ProcessValues values;
  return values;
}

}  // namespace

void SetGlobal_MainThreadId(uint32_t id) { Values().mainThreadId = id; }
uint32_t GetGlobal_MainThreadId() { return Values().mainThreadId; }

void SetMainApplicationWindowHandle(QevWindowHandle window) { Values().mainWindow = window; }
QevWindowHandle GetMainApplicationWindowHandle() { return Values().mainWindow; }

void SetRngGlobals(CRngGlobals* state) { Values().rngGlobals = state; }
CRngGlobals* GetRngGlobals() { return Values().rngGlobals; }

void SetLastResourceID(uint32_t id) { Values().lastResourceId = id; }
uint32_t GetLastResourceID() { return Values().lastResourceId; }

int32_t IncrementResourceIDCount(uint32_t id) { return Values().resourceIdCounts[id]++; }

void ClearResourceIDCount() {
  Values().resourceIdCounts.clear();
  Values().lastResourceId = 0;
}

void SetUsingSmallToolBarIcons(bool flag) { Values().smallToolBarIcons = flag; }
bool UsingSmallToolBarIcons() { return Values().smallToolBarIcons; }

void SetSpaceTimeContinuum(void* context) { Values().applicationContext = context; }
void* GetSpaceTimeContinuum() { return Values().applicationContext; }

void ResetProcessValues() { Values() = ProcessValues(); }

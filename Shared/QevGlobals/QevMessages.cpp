#include "QevGlobals/QevMessages.h"

#include <map>
#include <memory>

#include "QevGlobals/DefaultQevMessages.h"

namespace {

struct MessageState {
  std::unique_ptr<CDefaultQevMessages> consoleHandler = std::make_unique<CDefaultQevMessages>();
  CQevMessages* current = consoleHandler.get();
  std::map<uint32_t, int32_t> scriptedAnswers;
  int32_t unsetValue = -1;
  bool automating = false;
};

MessageState& State() {
  static MessageState state;
  return state;
}

// Made at load, like the library's other process-wide values, so that the console
// handler is current before any program code runs.
[[maybe_unused]] const MessageState& loadTimeState = State();

}  // namespace

CQevMessages::CQevMessages() = default;
CQevMessages::~CQevMessages() = default;

CQevMessages* CQevMessages::GetMessageHandler() { return State().current; }

void CQevMessages::SetMessageHandler(CQevMessages* handler) { State().current = handler; }

void CQevMessages::RestoreDefaultMessageHandler() { State().current = State().consoleHandler.get(); }

bool CQevMessages::IsProductBeingAutomated() { return State().automating; }

void CQevMessages::AddTestDisplayMessageBoxReturn(uint32_t id, int32_t answer) {
  State().scriptedAnswers.emplace(id, answer);
}

void CQevMessages::RemoveTestDisplayMessageBoxReturn(uint32_t id) { State().scriptedAnswers.erase(id); }

void CQevMessages::ClearTestDisplayMessageBoxReturns() { State().scriptedAnswers.clear(); }

int32_t CQevMessages::GetTestDisplayMessageBoxReturn(uint32_t id) {
  const auto& answers = State().scriptedAnswers;
  const auto it = answers.find(id);
  return it == answers.end() ? State().unsetValue : it->second;
}

void CQevMessages::SetTestDisplayMessageBoxUnsetValue(int32_t value) { State().unsetValue = value; }

int32_t CQevMessages::GetTestDisplayMessageBoxUnsetValue() { return State().unsetValue; }

void CQevMessages::ResetMessageState() { State() = MessageState(); }

CQevAutomatingProductToggle::CQevAutomatingProductToggle() : m_bSaved(State().automating) { State().automating = true; }

CQevAutomatingProductToggle::~CQevAutomatingProductToggle() { State().automating = m_bSaved; }

CQevAutomatingProductToggle& CQevAutomatingProductToggle::operator=(const CQevAutomatingProductToggle& other) {
  m_bSaved = other.m_bSaved;
  return *this;
}

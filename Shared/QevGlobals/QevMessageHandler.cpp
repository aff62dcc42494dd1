#include "QevGlobals/QevMessageHandler.h"

CQevMessageHandler::CQevMessageHandler(const Texts& texts)
    : m_AssertionCancel(texts.assertionCancel),
      m_AssertionContinue(texts.assertionContinue),
      m_TrailerCancel(texts.trailerCancel),
      m_TrailerContinue(texts.trailerContinue) {}

void CQevMessageHandler::SetAssertionStrings(const std::wstring& cancelOnly, const std::wstring& continueOrCancel) {
  m_AssertionCancel = cancelOnly;
  m_AssertionContinue = continueOrCancel;
}

std::wstring CQevMessageHandler::GetAssertionString(bool allowContinue) const {
  return allowContinue ? m_AssertionContinue : m_AssertionCancel;
}

std::wstring CQevMessageHandler::GetErrorTrailer(bool allowContinue) const {
  return allowContinue ? m_TrailerContinue : m_TrailerCancel;
}

void CQevMessageHandler::SetPresetAnswer(bool usePreset, int32_t answer) {
  m_bUsePreset = usePreset;
  m_PresetAnswer = answer;
}

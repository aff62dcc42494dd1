#pragma once
// What every message handler keeps alike: its two assertion texts (replaceable), its two
// error trailers and the preset answer to errors that allow going on. A handler names its
// texts once, at construction, and shows the messages its own way.
#include <cstdint>
#include <string>

#include "QevGlobals/QevMessages.h"

class CQevMessageHandler : public CQevMessages {
 public:
  void SetAssertionStrings(const std::wstring& cancelOnly, const std::wstring& continueOrCancel) override;
  std::wstring GetAssertionString(bool allowContinue) const override;
  std::wstring GetErrorTrailer(bool allowContinue) const override;
  void SetPresetAnswer(bool usePreset, int32_t answer) override;

 protected:
  struct Texts {
    const wchar_t* assertionCancel;
    const wchar_t* assertionContinue;
    const wchar_t* trailerCancel;
    const wchar_t* trailerContinue;
  };
  explicit CQevMessageHandler(const Texts& texts);

  bool UsesPresetAnswer() const { return m_bUsePreset; }
  int32_t PresetAnswer() const { return m_PresetAnswer; }

 private:
  std::wstring m_AssertionCancel;
  std::wstring m_AssertionContinue;
  const wchar_t* m_TrailerCancel;
  const wchar_t* m_TrailerContinue;
  int32_t m_PresetAnswer = 0;
  bool m_bUsePreset = false;
};

#pragma once
// The replaceable message handler through which every deliverable talks to its user,
// the scripted message-box answers of automated runs and the automation flag.
#include <cstdint>
#include <string>

class CQevMessages {
 public:
  // 2 error, 1 warning; any other value is information.
  enum eQevMessageType : int {
    eQevInformation = 0,
    eQevWarning = 1,
    eQevError = 2,
  };

  virtual ~CQevMessages();

  // caption may be null: nothing is then shown as caption.
  virtual void DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) = 0;
  // style holds message-box style flags; the result is a button id. id selects the
  // scripted answer of an automated run.
  virtual int32_t DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style, uint32_t id) = 0;
  virtual void DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool flag) = 0;
  // True when the user asked not to see the message again.
  virtual bool DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption, const wchar_t* checkText,
                                          int type, bool skipWhenAutomated) = 0;
  // True to continue the operation, false to cancel it.
  virtual bool DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue) = 0;
  virtual void SetAssertionStrings(const std::wstring& cancelOnly, const std::wstring& continueOrCancel) = 0;
  virtual std::wstring GetAssertionString(bool allowContinue) const = 0;
  virtual std::wstring GetErrorTrailer(bool allowContinue) const = 0;
  virtual void SetPresetAnswer(bool usePreset, int32_t answer) = 0;

  static CQevMessages* GetMessageHandler();
  // The caller keeps ownership and keeps the handler alive while it is installed.
  static void SetMessageHandler(CQevMessages* handler);
  static void RestoreDefaultMessageHandler();

  // Scripted answers: the first answer recorded for an id stays until removed.
  static void AddTestDisplayMessageBoxReturn(uint32_t id, int32_t answer);
  static void RemoveTestDisplayMessageBoxReturn(uint32_t id);
  static void ClearTestDisplayMessageBoxReturns();
  static int32_t GetTestDisplayMessageBoxReturn(uint32_t id);
  static void SetTestDisplayMessageBoxUnsetValue(int32_t value);
  static int32_t GetTestDisplayMessageBoxUnsetValue();

  // Back to the state of a freshly loaded library: a new console handler current, no
  // scripted answers, unset value -1, automation flag false. For tests.
  static void ResetMessageState();

 protected:
  CQevMessages();
  static bool IsProductBeingAutomated();

  friend class CQevAutomatingProductToggle;
};

// Sets the automation flag for its lifetime; nested guards restore the outer state.
class CQevAutomatingProductToggle {
 public:
  CQevAutomatingProductToggle();
  ~CQevAutomatingProductToggle();
  CQevAutomatingProductToggle(const CQevAutomatingProductToggle&) = delete;
  CQevAutomatingProductToggle& operator=(const CQevAutomatingProductToggle& other);

 private:
  bool m_bSaved;
};

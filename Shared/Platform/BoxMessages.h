#pragma once
// The base of the handlers that show messages in message boxes: a plain message is a box
// with the icon of its type, an error a box with OK, or OK and Cancel where the command
// may go on. A handler chooses the box's owner and shows the suppressible question.
#include <cstdint>

#include "QevGlobals/QevMessageHandler.h"

class CQevBoxMessages : public CQevMessageHandler {
 public:
  void DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) override;
  void DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool flag) override;
  bool DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue) override;

 protected:
  CQevBoxMessages();
};

// The style word of a message of the given type: 2 error, 1 warning, else information.
uint32_t MessageBoxStyleOfType(int type);

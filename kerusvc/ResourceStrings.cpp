#include "kerusvc/ResourceStrings.h"

#include "Platform/DialogMessages.h"
#include "Platform/Window.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevMessages.h"
#include "QevGlobals/QevProcessValues.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/ResourceLibrary.h"

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

std::wstring GetResourceString(int n) {
  if (n == 0) return {};
  const char* text = FindResourceString(n);
  if (!text || !*text) {
    const std::wstring report = L"GetResourceString: Failed to load string resource(" + IntToWString(n) + L").";
    CQevErrors::GetErrorHandler()->ReportErrorContinue(report.c_str());
    return {};
  }
  return ConvertMultibytetoW(text);
}

std::wstring FormatResourceText(const std::wstring& format, const std::vector<ResourceArgument>& arguments) {
  std::wstring result;
  size_t next = 0;
  auto take = [&](auto kind) -> const decltype(kind)& {
    if (next >= arguments.size() || !std::holds_alternative<decltype(kind)>(arguments[next]))
      throw std::invalid_argument("FormatResourceText: the arguments do not fit the template.");
    return std::get<decltype(kind)>(arguments[next++]);
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      result += format[i];
      continue;
    }
    const wchar_t conversion = i + 1 < format.size() ? format[++i] : L'\0';
    if (conversion == L'%') result += L'%';
    else if (conversion == L's') result += take(std::wstring());
    else if (conversion == L'd') result += IntToWString(take(0));
    else throw std::invalid_argument("FormatResourceText: the template holds an unknown conversion.");
  }
  if (next != arguments.size())
    throw std::invalid_argument("FormatResourceText: the arguments do not fit the template.");
  return result;
}

void ShowProductMessage(const std::wstring& text) {
  CQevMessages::GetMessageHandler()->DisplayMessageEx(text.c_str(), CQevErrors::GetProductName(),
                                                      CQevMessages::eQevWarning, true);
}

void ShowResourceMessage(int n, const std::vector<ResourceArgument>& arguments) {
  const std::wstring text = FormatResourceText(GetResourceString(n), arguments);
  CQevMessages::GetMessageHandler()->DisplayMessageEx(text.c_str(), CQevErrors::GetProductName(),
                                                      CQevMessages::eQevWarning, false);
}

int32_t ResourceMessageBox(uint32_t style, int n, const std::vector<ResourceArgument>& arguments) {
  const std::wstring text = FormatResourceText(GetResourceString(n), arguments);
  return CQevMessages::GetMessageHandler()->DisplayMessageBox(text.c_str(), CQevErrors::GetProductName(), style,
                                                              static_cast<uint32_t>(n));
}

platform::Point CentreOver(platform::Rect owner, int width, int height) {
  const int x = owner.left + owner.width() / 2 - width / 2;
  const int y = owner.top + owner.height() / 2 - height / 2;
  return {std::max(x, 0), std::max(y, 0)};
}

platform::Window GetMainWindow() { return FromQevWindowHandle(GetMainApplicationWindowHandle()); }

void CentreOverOwner(platform::Window dialog) {
  QWidget* window = platform::qt_widget(dialog)->window();
  const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!owner) return;
  // Positions are of the outer frame, as platform::window_rect gives them.
  const QRect o(owner->frameGeometry().topLeft(), owner->size());
  const platform::Rect outer = platform::window_rect(dialog);
  const platform::Point at =
      CentreOver(platform::rect_of_size(o.x(), o.y(), o.width(), o.height()), outer.width(), outer.height());
  window->move(at.x, at.y);
}

// What the tests of the update-check library share: a message handler that records every
// message and answers boxes from a script, a product data folder and INI file of the
// test's own, and loopback http allowed.
#pragma once

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevGlobals.h"
#include "QevGlobals/QevMessages.h"
#include "SysUtilities/KnownFolders.h"
#include "SysUtilities/QevProductVersion.h"
#include "kerusvc/Network.h"
#include "kerusvc/ResourceLibrary.h"
#include "kerusvc/UpdateCheck.h"
#include "kerusvc/UpdateSettings.h"
#include "kerusvc/UpdateUrl.h"
#include "qt_test_environment.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct ShownMessage {
  std::wstring text;
  uint32_t style = 0;  // of a box; 0 for a message
  uint32_t id = 0;
};

class RecordingMessages : public CQevMessages {
 public:
  std::vector<ShownMessage> shown;
  std::deque<int32_t> boxAnswers;  // answered in order; then OK (1)
  bool continueAssertions = true;
  std::function<void()> whileBoxShown;

  void DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) override {
    DisplayMessageEx(text, caption, type, true);
  }
  int32_t DisplayMessageBox(const wchar_t* text, const wchar_t*, uint32_t style, uint32_t id) override {
    shown.push_back({text, style, id});
    if (whileBoxShown) whileBoxShown();
    if (boxAnswers.empty()) return 1;
    const int32_t answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  void DisplayMessageEx(const wchar_t* text, const wchar_t*, int, bool) override { shown.push_back({text}); }
  bool DisplaySuppressibleMessage(const wchar_t*, const wchar_t*, const wchar_t*, int, bool) override { return false; }
  bool DisplayErrorMessage(const wchar_t* text, const wchar_t*, bool allowContinue) override {
    shown.push_back({text});
    return allowContinue && continueAssertions;
  }
  void SetAssertionStrings(const std::wstring&, const std::wstring&) override {}
  std::wstring GetAssertionString(bool) const override { return L"Assertion Failed: %s"; }
  std::wstring GetErrorTrailer(bool) const override { return L""; }
  void SetPresetAnswer(bool, int32_t) override {}

  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : shown) texts.push_back(m.text);
    return texts;
  }
};

class KerusvcTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/keru-kerusvc-XXXXXX";
    m_Folder = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
    SetIniFilePath(L"");
    CQevErrors::InitializeErrorHandling(L"kerugui");
    CQevMessages::SetMessageHandler(&messages);
    SetLoopbackHttpAllowedForTests(true);
    ASSERT_TRUE(LoadResourceLibrary("ResourceDllEng.so"));
  }
  void TearDown() override {
    ResetUpdateCheckForTests();
    SetProductVersionForTests(nullptr);
    ResetResourceLibrary();
    SetLoopbackHttpAllowedForTests(false);
    SetExchangeDeadlineForTests(15000);
    ResetQevGlobals();
    std::filesystem::remove_all(m_Folder);
    PlatformTest::TearDown();
  }

  // The product INI file's text.
  void WriteIni(const std::string& text) {
    const std::filesystem::path ini(GetIniFilePath());
    std::filesystem::create_directories(ini.parent_path());
    std::ofstream(ini) << text;
  }

  std::filesystem::path ProductFolder() const { return GetProductDataFolder(false); }
  std::filesystem::path InstallerFolder() const { return ProductFolder() / "Updates"; }

  // Runs the interface thread's events until done() or the time is up.
  static bool RunUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
      QEventLoop loop;
      QTimer::singleShot(5, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return done();
  }

  RecordingMessages messages;
  std::filesystem::path m_Folder;
};

// The update check against the tests' loopback server, running 22.2.0.22257 (official).
#include "kerusvc_test.h"

#include "SysUtilities/QevProductVersion.h"
#include "kerusvc/LatestVersionInfo.h"
#include "kerusvc/ResourceStrings.h"
#include "kerusvc/kerusvc.h"

#include "Platform/CommonDialogs.h"
#include "fixture_server.h"

namespace {

const std::string hash(64, 'a');

std::string VersionFile(const std::string& numbers, const std::string& installer = "KeruSetupInstaller.run",
                        const std::string& rest = "") {
  return numbers + " " + hash + " " + installer + " reserved {1234-ABCD}\n" + rest;
}

bool stored_check = true;
int store_calls = 0;
bool GetCheck() { return stored_check; }
void SetCheck(bool check) {
  stored_check = check;
  ++store_calls;
}

class UpdateCheckTest : public KerusvcTest {
 protected:
  void SetUp() override {
    KerusvcTest::SetUp();
    stored_check = true;
    store_calls = 0;
    WriteIni("[Update]\nAddress=" + server.FolderUrl().toStdString() + "\n");
    InitializeCheckForUpdatesDllApi(&GetCheck, &SetCheck);
  }

  void ServeVersionFile(const std::string& text, int status = 200) {
    server.Serve("LatestKERUInstaller.txt", {status, QByteArray::fromStdString(text)});
  }

  // A check that is not quiet; a confirm dialog expected is answered with answer.
  std::vector<std::wstring> Check(const std::string& versionFile, const char* answer = nullptr) {
    ServeVersionFile(versionFile);
    if (answer) platform::queue_dialog_answer(answer);
    KeruCheckForUpdatesDllApi(nullptr, false, true);
    EXPECT_EQ(platform::pending_dialog_answers(), 0u);
    return messages.Texts();
  }

  bool Offered() const { return store_calls > 0; }

  FixtureServer server;
};

const std::wstring up_to_date = L"This version of KERU is up to date.";

TEST_F(UpdateCheckTest, NewerReleasesAreOfferedOthersAreUpToDate) {
  struct Case {
    const char* numbers;
    bool offered;
  } cases[] = {
      {"22 2 0 22258", true},
      {"22 3 0 100", true},
      {"22 1 9 99999", false},
      {"22 2 0 22257", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    messages.shown.clear();
    store_calls = 0;
    const auto shown = Check(VersionFile(c.numbers), c.offered ? "cancel" : nullptr);
    EXPECT_EQ(Offered(), c.offered);
    EXPECT_EQ(shown, c.offered ? std::vector<std::wstring>{} : std::vector<std::wstring>{up_to_date});
  }
  EXPECT_EQ(server.Requested().size(), 4);
  EXPECT_EQ(server.Requested().front(), "/CustomerSupportCenter/MorvaneDownload/LatestKERUInstaller.txt");
}

TEST_F(UpdateCheckTest, UnusableVersionFilesEndWithTheirMessages) {
  struct Case {
    std::string file;
    int status;
    int message;
  } cases[] = {
      {VersionFile("22 3 0 1", "None"), 200, 7767},
      {VersionFile("22 3 0 1", "NONE"), 200, 7767},
      {"22 3 0 1 " + hash + " KeruSetupInstaller.run reserved\n", 200, 7742},
      {"", 200, 7742},
      {VersionFile("22 3 0 1"), 404, 7742},
      {VersionFile("22 3 0 1"), 301, 7743},
      {VersionFile("22 3 0 1"), 307, 7743},
      {VersionFile("22 3 0 1"), 500, 7742},
      {VersionFile("22 3 0 1", "../x"), 200, 7742},
      {VersionFile("22 3 0 1", ".x"), 200, 7742},
      {VersionFile("22 3 0 1", "a/b"), 200, 7742},
      {VersionFile("22 3 0 1") + std::string(max_version_file_bytes, '#'), 200, 7742},
      {"22 3 0 1 no-hash KeruSetupInstaller.run reserved {1234}\n", 200, 7767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 80) + " status " + std::to_string(c.status));
    messages.shown.clear();
    ServeVersionFile(c.file, c.status);
    KeruCheckForUpdatesDllApi(nullptr, false, true);
    EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{GetResourceString(c.message)});
    EXPECT_FALSE(Offered());
  }
}

TEST_F(UpdateCheckTest, AnInstalledReleaseIsNotOfferedAgain) {
  WriteIni("[Update]\nAddress=" + server.FolderUrl().toStdString() + "\nInstalledProducts={0000} {1234-abcd}\n");
  EXPECT_EQ(Check(VersionFile("22 3 0 1")),
            std::vector<std::wstring>{L"The latest version of KERU is already installed on this computer."});
  EXPECT_FALSE(Offered());
}

TEST_F(UpdateCheckTest, NotesOfNewerReleasesAreCollected) {
  const std::string notes =
      "INOTE 22.3.0.1 Fixed\\nprinting\n"
      "INOTE 22.2.0.22257 Old news\n"
      "inote 22.3.0.1 lower case\n"
      "INOTE 22.3.0.2 Faster\\ttraces\r\n"
      "INOTE 22.3 word. word\n"
      "INOTE x.1 letters\n"
      "INOTE\n"
      // A terminal's title, colour and clear-screen sequences, a bell, a carriage return and
      // the one-byte escape U+009B as UTF-8.
      "INOTE 22.3.0.3 \x1b]0;owned\x07\x1b[31mred\x1b[2J\rback\xc2\x9b"
      "1m\\ndone\x7f\n";
  CLatestVersionInfo info;
  ASSERT_EQ(ReadVersionFile(VersionFile("22 3 0 2", "KeruSetupInstaller.run", notes), info), VersionFileResult::ok);
  EXPECT_EQ(info.GetNotes(),
            L"Fixed\nprinting\n\nFaster\ttraces\n\n"
            L"\\x1B]0;owned\\x07\\x1B[31mred\\x1B[2J\\x0Dback\\xC2\\x9B1m\ndone\\x7F");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UpdateCheckTest, APreReleaseAsksForItsOwnFileAndComparesBuildsOnly) {
  SetProductVersionForTests(std::make_shared<CQevProductVersion>(22, 2, 1, 22257, false));
  InitializeCheckForUpdatesDllApi(&GetCheck, &SetCheck);
  struct Case {
    const char* numbers;
    bool offered;
  } cases[] = {
      {"21 0 0 22258", true},
      {"23 0 0 22257", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    store_calls = 0;
    server.Serve("LatestKERUInstaller_Previsa_.txt", {200, QByteArray::fromStdString(VersionFile(c.numbers))});
    if (c.offered) platform::queue_dialog_answer("cancel");
    KeruCheckForUpdatesDllApi(nullptr, false, true);
    EXPECT_EQ(Offered(), c.offered);
  }
  SetProductVersionForTests(nullptr);
  EXPECT_EQ(server.Requested().back(), "/CustomerSupportCenter/MorvaneDownload/LatestKERUInstaller_Previsa_.txt");
}

TEST_F(UpdateCheckTest, QuietChecksShowNothingAndNeverWait) {
  server.Stop();
  KeruCheckForUpdatesDllApi(nullptr, true, true);
  RunUntil([] { return false; }, 300);
  EXPECT_TRUE(messages.shown.empty());

  FixtureServer second;
  WriteIni("[Update]\nAddress=" + second.FolderUrl().toStdString() + "\n");
  second.Serve("LatestKERUInstaller.txt", {200, QByteArray::fromStdString(VersionFile("22 2 0 22257"))});
  KeruCheckForUpdatesDllApi(nullptr, true, true);
  EXPECT_TRUE(second.Requested().isEmpty());  // the call returned before the server answered
  ASSERT_TRUE(RunUntil([&] { return !second.Requested().isEmpty(); }));
  RunUntil([] { return false; }, 200);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UpdateCheckTest, AServerThatIsDownIsReportedUnlessQuiet) {
  server.Stop();
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{GetResourceString(7741)});
}

// An https address whose server does not speak TLS (here the tests' plain server): the
// failed handshake is said in a sentence, never in the TLS library's words.
TEST_F(UpdateCheckTest, AFailedSecureConnectionIsSaidPlainly) {
  ServeVersionFile(VersionFile("22 3 0 1"));
  WriteIni("[Update]\nAddress=" + server.FolderUrl().replace("http:", "https:").toStdString() + "\n");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{GetResourceString(7744)});
  EXPECT_FALSE(Offered());
}

TEST_F(UpdateCheckTest, AStalledVersionFileTimesOut) {
  SetExchangeDeadlineForTests(300);
  FixtureResponse stalled{200, QByteArray::fromStdString(VersionFile("22 3 0 1"))};
  stalled.firstBytes = 4;
  stalled.stall = true;
  server.Serve("LatestKERUInstaller.txt", stalled);
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_FALSE(Offered());
}

// A byte every 100 ms never leaves a pause long enough for a timeout between bytes; the
// exchange as a whole has its deadline, and the whole file would take 11 s.
TEST_F(UpdateCheckTest, ATricklingServerIsDroppedAtTheDeadline) {
  SetExchangeDeadlineForTests(500);
  FixtureResponse trickle{200, QByteArray::fromStdString(VersionFile("22 3 0 1"))};
  trickle.firstBytes = 1;
  trickle.pieceDelayMs = 100;
  ASSERT_GT(trickle.body.size(), 100);
  server.Serve("LatestKERUInstaller.txt", trickle);
  // Taken only if the whole file arrived and the offer came.
  platform::queue_dialog_answer("cancel");
  QElapsedTimer clock;
  clock.start();
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(platform::pending_dialog_answers(), 1u);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{GetResourceString(7741)});
  EXPECT_FALSE(Offered());
  while (platform::next_dialog_answer()) {
  }
}

TEST_F(UpdateCheckTest, TheConfirmDialogStoresTheCheckAtStartChoiceEitherWay) {
  stored_check = false;
  Check(VersionFile("22 3 0 1"), "cancel");
  EXPECT_EQ(store_calls, 1);
  EXPECT_FALSE(stored_check);

  stored_check = true;
  store_calls = 0;
  Check(VersionFile("22 3 0 1"), "cancel");
  EXPECT_EQ(store_calls, 1);
  EXPECT_TRUE(stored_check);
}

TEST_F(UpdateCheckTest, OnlyHttpsLeavesTheMachine) {
  SetLoopbackHttpAllowedForTests(false);
  ServeVersionFile(VersionFile("22 3 0 1"));
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  WriteIni("[Update]\nAddress=http://192.0.2.1/CustomerSupportCenter/MorvaneDownload/\n");
  SetLoopbackHttpAllowedForTests(true);
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_TRUE(server.Requested().isEmpty());
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_NE(messages.shown[1].text.find(L"not a secure (https) address"), std::wstring::npos);
}

TEST_F(UpdateCheckTest, NoServerSetSendsNothing) {
  WriteIni("[General]\nLanguage=ENG\n");
  KeruCheckForUpdatesDllApi(nullptr, true, true);
  EXPECT_TRUE(messages.shown.empty());
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{L"No update server is set, so KERU cannot check for updates."});
}

}  // namespace

// The installer's name comes from the server and becomes a file in the download folder and
// the program run: only a plain name of letters, digits, '.', '_' and '-' that does not
// start with a dot is taken.
TEST(InstallerNameTest, OnlyPlainFileNamesAreTaken) {
  const struct {
    std::wstring name;
    bool safe;
  } cases[] = {
      {L"KeruSetupInstaller.run", true},
      {L"keru_22.3-1.run", true},
      {L"", false},
      {L".hidden.run", false},
      {L".", false},
      {L"..", false},
      {L"../KeruSetup.run", false},
      {L"sub/KeruSetup.run", false},
      {L"/tmp/KeruSetup.run", false},
      {L"..\\KeruSetup.run", false},
      {L"C:KeruSetup.run", false},
      {L"Keru Setup.run", false},
      {L"Keru&Setup.run", false},
      {L"Keru;rm -rf ~.run", false},
      {L"$(reboot).run", false},
      {L"`id`.run", false},
      {L"-rf", true},  // only ever written after the download folder, never an option of a program
      {L"Keru\tSetup.run", false},
      {L"Keru\nSetup.run", false},
      {L"Keru\rSetup.run", false},
      {L"Keru\x1b[2JSetup.run", false},
      {std::wstring(L"Keru\0Setup.run", 15), false},
      {L"Ker\u00fcSetup.run", false},
      {L"Keru\u202eSetup.run", false},
      {L"Keru\uff0eSetup.run", false},
      {L"Keru*.run", false},
      {L"%2e%2e%2fKeruSetup.run", false},
      {L"KeruSetup.run#x", false},
      {L"Keru?.run", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeInstallerName(c.name), c.safe) << ConvertToMultibyte(c.name);
}

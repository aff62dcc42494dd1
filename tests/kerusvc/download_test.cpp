// The installer download against the tests' loopback server.
#include "kerusvc_test.h"

#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/DownloadUpdate.h"
#include "kerusvc/ResourceStrings.h"
#include "kerusvc/kerusvc.h"

#include "fixture_server.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <sys/stat.h>

namespace {

// One name serves three places that have to agree: the version file's line, the path on the server
// and the name of the saved file.
const char* installer_name = "KeruSetupInstaller.run";

// Makes a repeatable body whose 256-byte blocks differ from their neighbours. With i * 7 alone the
// bytes would repeat every 256; the i / 251 term shifts them, so byte 0 is 0 but byte 256 is (1792
// + 1) & 0xff = 1. A block lost or written twice therefore shows in a comparison.
QByteArray InstallerBytes(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

// Gives the hash as 64 lowercase hex digits, the form in which Publish puts it into the version
// file.
std::string Sha256(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// Lists the names of all entries, leftovers of an unfinished download included. A folder that does
// not exist gives an empty list, so a check for emptiness holds whether or not the folder was
// made. A link to a folder is followed and lists the files of its target.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (std::filesystem::exists(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs an update check from the offer to the saved file against a server of the test's own. SetUp
// points the ini file at that server, Publish puts up the version file and the installer it names,
// and AcceptOffer answers the offer and waits for the end. Tests that have to act in the middle of
// a download make the last calls themselves.
class DownloadTest : public KerusvcTest {
 protected:
  void SetUp() override {
    KerusvcTest::SetUp();
    // A clock fixed at 1000 makes text that depends on elapsed time, such as the rate in the
    // window title, the same on every run.
    SetDownloadClockForTests([] { return int64_t(1000); });
    WriteIni("[Update]\nAddress=" + server.FolderUrl().toStdString() + "\n");
    InitializeCheckForUpdatesDllApi(nullptr, nullptr);
  }
  void TearDown() override {
    // The replaced clock is not part of the fixture object, so real time is put back for whatever
    // runs next.
    SetDownloadClockForTests([] { return static_cast<int64_t>(std::time(nullptr)); });
    KerusvcTest::TearDown();
  }

  // Publishes the installer with the hash given (its own by default) and notes.
  void Publish(const FixtureResponse& installer, std::string hash = "", const std::string& notes = "") {
    // An empty hash stands for the hash of the body being served; tests of a mismatch pass their
    // own.
    if (hash.empty()) hash = Sha256(installer.body);
    // The first line holds four version numbers, the hash, the file name and two further fields,
    // separated by blanks. Notes begin on the line after it.
    const std::string file = "22 3 0 1 " + hash + " " + installer_name + " reserved {1234-ABCD}\n" + notes;
    server.Serve("LatestKERUInstaller.txt", {200, QByteArray::fromStdString(file)});
    server.Serve(installer_name, installer);
  }

  // Accepts the offer; a background download is then waited for.
  void AcceptOffer(bool background = true) {
    // The answer has to be queued before the call, which may show the offer before it returns.
    platform::queue_dialog_answer("ok");
    KeruCheckForUpdatesDllApi(nullptr, false, background);
    // A failed ASSERT leaves this function but not the test that called it, so the caller's later
    // checks still run.
    ASSERT_TRUE(DownloadDialog());
    ASSERT_TRUE(RunUntil([] { return !DownloadDialog()->IsDownloading(); }));
  }

  std::filesystem::path Saved() const { return InstallerFolder() / installer_name; }

  // Sends the body in pieces of 4096 bytes with 10 ms between them. For 300 KB that is 75 pieces,
  // or about three quarters of a second, long enough for a test to act while the download runs.
  static FixtureResponse Slow(const QByteArray& body) {
    FixtureResponse r{200, body};
    r.firstBytes = 4096;
    r.pieceDelayMs = 10;
    return r;
  }

  // Constructed with the fixture before SetUp, which needs its address for the ini file, and
  // destroyed after TearDown.
  FixtureServer server;
};

TEST_F(DownloadTest, AVerifiedInstallerIsSavedAndShownNeverRun) {
  const QByteArray installer = InstallerBytes(300 * 1024);
  Publish({200, installer});
  AcceptOffer();

  const platform::Window dialog = DownloadDialog()->Window();
  // 500 is where the bar ends when the length was known and all of it came.
  EXPECT_EQ(DownloadDialog()->ProgressPosition(), 500);
  // The clock stood still: only the first chunk wrote the progress line.
  EXPECT_EQ(platform::window_title(dialog), "0% Downloaded | 0KB/300KB @ 100KB/sec");
  EXPECT_FALSE(platform::is_window_visible(dialog));

  // The whole list is compared, so a temporary file left beside the installer would fail the test
  // too.
  EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{installer_name});
  std::ifstream saved(Saved(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_EQ(QByteArray::fromStdString(bytes), installer);
  struct stat info {};
  ASSERT_EQ(stat(Saved().c_str(), &info), 0);
  // The mask 0111 covers the execute bits of owner, group and others; none of them may be set on
  // the saved file.
  EXPECT_EQ(info.st_mode & 0111, 0u);

  const std::wstring path = Saved().wstring();
  // A completed download gives these two messages. The offer is a dialog answered from the queue
  // and does not appear in this list, which is why the failing downloads below expect a single
  // message.
  EXPECT_EQ(messages.Texts(), (std::vector<std::wstring>{
                                  FormatResourceText(GetResourceString(7906), {L"kerugui", L"KERU"}),
                                  L"Please shut down KERU and run the downloaded installer later (" + path + L")."}));
}

TEST_F(DownloadTest, NotesGoWithTheSavedInstaller) {
  const QByteArray installer = InstallerBytes(2000);
  // The version file carries a backslash followed by the letter n inside the note; the message has
  // to show a real line break there.
  Publish({200, installer}, "", "INOTE 22.3.0.1 Fixed\\nprinting\n");
  AcceptOffer();
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].id, 7907u);
  EXPECT_NE(messages.shown[0].text.find(L"Fixed\nprinting"), std::wstring::npos);
}

TEST_F(DownloadTest, WithoutALengthTheHashDecides) {
  // SHA-256 of "abc" (FIPS 180-2, appendix B.1).
  FixtureResponse installer{200, "abc"};
  // Without a length there is no total to measure against, so the bar stays at 0 even though the
  // file is saved.
  installer.sendLength = false;
  // The hash is written out instead of computed, so this test also holds the program's result
  // against a value that does not come from the Sha256 helper.
  Publish(installer, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  AcceptOffer();
  EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{installer_name});
  EXPECT_EQ(DownloadDialog()->ProgressPosition(), 0);
  EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(DownloadTest, AWrongHashKeepsNothing) {
  // The hash has the right number of digits but belongs to another body, so the download itself
  // completes and the comparison is what rejects it.
  Publish({200, "abc"}, std::string(64, '0'));
  AcceptOffer();
  EXPECT_TRUE(FilesIn(InstallerFolder()).empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find(L"does not match its published checksum"), std::wstring::npos);
}

TEST_F(DownloadTest, AnInstallerTheServerDoesNotHaveKeepsNothing) {
  // The published hash does not fit the error page either, yet the expected message speaks of the
  // status: the status is judged before the checksum.
  Publish({404, "<html>Not Found</html>"}, Sha256("abc"));
  AcceptOffer();
  EXPECT_TRUE(FilesIn(InstallerFolder()).empty());
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{
                                  L"QevDownloadUpdateInstaller: pTargetFile->QueryInfo didn't return HTTP_STATUS_OK"});
}

TEST_F(DownloadTest, AStalledDownloadTimesOut) {
  SetExchangeDeadlineForTests(300);
  FixtureResponse stalled{200, InstallerBytes(8000)};
  // The server sends 1024 of the 8000 bytes and then nothing more, so the 300 ms deadline is what
  // ends the exchange.
  stalled.firstBytes = 1024;
  stalled.stall = true;
  Publish(stalled);
  AcceptOffer();
  EXPECT_TRUE(FilesIn(InstallerFolder()).empty());
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{GetResourceString(7739)});
}

// Every exchange with the server, served a byte every 100 ms after its headers (the version
// file, then the installer of a version file that came whole): each ends within one
// deadline with the message of its request, where a limit on the pause between bytes
// would wait for the whole file.
TEST_F(DownloadTest, EveryExchangeTrickledEndsWithinOneDeadline) {
  constexpr int deadline_ms = 600;
  const QByteArray installer = InstallerBytes(8000);
  // This line is 118 bytes long, so at one byte every 100 ms it would take about 12 seconds; the
  // 8000 bytes of the installer would take over 13 minutes. Both are far beyond the 600 ms
  // deadline.
  const std::string versionFile = "22 3 0 1 " + Sha256(installer) + " " + installer_name + " reserved {1234-ABCD}\n";
  const struct {
    const char* request;
    bool versionFileTrickled;
    int message;
  } exchanges[] = {
      {"the version file", true, 7741},
      {"the installer", false, 7739},
  };
  for (const auto& e : exchanges) {
    SCOPED_TRACE(e.request);
    SetExchangeDeadlineForTests(deadline_ms);
    // One of the two answers is trickled in each round and the other comes whole, so the message
    // expected at the end tells which request timed out.
    FixtureResponse trickled{200, e.versionFileTrickled ? QByteArray::fromStdString(versionFile) : installer};
    trickled.firstBytes = 1;
    trickled.pieceDelayMs = 100;
    server.Serve("LatestKERUInstaller.txt",
                 e.versionFileTrickled ? trickled : FixtureResponse{200, QByteArray::fromStdString(versionFile)});
    server.Serve(installer_name, e.versionFileTrickled ? FixtureResponse{200, installer} : trickled);
    messages.shown.clear();
    // Taken only when the version file came.
    platform::queue_dialog_answer("ok");
    QElapsedTimer clock;
    clock.start();
    // In the foreground, as a headless run downloads: the call returns when the exchange ends.
    KeruCheckForUpdatesDllApi(nullptr, false, false);
    // The bound of 1200 ms leaves a whole deadline of slack for a busy machine and is still a
    // small part of either full transfer.
    EXPECT_LT(clock.elapsed(), 2 * deadline_ms);
    EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{GetResourceString(e.message)});
    EXPECT_TRUE(FilesIn(InstallerFolder()).empty());
    // When the version file never comes whole, no offer takes the queued "ok". It is drained here
    // so that it cannot answer a dialog of the next round.
    while (platform::next_dialog_answer()) {
    }
  }
}

// A steady download of megabytes takes several deadlines: each brings more than enough to
// earn the next.
TEST_F(DownloadTest, ASteadyDownloadOutlivesItsDeadline) {
  constexpr int deadline_ms = 300;
  SetExchangeDeadlineForTests(deadline_ms);
  const QByteArray installer = InstallerBytes(3 * 1024 * 1024);
  FixtureResponse steady{200, installer};
  // The pieces are 48 KB, so 3 MB makes 64 of them; the 63 pauses of 20 ms alone last 1260 ms,
  // above the 900 ms the test asks for.
  steady.firstBytes = 48 * 1024;
  steady.pieceDelayMs = 20;  // 2.4 MB/s: 1.3 s
  Publish(steady);
  QElapsedTimer clock;
  clock.start();
  AcceptOffer();
  EXPECT_GT(clock.elapsed(), 3 * deadline_ms);
  EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{installer_name});
  EXPECT_EQ(messages.shown.size(), 2u);
}

// The dialog's Cancel button takes the focus as the dialog shows (a notification of the
// button's): only its press asks whether to cancel.
TEST_F(DownloadTest, OnlyAPressOfCancelAsks) {
  Publish(Slow(InstallerBytes(300 * 1024)));
  // AcceptOffer is not used because it waits for the download to end, and the messages below have
  // to arrive while it is running.
  platform::queue_dialog_answer("ok");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  auto dialog = DownloadDialog();
  ASSERT_TRUE(RunUntil([&] { return dialog->ProgressPosition() > 0; }));
  const platform::Window cancel = platform::control_of(dialog->Window(), platform::id_cancel);
  // A command message carries the control's id in its low 16 bits and the notification in the bits
  // above. The press sent further down has the id alone, with zero above it.
  for (const platform::Notification notification :
       {platform::notify_focus_gained, platform::notify_focus_lost, platform::notify_double_clicked})
    platform::send_message(dialog->Window(), platform::msg_command,
                           platform::id_cancel | (static_cast<uintptr_t>(notification) << 16),
                           static_cast<intptr_t>(cancel.id));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(dialog->IsDownloading());
  // The answer 6 means Yes. It is set after the loop, where no question may have been asked.
  messages.boxAnswers = {6};
  platform::send_message(dialog->Window(), platform::msg_command, platform::id_cancel,
                         static_cast<intptr_t>(cancel.id));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::wstring>{L"KERU download is not complete. Are you sure you want to cancel download?"});
  EXPECT_FALSE(dialog->IsDownloading());
}

// The installers downloaded before stay while a new one comes, and when it does not come
// whole (cancelled, cut short); they go once it is saved.
TEST_F(DownloadTest, OlderInstallersStayUntilTheNewOneIsWhole) {
  std::filesystem::create_directories(InstallerFolder());
  std::ofstream(InstallerFolder() / "KeruOldInstaller.run") << "old";
  const std::vector<std::string> old_only{"KeruOldInstaller.run"};

  Publish(Slow(InstallerBytes(300 * 1024)));
  platform::queue_dialog_answer("ok");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  auto dialog = DownloadDialog();
  ASSERT_TRUE(RunUntil([&] { return dialog->ProgressPosition() > 0; }));
  // The new download may already have a file of its own in the folder, so this looks for the old
  // name instead of comparing the whole list.
  const std::vector<std::string> during = FilesIn(InstallerFolder());
  EXPECT_NE(std::find(during.begin(), during.end(), "KeruOldInstaller.run"), during.end());
  messages.boxAnswers = {6};
  dialog->RequestCancel();
  // The list is compared right after the cancel: whatever the unfinished download had written is
  // gone by the time RequestCancel returns.
  EXPECT_EQ(FilesIn(InstallerFolder()), old_only);

  FixtureResponse cut{200, InstallerBytes(8000)};
  cut.firstBytes = 1024;
  cut.stall = true;
  SetExchangeDeadlineForTests(300);
  Publish(cut);
  AcceptOffer();
  EXPECT_EQ(FilesIn(InstallerFolder()), old_only);

  // The third download comes whole, and now the old installer has to be gone and the new one alone
  // in the folder.
  Publish({200, InstallerBytes(2000)});
  AcceptOffer();
  EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{installer_name});
}

TEST_F(DownloadTest, CancelAsksAndOnlyYesEndsTheDownloadItWasAskedAbout) {
  const QByteArray installer = InstallerBytes(300 * 1024);
  Publish(Slow(installer));
  platform::queue_dialog_answer("ok");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  auto dialog = DownloadDialog();
  ASSERT_TRUE(RunUntil([&] { return DownloadDialog()->ProgressPosition() > 0; }));

  messages.boxAnswers = {7};  // No
  dialog->RequestCancel();
  ASSERT_TRUE(dialog->IsDownloading()) << ConvertToMultibyte(messages.Texts().front());

  messages.boxAnswers = {6};  // Yes
  dialog->RequestCancel();
  EXPECT_FALSE(dialog->IsDownloading());
  EXPECT_TRUE(FilesIn(InstallerFolder()).empty());
  EXPECT_EQ(messages.shown.size(), 2u);  // the two questions, nothing else

  // A Yes given after the download it was asked about has ended ends nothing later.
  messages.shown.clear();
  platform::queue_dialog_answer("ok");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  ASSERT_TRUE(RunUntil([&] { return DownloadDialog()->ProgressPosition() > 0; }));
  messages.boxAnswers = {6};
  // This runs while the question is on screen and holds it there until the download has finished,
  // so the Yes arrives too late to stop it.
  messages.whileBoxShown = [&] { RunUntil([&] { return !dialog->IsDownloading(); }); };
  dialog->RequestCancel();
  // The function refers to variables of this test and would run again for the next box, so it is
  // taken out at once.
  messages.whileBoxShown = nullptr;
  EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{installer_name});

  // With the saved file removed, finding it again proves that the next download ran to its end and
  // that the late Yes was not kept for it.
  std::filesystem::remove(Saved());
  messages.shown.clear();
  AcceptOffer();
  EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{installer_name});
  EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(DownloadTest, OneDownloadAtATimeAndNoneLeftAtExit) {
  Publish(Slow(InstallerBytes(300 * 1024)));
  platform::queue_dialog_answer("ok");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  ASSERT_TRUE(RunUntil([&] { return DownloadDialog()->ProgressPosition() > 0; }));
  // No answer is queued for this second call: it has to be turned down with the message before any
  // offer.
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_EQ(messages.Texts(), std::vector<std::wstring>{L"A download of KERU is already running."});

  // Dropping the dialog in the middle of a download stands for the program's exit. The test holds
  // no copy of the pointer, since a copy would keep the dialog alive past this line.
  DownloadDialog().reset();
  EXPECT_TRUE(FilesIn(InstallerFolder()).empty());
}

TEST_F(DownloadTest, OnlyOldInstallersOfTheProgramsOwnFolderAreRemoved) {
  std::filesystem::create_directories(InstallerFolder());
  // This file has the same name as the one to be removed but lies one folder up, so a cleanup that
  // went by name alone would be caught.
  std::ofstream(ProductFolder() / "KeruOldInstaller.run") << "the user's";
  std::ofstream(InstallerFolder() / "KeruOldInstaller.run") << "old";
  std::ofstream(InstallerFolder() / "notes.txt") << "kept";
  Publish({200, "abc"});
  AcceptOffer();
  EXPECT_TRUE(std::filesystem::exists(ProductFolder() / "KeruOldInstaller.run"));
  EXPECT_EQ(FilesIn(InstallerFolder()), (std::vector<std::string>{installer_name, "notes.txt"}));
}

// A planted link and a folder others may write into are refused before anything in them is
// removed or written; what the link points to keeps its files.
TEST_F(DownloadTest, AnInstallerFolderNotTheUsersOwnIsRefused) {
  const std::filesystem::path elsewhere = m_Folder / "elsewhere";
  const std::function<void()> plant[] = {
      [&] { std::filesystem::create_directory_symlink(elsewhere, InstallerFolder()); },
      [&] {
        std::filesystem::create_directories(InstallerFolder());
        std::ofstream(InstallerFolder() / "KeruOldInstaller.run") << "old";
        // The mode given to a new folder is cut down by the process's umask, so the write bits for
        // others are set explicitly.
        chmod(InstallerFolder().c_str(), 0777);
      },
  };
  for (const auto& make : plant) {
    // In the second round this removes the link planted in the first, not the folder it points to.
    std::filesystem::remove_all(InstallerFolder());
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / "KeruOldInstaller.run") << "the user's";
    // The link can be created only if the folder that is to hold it exists.
    std::filesystem::create_directories(ProductFolder());
    make();
    messages.shown.clear();
    Publish({200, "abc"});
    platform::queue_dialog_answer("ok");
    KeruCheckForUpdatesDllApi(nullptr, false, true);
    EXPECT_TRUE(!DownloadDialog() || !DownloadDialog()->IsDownloading());
    EXPECT_EQ(FilesIn(elsewhere), std::vector<std::string>{"KeruOldInstaller.run"});
    // In the first round this list is read through the link and shows the file in elsewhere; in
    // the second it shows the folder's own old installer. The expected names are the same.
    EXPECT_EQ(FilesIn(InstallerFolder()), std::vector<std::string>{"KeruOldInstaller.run"});
    const std::wstring folder = (ProductFolder() / "Updates").wstring();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::wstring>{L"The installer folder " + folder +
                                        L" is not a folder of the user's own that only the user can write to."});
  }
}

TEST_F(DownloadTest, TheForegroundDownloadHasNoCancelAndSaysToWait) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background);
    std::filesystem::remove_all(InstallerFolder());
    Publish(Slow(InstallerBytes(64 * 1024)));
    // Starts as the opposite of the expected value, so the test fails if the probe never sees a
    // running download.
    bool cancelShown = !background;
    std::string text;
    // The foreground call returns only after the download, so its dialog has to be looked at from
    // a timer that fires meanwhile. The timer is declared after the variables its function writes
    // to and is therefore destroyed before them.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const auto& dialog = DownloadDialog();
      // Ticks before the dialog exists or after the download has ended are skipped, so the values
      // kept are those of a running download.
      if (!dialog || !dialog->IsDownloading()) return;
      cancelShown = platform::is_window_visible(platform::control_of(dialog->Window(), platform::id_cancel));
      text = platform::item_text(dialog->Window(), -1);
    });
    probe.start(5);
    AcceptOffer(background);
    probe.stop();
    EXPECT_EQ(cancelShown, background);
    EXPECT_EQ(text, background ? "You can continue to work in KERU while the update is downloading."
                               : "Downloading the update. Please wait...");
  }
}

}  // namespace

#include "kerusvc/DownloadUpdate.h"

#include "Platform/Application.h"
#include "Platform/Dialog.h"
#include "Platform/MessageBox.h"
#include "Platform/SaveFile.h"
#include "Platform/UserFolder.h"
#include "Platform/Window.h"
#include "QevGlobals/QevErrors.h"
#include "SysUtilities/KnownFolders.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/ExportFrame.h"
#include "kerusvc/Network.h"
#include "kerusvc/ResourceDialog.h"
#include "kerusvc/ResourceStrings.h"
#include "kerusvc/UpdateUrl.h"
#include "kerugui/ccl/shown_text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>
#include <stdexcept>

namespace {

constexpr int download_dialog_id = 443;
constexpr int progress_bar_id = 1476;
constexpr int message_text_id = -1;
constexpr int64_t chunk_bytes = 512;
constexpr int progress_steps = 500;
// A download longer than this is no installer, whatever length the server gives.
constexpr int64_t max_installer_bytes = int64_t(4) << 30;
// The whole download must arrive within this time. A server that sends steadily but slowly
// (a few kilobytes a second earn the exchange a new deadline every time) would else hold a
// large installer's download for hours; one whose rate so far cannot bring the rest in time is
// stopped at the first look, not when the time is up.
constexpr int64_t whole_download_seconds = 30 * 60;
constexpr const wchar_t* source_name = L"QevDownloadUpdateInstaller";

std::function<int64_t()>& DownloadClock() {
  static std::function<int64_t()> clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
  return clock;
}

// A text naming a file or folder as a message shows it: the settings' folder, and so every
// path below it, may hold bytes that are no UTF-8 text, shown as \xNN.
std::wstring ShownText(const std::string& text) { return ConvertMultibytetoW(shown_text(text)); }

void ShowDownloadError(const std::string& text) {
  ShowProductMessage(L"QevDownloadUpdateInstaller: " + ShownText(text));
}

void ShowTooLarge(int64_t length) {
  ShowProductMessage(L"The installer on the update server is " + std::to_wstring(length) +
                     L" bytes long, more than an installer can be (" + std::to_wstring(max_installer_bytes) +
                     L" bytes); it is not downloaded.");
}

void ShowTooSlow() {
  ShowProductMessage(L"The installer comes too slowly to arrive within " +
                     std::to_wstring(whole_download_seconds / 60) +
                     L" minutes; the download has stopped. Please try again later.");
}

// Whether a download that has run for elapsed milliseconds and brought received of total
// bytes (-1: no length) cannot end within the whole download's time at its rate so far.
bool TooSlow(int64_t elapsed, int64_t received, int64_t total) {
  const int64_t limit = whole_download_seconds * 1000;
  if (elapsed >= limit) return true;
  if (total <= 0 || received <= 0 || received >= total) return false;
  return static_cast<double>(elapsed) * static_cast<double>(total) / static_cast<double>(received) >
         static_cast<double>(limit);
}

}  // namespace

struct DownloadRun {
  QPointer<QNetworkReply> reply;
  std::unique_ptr<platform::FileSave> file;
  QCryptographicHash hash{QCryptographicHash::Sha256};
  std::wstring folder;
  std::wstring targetPath;
  int64_t total = -1;
  int64_t received = 0;
  int64_t rate = 100;
  int64_t start = 0;
  int64_t last = 0;
  bool lengthKnown = false;
  QElapsedTimer running;
  // The server answered with another status than 200 (a missing installer): the reply is
  // left to finish and then ended, never aborted half-way, which Qt would answer with a
  // warning of its own after the program's message.
  bool refusedStatus = false;
  int status = 0;
  bool cancelRequested = false;
  bool ended = false;
};

void SetDownloadClockForTests(std::function<int64_t()> clock) { DownloadClock() = std::move(clock); }

std::wstring GetInstallerFolder() {
  const std::wstring folder = GetProductDataFolder(true) + L"Updates";
  // Old installers are removed from it and a new one written: a link or a folder others
  // may write into would send both to a place the user did not choose.
  std::string problem;
  if (platform::writable_user_folder(ConvertToMultibyte(folder), "installer folder", problem)) return folder + L"/";
  ShowProductMessage(ShownText(problem));
  return {};
}

void DeleteOldInstallers(const std::wstring& folder, const std::wstring& pattern, const std::wstring& kept) {
  const std::string narrowPattern = ConvertToMultibyte(pattern);
  const std::string keptName = ConvertToMultibyte(kept);
  for (const auto& entry : std::filesystem::directory_iterator(ConvertToMultibyte(folder))) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == keptName || fnmatch(narrowPattern.c_str(), name.c_str(), 0) != 0) continue;
    std::error_code error;
    if (!std::filesystem::remove(entry.path(), error))
      throw std::runtime_error("DeleteOldInstallers: cannot remove " + entry.path().string() + ": " + error.message());
  }
}

std::shared_ptr<CQevDownloadUpdateDlg>& DownloadDialog() {
  static std::shared_ptr<CQevDownloadUpdateDlg> dialog;
  return dialog;
}

CQevDownloadUpdateDlg::CQevDownloadUpdateDlg(std::shared_ptr<CQevUpdateCheckOptions> options,
                                             const CLatestVersionInfo& info)
    : m_Options(std::move(options)), m_Info(info) {
  // The frame owns the one download dialog, kept to the program's end: the window that asked
  // for the download (the editor, a run-time dialog) may close while it runs, and would take
  // a window it owned with it. The dialog's own questions are the asking window's.
  m_Window =
      platform::create_dialog(DialogTemplateFromResource(download_dialog_id), GetMainWindow(),
                              [this](platform::Window, uint32_t code, uintptr_t param, intptr_t) -> intptr_t {
                                // Only a press of Cancel (Esc, the close box) asks: the button
                                // that takes the focus as the dialog shows says so too.
                                if (code != platform::msg_command || platform::low_word(param) != platform::id_cancel ||
                                    platform::high_word(param) != platform::notify_clicked)
                                  return 0;
                                RunInExportFrame(source_name, [this] { RequestCancel(); });
                                return 1;
                              });
  platform::show_window(m_Window, platform::show_hide);
  m_Bar = AddProgressBar(m_Window, download_dialog_id, progress_bar_id);
  m_Bar->setRange(0, progress_steps);
  // At exit a running download is ended and its part removed.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_Bar, [this] { Abort(); });
}

CQevDownloadUpdateDlg::~CQevDownloadUpdateDlg() {
  Abort();
  if (QCoreApplication::instance() && platform::is_window(m_Window)) platform::destroy_window(m_Window);
}

void CQevDownloadUpdateDlg::SetVersionInfo(std::shared_ptr<CQevUpdateCheckOptions> options,
                                           const CLatestVersionInfo& info) {
  m_Options = std::move(options);
  m_Info = info;
}

bool CQevDownloadUpdateDlg::IsDownloading() const { return m_Run && !m_Run->ended; }

int CQevDownloadUpdateDlg::ProgressPosition() const { return m_Bar ? m_Bar->value() : 0; }

void CQevDownloadUpdateDlg::StartDownload(const std::wstring& updateFolderUrl) {
  if (IsDownloading()) return;
  const bool background = m_Options->GetDownloadInBackground();
  platform::show_window(platform::control_of(m_Window, platform::id_cancel),
                        background ? platform::show_normal : platform::show_hide);
  platform::set_item_text(
      m_Window, message_text_id,
      ConvertToMultibyte(background ? m_Options->GetContinueWorkingText() : GetResourceString(33115)));
  m_Bar->setValue(0);
  platform::set_window_title(m_Window, ConvertToMultibyte(m_Options->GetDownloadTitle()));

  if (!IsSafeInstallerName(m_Info.m_InstallerFileName) || m_Info.m_InstallerSha256.empty()) {
    ShowResourceMessage(7742);
    return;
  }
  const QUrl url(QString::fromStdWString(updateFolderUrl + m_Info.m_InstallerFileName));
  if (!IsPermittedUpdateUrl(url)) {
    ShowResourceMessage(7741);
    return;
  }
  const std::wstring folder = GetInstallerFolder();
  if (folder.empty()) return;

  auto run = std::make_shared<DownloadRun>();
  run->folder = folder;
  run->targetPath = folder + m_Info.m_InstallerFileName;
  // A download the program could not end itself (it was killed) left its temporary file.
  platform::remove_left_temporaries(ConvertToMultibyte(run->targetPath));
  run->start = DownloadClock()();
  run->last = run->start - 1;
  run->running.start();
  run->reply = StartGet(url);
  m_Run = run;
  auto* watch = new QTimer(run->reply);
  QObject::connect(watch, &QTimer::timeout, run->reply, [this, run] {
    if (run != m_Run || run->ended || !TooSlow(run->running.elapsed(), run->received, run->total)) return;
    End(ShowTooSlow);
  });
  watch->start(ExchangeDeadlineMs());
  QObject::connect(run->reply, &QNetworkReply::readyRead, run->reply, [this] {
    if (!RunInExportFrame(source_name, [this] { OnData(); })) Abort();
  });
  QObject::connect(run->reply, &QNetworkReply::finished, run->reply, [this] {
    if (!RunInExportFrame(source_name, [this] { OnFinished(); })) Abort();
  });

  CentreOverOwner(m_Window);
  platform::show_window(m_Window, platform::show_normal);
  if (background) return;
  // Headless the wait reads Esc, which nothing else would read before the download ends, and
  // no one can answer the cancel question there (the input holds command lines): Esc cancels.
  std::function<void()> escape;
  if (platform::is_headless())
    escape = [this, run] {
      if (run == m_Run && !run->ended) End([] { ShowProductMessage(L"The download of KERU was cancelled."); });
    };
  WaitInNestedLoop([run] { return run->ended; }, escape);
}

void CQevDownloadUpdateDlg::OnData() {
  const std::shared_ptr<DownloadRun> run = m_Run;
  if (!run || run->ended || !run->reply || !run->reply->isOpen()) return;
  if (run->refusedStatus) {
    run->reply->readAll();
    return;
  }
  if (!run->lengthKnown) {
    const QVariant status = run->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    run->status = status.toInt();
    if (run->status != 200) {
      run->refusedStatus = true;
      run->reply->readAll();
      return;
    }
    const QVariant length = run->reply->header(QNetworkRequest::ContentLengthHeader);
    run->total = length.isValid() ? length.toLongLong() : -1;
    run->lengthKnown = true;
    // Refused before a byte of it is written.
    if (run->total > max_installer_bytes) {
      const int64_t total = run->total;
      End([total] { ShowTooLarge(total); });
      return;
    }
    run->file = std::make_unique<platform::FileSave>(ConvertToMultibyte(run->targetPath));
    if (!run->file->stream()) {
      const std::string folder = ConvertToMultibyte(run->folder);
      End([folder] { ShowDownloadError("cannot create a file in " + folder); });
      return;
    }
  }
  char buffer[chunk_bytes];
  for (int64_t count; !run->ended && (count = run->reply->read(buffer, chunk_bytes)) > 0;)
    if (!TakeChunk(buffer, count)) return;
}

bool CQevDownloadUpdateDlg::TakeChunk(const char* bytes, int64_t count) {
  DownloadRun& run = *m_Run;
  if (run.cancelRequested) {
    End([] {});
    return false;
  }
  run.received += count;
  if (run.received > (run.total >= 0 ? run.total : max_installer_bytes)) {
    End([] { ShowResourceMessage(7739); });
    return false;
  }
  const int64_t now = DownloadClock()();
  const int64_t elapsed = now - run.start;
  if (std::fwrite(bytes, 1, static_cast<std::size_t>(count), run.file->stream()) != static_cast<std::size_t>(count)) {
    const std::string path = run.file->target();
    End([path] { ShowDownloadError("cannot write " + path); });
    return false;
  }
  run.hash.addData(QByteArrayView(bytes, count));
  // Without a length (or with a length of 0) there is nothing to divide by: no progress.
  const double percentage =
      run.total > 0 ? static_cast<double>(run.received) / static_cast<double>(run.total) * 100.0 : 0.0;
  const int64_t kb = run.received / 1024;
  if (elapsed > 0) run.rate = kb / elapsed;
  if (m_Bar->value() < static_cast<int>(5 * percentage)) m_Bar->setValue(m_Bar->value() + 1);
  if (now - run.last >= 1) {
    char title[128];
    std::snprintf(title, sizeof title, "%d%% Downloaded | %lldKB/%lldKB @ %lldKB/sec", static_cast<int>(percentage),
                  static_cast<long long>(kb), static_cast<long long>(run.total / 1024),
                  static_cast<long long>(run.rate));
    platform::set_window_title(m_Window, title);
    run.last = now;
  }
  return true;
}

void CQevDownloadUpdateDlg::OnFinished() {
  const std::shared_ptr<DownloadRun> run = m_Run;
  if (!run || run->ended) return;
  OnData();
  if (run->ended) return;
  if (run->refusedStatus) {
    // A redirect could lead anywhere; the update address is the only one trusted.
    if (run->status >= 300 && run->status < 400) End([] { ShowResourceMessage(7743); });
    else End([] { ShowDownloadError("pTargetFile->QueryInfo didn't return HTTP_STATUS_OK"); });
    return;
  }
  if (run->reply->error() != QNetworkReply::NoError || !run->lengthKnown) {
    // A connection cut off (at the deadline, say) goes now, not with the application.
    CloseConnections();
    End([] { ShowResourceMessage(7739); });
    return;
  }
  Finish();
}

void CQevDownloadUpdateDlg::Finish() {
  DownloadRun& run = *m_Run;
  if (run.total >= 0 && run.received != run.total) {
    End([] { ShowResourceMessage(7739); });
    return;
  }
  if (run.hash.result().toHex().toStdString() != m_Info.m_InstallerSha256) {
    End([] {
      ShowProductMessage(L"The downloaded installer does not match its published checksum and has been removed.");
    });
    return;
  }
  if (!run.file->commit()) {
    const std::string target = run.file->target();
    End([target] { ShowDownloadError("cannot save " + target); });
    return;
  }
  // The installers downloaded before go only now that the new one is whole and saved: a
  // download that fails or is cancelled leaves them.
  DeleteOldInstallers(run.folder, m_Options->GetInstallerFilePattern(), m_Info.m_InstallerFileName);
  const std::wstring savedPath = run.targetPath;
  const CLatestVersionInfo info = m_Info;
  const auto options = m_Options;
  End([savedPath, info, options] {
    const std::wstring notes = info.GetNotes();
    if (!notes.empty())
      ResourceMessageBox(0x40, 7907, {CQevErrors::GetProductName(), notes, options->GetProductName()});
    else ResourceMessageBox(0x40, 7906, {CQevErrors::GetProductName(), options->GetProductName()});
    options->ShowRunInstallerLater(ShownText(ConvertToMultibyte(savedPath)));
  });
}

void CQevDownloadUpdateDlg::RequestCancel() {
  const std::shared_ptr<DownloadRun> run = m_Run;
  if (!run || run->ended) return;
  // The answer belongs to the download it was asked about: a Yes given after that one
  // ended does not touch the next.
  if (!m_Options->ConfirmCancelDownload() || run != m_Run || run->ended) return;
  run->cancelRequested = true;
  End([] {});
}

void CQevDownloadUpdateDlg::Abort() {
  if (IsDownloading()) End([] {});
}

void CQevDownloadUpdateDlg::End(const std::function<void()>& tell) {
  DownloadRun& run = *m_Run;
  run.ended = true;
  if (run.reply) {
    QNetworkReply* reply = run.reply;
    run.reply = nullptr;
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
  }
  // A download that did not end in a commit leaves no file behind.
  run.file.reset();
  // The question whether to cancel it has no subject any more.
  platform::close_message_boxes(cancel_download_question_id);
  if (QCoreApplication::instance() && platform::is_window(m_Window))
    platform::end_dialog(m_Window, platform::id_cancel);
  tell();
}

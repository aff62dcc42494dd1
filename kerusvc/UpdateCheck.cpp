#include "kerusvc/UpdateCheck.h"
#include "kerusvc/UpdateLibrary.h"

#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/DownloadUpdate.h"
#include "kerusvc/ExportFrame.h"
#include "kerusvc/Network.h"
#include "kerusvc/ResourceDialog.h"
#include "kerusvc/ResourceLibrary.h"
#include "kerusvc/ResourceStrings.h"
#include "kerusvc/UpdateSettings.h"
#include "kerusvc/UpdateUrl.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int confirm_dialog_id = 444;
constexpr int offer_text_id = 1484;
constexpr int check_at_start_id = 2782;

struct VersionFetch {
  QPointer<QNetworkReply> reply;
  std::string body;
  bool tooLarge = false;
  bool cancelled = false;
  bool expired = false;
  bool complete = false;
};

void OfferDownload(const std::shared_ptr<CQevUpdateCheckOptions>& options, const CLatestVersionInfo& info,
                   const std::wstring& folderUrl) {
  const bool quiet = options->GetQuiet();
  if (!info.IsNewer()) {
    options->ShowUpToDate();
    return;
  }
  if (info.IsInstalled()) {
    options->ShowAlreadyInstalled();
    return;
  }
  if (!options->MayOfferDownload(info.m_Major, info.m_Minor, info.m_Release)) return;
  // Without a published checksum the installer could not be verified: none is offered.
  if (info.m_InstallerSha256.empty()) {
    if (!quiet) ShowResourceMessage(7767);
    return;
  }
  const auto [download, checkAtStart] = ConfirmDownload(options, info);
  if (download) {
    auto& dialog = DownloadDialog();
    if (!dialog) dialog = std::make_shared<CQevDownloadUpdateDlg>(options, info);
    else dialog->SetVersionInfo(options, info);
    dialog->StartDownload(folderUrl);
  }
  options->SetCheckOnStartup(checkAtStart);
}

void FinishUpdateCheck(const std::shared_ptr<CQevUpdateCheckOptions>& options, VersionFetch& fetch,
                       const std::wstring& folderUrl) {
  const bool quiet = options->GetQuiet();
  QNetworkReply* reply = fetch.reply;
  if (fetch.cancelled || !reply) return;
  if (fetch.expired) {
    CloseConnections();
    if (!quiet) ShowResourceMessage(7741);
    return;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError error = reply->error();
  if (!fetch.tooLarge && !status.isValid() && error != QNetworkReply::NoError) {
    CloseConnections();
    // The network library's own wording (a TLS library's error code) tells a user nothing;
    // what failed is said in a sentence.
    if (!quiet) ShowResourceMessage(error == QNetworkReply::SslHandshakeFailedError ? 7744 : 7741);
    return;
  }
  // A redirect could lead anywhere; the update address is the only one trusted.
  if (const int code = status.toInt(); code >= 300 && code < 400) {
    if (!quiet) ShowResourceMessage(7743);
    return;
  }
  CLatestVersionInfo info;
  const VersionFileResult result = fetch.tooLarge || status.toInt() != 200 || error != QNetworkReply::NoError
                                       ? VersionFileResult::unreadable
                                       : ReadVersionFile(fetch.body, info);
  if (result != VersionFileResult::ok) {
    if (!quiet) ShowResourceMessage(result == VersionFileResult::no_installer ? 7767 : 7742);
    return;
  }
  OfferDownload(options, info, folderUrl);
}

}  // namespace

void RunUpdateCheck(std::shared_ptr<CQevUpdateCheckOptions> options) {
  const bool quiet = options->GetQuiet();
  if (DownloadDialog() && DownloadDialog()->IsDownloading()) {
    if (!quiet) ShowProductMessage(L"A download of KERU is already running.");
    return;
  }
  if (!HasUpdateServer(quiet)) return;
  const std::wstring folderUrl = GetUpdateFolderUrl();
  const QUrl url(QString::fromStdWString(folderUrl + GetVersionFileName()));
  if (!IsPermittedUpdateUrl(url)) {
    if (!quiet)
      ShowProductMessage(FormatResourceText(L"The update address (%s) is not a secure (https) address.", {folderUrl}));
    return;
  }

  auto fetch = std::make_shared<VersionFetch>();
  fetch->reply = StartGet(url, 0);
  // One deadline for the whole exchange: a limit on the pause between two bytes would let a
  // server that sends a byte now and then keep the check waiting for ever.
  QTimer::singleShot(GetVersionFileDeadlineMs(), fetch->reply, [fetch] {
    if (!fetch->reply || fetch->reply->isFinished()) return;
    fetch->expired = true;
    fetch->reply->abort();
  });
  QObject::connect(fetch->reply, &QNetworkReply::readyRead, fetch->reply, [fetch] {
    QNetworkReply* reply = fetch->reply;
    const QByteArray bytes = reply->read(static_cast<qint64>(max_version_file_bytes + 1 - fetch->body.size()));
    fetch->body.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (fetch->body.size() > max_version_file_bytes) {
      fetch->tooLarge = true;
      reply->abort();
    }
  });
  const auto finish = [fetch, options, folderUrl] {
    RunInExportFrame(L"kerusvcDLL::KeruCheckForUpdatesDllApi", [&] { FinishUpdateCheck(options, *fetch, folderUrl); });
    if (fetch->reply) fetch->reply->deleteLater();
  };
  QObject::connect(fetch->reply, &QNetworkReply::finished, fetch->reply, [fetch, quiet, finish] {
    QNetworkReply* reply = fetch->reply;
    if (!fetch->tooLarge && !fetch->cancelled && reply->isOpen()) {
      const QByteArray rest = reply->read(static_cast<qint64>(max_version_file_bytes + 1 - fetch->body.size()));
      fetch->body.append(rest.constData(), static_cast<size_t>(rest.size()));
      fetch->tooLarge = fetch->body.size() > max_version_file_bytes;
    }
    fetch->complete = true;
    if (quiet) finish();
  });
  if (quiet) return;
  WaitInNestedLoop([fetch] { return fetch->complete; },
                   [fetch] {
                     fetch->cancelled = true;
                     if (fetch->reply) fetch->reply->abort();
                   });
  // The result is shown once the wait has ended: while it runs, its look for Esc takes every
  // key from the queue, and the offer's dialog would lose the keys typed into it.
  finish();
}

std::pair<bool, bool> ConfirmDownload(const std::shared_ptr<CQevUpdateCheckOptions>& options,
                                      const CLatestVersionInfo& info) {
  bool checkAtStart = options->GetCheckOnStartup();
  const int answer = platform::run_dialog(
      DialogTemplateFromResource(confirm_dialog_id), GetMainWindow(),
      [&](platform::Window dialog, uint32_t code, uintptr_t param, intptr_t) -> intptr_t {
        if (code == platform::msg_init_dialog) {
          platform::set_window_title(dialog, ConvertToMultibyte(options->GetDownloadTitle()));
          platform::set_item_text(
              dialog, offer_text_id,
              ConvertToMultibyte(options->GetOfferText(info.m_Major, info.m_Minor, info.m_Release, info.m_Build)));
          // The box's text is looked up without a report: a missing one leaves it empty.
          const char* boxText = FindResourceString(7622);
          platform::set_item_text(dialog, check_at_start_id, boxText ? boxText : "");
          platform::set_item_checked(dialog, check_at_start_id, checkAtStart);
          AttachToMainWindow(dialog);
        } else if (code == platform::msg_command) {
          const int id = platform::low_word(param);
          if (id == platform::id_ok || id == platform::id_cancel)
            checkAtStart = platform::is_item_checked(dialog, check_at_start_id);
        }
        return 0;
      });
  return {answer == platform::id_ok, checkAtStart};
}

void ResetUpdateCheckForTests() {
  DownloadDialog().reset();
  SetVersionFileName(L"");
  SetCheckOnStartupCallbacks(nullptr, nullptr);
}

extern "C" __attribute__((visibility("default"))) void KeruRunUpdateCheck(QevWindowHandle owner, bool quiet,
                                                                          bool background) {
  RunUpdateCheck(std::make_shared<CKeruUpdateCheckOptions>(owner, quiet, background));
}

#include "kerusvc/UpdateCheck.h"
#include "kerusvc/UpdateLibrary.h"

#include "Platform/Application.h"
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

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QNetworkReply>
#include <QProgressBar>
#include <QWidget>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace {

constexpr int confirm_dialog_id = 444;
constexpr int offer_text_id = 1484;
constexpr int check_at_start_id = 2782;
constexpr int checking_dialog_id = 445;
constexpr int checking_bar_id = 1476;
// Posted to the checking dialog when the version file's exchange has ended: no button has
// this id, so no key a user types can end the wait as if the file had come.
constexpr int version_file_came_id = 3;
// How long the keys typed during the check wait for a window to take them.
constexpr qint64 focus_wait_ms = 3000;

// A steady download earns its exchange a new deadline; the version file never can.
static_assert(max_version_file_bytes <= ExchangeRenewingBytes());

struct VersionFetch {
  QPointer<QNetworkReply> reply;
  std::string body;
  bool tooLarge = false;
  bool cancelled = false;
  bool complete = false;
  platform::Window checkingDialog;
};

// The keys typed while the checking dialog holds the keyboard (but Esc, which ends the check),
// kept as text and typed again once the check has ended: each line ended by Enter then reaches
// the command loop whole, as a line typed there, and runs after the one before; the text after
// the last Enter goes into the window that has the keyboard then (the command line).
class KeysTypedMeanwhile : public QObject {
 public:
  void Watch(platform::Window dialog) {
    m_Dialog = platform::qt_widget(dialog);
    if (m_Dialog) qApp->installEventFilter(this);
  }
  void Stop() { qApp->removeEventFilter(this); }
  void TypeAgain() {
    Stop();
    for (const QString& line : m_Lines)
      platform::post_message(platform::no_window, platform::msg_console_line, 0, 0, line.toStdString());
    m_Lines.clear();
    if (m_Text.isEmpty()) return;
    // The window the keyboard goes back to (the frame, its command line) has it only once the
    // window manager has made it active again after the last box.
    QElapsedTimer waited;
    waited.start();
    WaitInNestedLoop([&] { return QApplication::focusWidget() || waited.elapsed() > focus_wait_ms; });
    if (QWidget* target = QApplication::focusWidget())
      for (const QChar c : m_Text) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
      }
    m_Text.clear();
  }
  ~KeysTypedMeanwhile() override { Stop(); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !m_Dialog || !object->isWidgetType() ||
        static_cast<QWidget*>(object)->window() != m_Dialog->window())
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Escape: return false;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        m_Lines.push_back(std::exchange(m_Text, {}));
        break;
      case Qt::Key_Backspace: m_Text.chop(1); break;
      default:
        for (const QChar c : key->text())
          if (c.isPrint()) m_Text += c;
    }
    return true;
  }

 private:
  QPointer<QWidget> m_Dialog;
  QStringList m_Lines;
  QString m_Text;
};

// The wait for the version file. On a desktop the checking dialog says that the check runs
// and holds the keyboard: Esc or its Cancel ends the check, and keys typed meanwhile are kept
// for the command line. Headless the lines read meanwhile wait for their turn.
void WaitForVersionFile(const std::shared_ptr<VersionFetch>& fetch, KeysTypedMeanwhile& typed) {
  if (platform::is_headless()) {
    WaitInNestedLoop([fetch] { return fetch->complete; });
    return;
  }
  if (fetch->complete) return;
  const int answer = platform::run_dialog(
      DialogTemplateFromResource(checking_dialog_id), platform::no_window,
      [fetch, &typed](platform::Window dialog, uint32_t code, uintptr_t param, intptr_t) -> intptr_t {
        if (code == platform::msg_init_dialog) {
          fetch->checkingDialog = dialog;
          typed.Watch(dialog);
          // A bar without a range moves to and fro: busy, for as long as it takes.
          AddProgressBar(dialog, checking_dialog_id, checking_bar_id)->setRange(0, 0);
          CentreOverOwner(dialog);
          // The dialog itself takes the keys, never its button, which a typed blank would press.
          platform::qt_widget(platform::control_of(dialog, platform::id_cancel))->setFocusPolicy(Qt::NoFocus);
          platform::set_focus(dialog);
          if (fetch->complete) platform::post_message(dialog, platform::msg_command, version_file_came_id);
          return 0;
        }
        if (code != platform::msg_command) return 0;
        const int id = platform::low_word(param);
        if (id == version_file_came_id) {
          platform::end_dialog(dialog, platform::id_ok);
          return 1;
        }
        // Enter names no button here; only Cancel (Esc, the close box) ends the wait.
        return id == platform::id_cancel && platform::high_word(param) == platform::notify_clicked ? 0 : 1;
      });
  fetch->checkingDialog = {};
  typed.Stop();
  if (answer == platform::id_ok || fetch->complete) return;
  fetch->cancelled = true;
  if (fetch->reply) fetch->reply->abort();
}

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
  if (ExchangeExpired(reply)) {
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
  fetch->reply = StartGet(url);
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
    if (fetch->checkingDialog)
      platform::post_message(fetch->checkingDialog, platform::msg_command, version_file_came_id);
    if (quiet) finish();
  });
  if (quiet) return;
  KeysTypedMeanwhile typed;
  WaitForVersionFile(fetch, typed);
  // The result is shown once the wait has ended, in dialogs and boxes of its own; the lines
  // typed during the wait come after them.
  finish();
  typed.TypeAgain();
}

std::pair<bool, bool> ConfirmDownload(const std::shared_ptr<CQevUpdateCheckOptions>& options,
                                      const CLatestVersionInfo& info) {
  bool checkAtStart = options->GetCheckOnStartup();
  const int answer = platform::run_dialog(
      DialogTemplateFromResource(confirm_dialog_id), platform::no_window,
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
          CentreOverOwner(dialog);
        } else if (code == platform::msg_command && platform::high_word(param) == platform::notify_clicked) {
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

#include "kerusvc/UpdateCheckOptions.h"

#include "Platform/DialogMessages.h"
#include "Platform/Messages.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevMessages.h"
#include "SysUtilities/QevProductVersion.h"
#include "kerugui/base/program_identity.h"
#include "kerusvc/ResourceStrings.h"

namespace {

CheckOnStartupGetter get_check_on_startup_callback = nullptr;
CheckOnStartupSetter set_check_on_startup_callback = nullptr;

// Yes and No, question icon (the platform's style word).
constexpr uint32_t yes_no_question = 0x24;
constexpr int32_t answer_yes = 6;

}  // namespace

void SetCheckOnStartupCallbacks(CheckOnStartupGetter get, CheckOnStartupSetter set) {
  get_check_on_startup_callback = get;
  set_check_on_startup_callback = set;
}

CKeruUpdateCheckOptions::CKeruUpdateCheckOptions(QevWindowHandle owner, bool quiet, bool background)
    : m_Owner(owner), m_bQuiet(quiet), m_bBackground(background) {}

std::wstring CKeruUpdateCheckOptions::GetProductName() const {
  return std::wstring(program_name, program_name + sizeof program_name - 1);
}

void CKeruUpdateCheckOptions::CloseOwnerWindow() {
  if (m_Owner) platform::send_message(FromQevWindowHandle(m_Owner), platform::msg_close);
}

bool CKeruUpdateCheckOptions::GetCheckOnStartup() const {
  return get_check_on_startup_callback ? get_check_on_startup_callback() : m_bCheckOnStartup;
}

void CKeruUpdateCheckOptions::SetCheckOnStartup(bool check) {
  m_bCheckOnStartup = check;
  if (set_check_on_startup_callback) set_check_on_startup_callback(check);
}

void CKeruUpdateCheckOptions::ShowUpToDate() const {
  if (!m_bQuiet) ShowProductMessage(L"This version of KERU is up to date.");
}

void CKeruUpdateCheckOptions::ShowAlreadyInstalled() const {
  if (!m_bQuiet) ShowProductMessage(L"The latest version of KERU is already installed on this computer.");
}

bool CKeruUpdateCheckOptions::MayOfferDownload(int32_t, int32_t, int32_t) const { return true; }

void CKeruUpdateCheckOptions::SetQuiet(bool quiet) { m_bQuiet = quiet; }

bool CKeruUpdateCheckOptions::GetQuiet() const { return m_bQuiet; }

bool CKeruUpdateCheckOptions::GetDownloadInBackground() const { return m_bBackground; }

std::wstring CKeruUpdateCheckOptions::GetInstallerFilePattern() const { return L"Keru*Installer*"; }

std::wstring CKeruUpdateCheckOptions::GetDownloadTitle() const { return L"Download KERU"; }

std::wstring CKeruUpdateCheckOptions::GetOfferText(int32_t major, int32_t minor, int32_t release, int32_t build) const {
  if (!GetProductVersion()->IsOfficialRelease())
    return L"An updated KERU Previsa release is available on Qevdon Research Corp website. Do you want to "
           L"download?";
  return FormatResourceText(L"KERU %d.%d.%d.%d is available on Qevdon Research Corp website. Do you want to download?",
                            {major, minor, release, build});
}

bool CKeruUpdateCheckOptions::ConfirmCancelDownload() const {
  return CQevMessages::GetMessageHandler()->DisplayMessageBox(
             L"KERU download is not complete. Are you sure you want to cancel download?", CQevErrors::GetProductName(),
             yes_no_question, cancel_download_question_id) == answer_yes;
}

std::wstring CKeruUpdateCheckOptions::GetContinueWorkingText() const {
  return L"You can continue to work in KERU while the update is downloading.";
}

void CKeruUpdateCheckOptions::ShowRunInstallerLater(const std::wstring& installerPath) const {
  ShowProductMessage(
      FormatResourceText(L"Please shut down KERU and run the downloaded installer later (%s).", {installerPath}));
}

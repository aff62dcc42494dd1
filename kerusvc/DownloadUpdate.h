#pragma once
// The installer download: a modeless dialog with a progress bar whose title is the
// progress line, and one download at a time, read in chunks of 512 bytes from Qt's
// asynchronous reply. The installer goes to the program's own folder "Updates" in the
// product data folder, first as a temporary file that becomes the installer only when its
// SHA-256 matches the published one; the installers downloaded before stay until then. It
// is never run: the user is told where it is.
#include "Platform/Messages.h"
#include "kerusvc/LatestVersionInfo.h"
#include "kerusvc/UpdateCheckOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QProgressBar;
class QUrl;
struct DownloadRun;

class CQevDownloadUpdateDlg {
 public:
  CQevDownloadUpdateDlg(std::shared_ptr<CQevUpdateCheckOptions> options, const CLatestVersionInfo& info);
  ~CQevDownloadUpdateDlg();
  CQevDownloadUpdateDlg(const CQevDownloadUpdateDlg&) = delete;
  CQevDownloadUpdateDlg& operator=(const CQevDownloadUpdateDlg&) = delete;

  // The next download is the one this check offered, with its options.
  void SetVersionInfo(std::shared_ptr<CQevUpdateCheckOptions> options, const CLatestVersionInfo& info);
  // Downloads the installer from the update folder: in the background returns at once,
  // else after the download.
  void StartDownload(const std::wstring& updateFolderUrl);
  bool IsDownloading() const;
  // The Cancel button, Esc and the close box: asks, and on Yes ends the download that
  // was running when the user pressed it.
  void RequestCancel();
  // Ends a running download and removes its file, without asking.
  void Abort();

  platform::Window Window() const { return m_Window; }
  int ProgressPosition() const;

 private:
  void OnData();
  void OnFinished();
  bool TakeChunk(const char* bytes, int64_t count);
  void Finish();
  void End(const std::function<void()>& tell);

  std::shared_ptr<CQevUpdateCheckOptions> m_Options;
  CLatestVersionInfo m_Info;
  platform::Window m_Window;
  QProgressBar* m_Bar = nullptr;
  std::shared_ptr<DownloadRun> m_Run;
};

// The folder installers are saved in, made for the user alone when missing; ends with "/".
// Empty, after saying why, when it cannot be made or is no folder of the user's own that
// only the user can write to (a link, say).
std::wstring GetInstallerFolder();
// Removes the files of the folder whose names match the pattern ('*' any text), but the
// one named kept.
void DeleteOldInstallers(const std::wstring& folder, const std::wstring& pattern, const std::wstring& kept);

// The one download dialog, made by the first check that downloads.
std::shared_ptr<CQevDownloadUpdateDlg>& DownloadDialog();

// The clock of the progress line, in whole seconds. For tests.
void SetDownloadClockForTests(std::function<int64_t()> clock);

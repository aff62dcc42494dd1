#pragma once
// Everything product-specific of an update check: texts, owner window, flags and the
// check-at-start preference. The check, the confirm dialog and the download share one.
#include "QevGlobals/QevProcessValues.h"

#include <cstdint>
#include <string>

// The test identifier of the question whether to cancel a download: a download that ends
// while it is asked closes it.
constexpr uint32_t cancel_download_question_id = 7910;

class CQevUpdateCheckOptions {
 public:
  virtual ~CQevUpdateCheckOptions() = default;
  virtual std::wstring GetProductName() const = 0;
  virtual void CloseOwnerWindow() = 0;
  virtual bool GetCheckOnStartup() const = 0;
  virtual void SetCheckOnStartup(bool check) = 0;
  virtual void ShowUpToDate() const = 0;
  virtual void ShowAlreadyInstalled() const = 0;
  virtual bool MayOfferDownload(int32_t major, int32_t minor, int32_t release) const = 0;
  virtual void SetQuiet(bool quiet) = 0;
  virtual bool GetQuiet() const = 0;
  virtual bool GetDownloadInBackground() const = 0;
  virtual std::wstring GetInstallerFilePattern() const = 0;
  virtual std::wstring GetDownloadTitle() const = 0;
  virtual std::wstring GetOfferText(int32_t major, int32_t minor, int32_t release, int32_t build) const = 0;
  virtual bool ConfirmCancelDownload() const = 0;
  virtual std::wstring GetContinueWorkingText() const = 0;
  virtual void ShowRunInstallerLater(const std::wstring& installerPath) const = 0;
};

using CheckOnStartupGetter = bool (*)();
using CheckOnStartupSetter = void (*)(bool);

// The host's callbacks for preference 128; null until the host registers them.
void SetCheckOnStartupCallbacks(CheckOnStartupGetter get, CheckOnStartupSetter set);

class CKeruUpdateCheckOptions : public CQevUpdateCheckOptions {
 public:
  CKeruUpdateCheckOptions(QevWindowHandle owner, bool quiet, bool background);

  std::wstring GetProductName() const override;
  void CloseOwnerWindow() override;
  bool GetCheckOnStartup() const override;
  void SetCheckOnStartup(bool check) override;
  void ShowUpToDate() const override;
  void ShowAlreadyInstalled() const override;
  bool MayOfferDownload(int32_t major, int32_t minor, int32_t release) const override;
  void SetQuiet(bool quiet) override;
  bool GetQuiet() const override;
  bool GetDownloadInBackground() const override;
  std::wstring GetInstallerFilePattern() const override;
  std::wstring GetDownloadTitle() const override;
  std::wstring GetOfferText(int32_t major, int32_t minor, int32_t release, int32_t build) const override;
  bool ConfirmCancelDownload() const override;
  std::wstring GetContinueWorkingText() const override;
  void ShowRunInstallerLater(const std::wstring& installerPath) const override;

 private:
  QevWindowHandle m_Owner;
  bool m_bQuiet;
  bool m_bBackground;
  bool m_bCheckOnStartup = true;
};

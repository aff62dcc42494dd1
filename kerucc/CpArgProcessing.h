#pragma once
// The option set shared by the command-language build tools, and the argument classes
// it is made of.
#include "SysUtilities/QevProgramArguments.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr int CP_MAXCLREPLS = 50;

class CIntegerArg : public virtual CProgramArg {
 public:
  CIntegerArg(const std::wstring& name, const std::wstring& description, int32_t defaultValue, bool hasLowerBound,
              bool hasUpperBound, int32_t lowerBound, int32_t upperBound);
  std::wstring CheckValue(const std::wstring& text) override;
  int32_t GetValue() const { return m_Value; }

 private:
  int32_t m_Value;
  int32_t m_LowerBound;
  int32_t m_UpperBound;
  bool m_bHasLowerBound;
  bool m_bHasUpperBound;
};

class CStringListArg : public virtual CProgramArg {
 public:
  CStringListArg(const std::wstring& name, const std::wstring& description);
  std::wstring CheckValue(const std::wstring& text) override;
  int GetNumberOfStrings() const { return int(m_Strings.size()); }
  std::wstring GetString(int index) const;

 private:
  std::vector<std::wstring> m_Strings;
};

class CAppPrefixArg : public virtual CProgramArg {
 public:
  explicit CAppPrefixArg(bool reserveSystemPrefix);
  std::wstring CheckValue(const std::wstring& text) override;
  const std::wstring& GetValue() const { return m_Value; }

 private:
  std::wstring m_Value;
  bool m_bReserveSystemPrefix;
};

class CCommonCompilerArgs {
 public:
  CCommonCompilerArgs(CProgramArguments& arguments, bool reserveSystemPrefix);
  void ProcessArguments();
  // Stores the values into the run's argument values (CpArgValues).
  void StoreValues();

 private:
  CProgramArguments& m_Arguments;
  std::shared_ptr<CAppPrefixArg> m_pPrefixArg;
  std::shared_ptr<CStringListArg> m_pDefinesArg;
  std::shared_ptr<CIntegerArg> m_pCodeBufferArg;
  std::shared_ptr<CIntegerArg> m_pPermanentAreaArg;
  std::shared_ptr<CIntegerArg> m_pLocalStackArg;
  std::shared_ptr<CPathArg> m_pPublicRootArg;
  std::shared_ptr<CPathArg> m_pPrivateRootArg;
  std::shared_ptr<CBooleanOptionArg> m_pPrivateOption;
  std::shared_ptr<CBooleanOptionArg> m_pDeleteOption;
  std::shared_ptr<CBooleanOptionArg> m_pVerboseOption;
};

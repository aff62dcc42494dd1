#pragma once
// The arguments a program declares to CProgramArguments. Value arguments derive from
// CProgramArg virtually, so that a class combining two of them holds one name and one
// description; the most derived class constructs CProgramArg.
#include <cstdint>
#include <string>

class CProgramArg {
 public:
  // An empty name or description throws CQevMessageException (warning).
  CProgramArg(const std::wstring& name, const std::wstring& description);
  virtual ~CProgramArg();

  // Stores an accepted text as the value and returns an empty text; returns the error
  // otherwise.
  virtual std::wstring CheckValue(const std::wstring& text) = 0;

  const std::wstring& GetName() const { return m_Name; }
  const std::wstring& GetDescription() const { return m_Description; }

 private:
  std::wstring m_Name;
  std::wstring m_Description;
};

class CStringArg : public virtual CProgramArg {
 public:
  CStringArg(const std::wstring& name, const std::wstring& description, const std::wstring& defaultValue);
  std::wstring CheckValue(const std::wstring& text) override;
  const std::wstring& GetValue() const { return m_Value; }

 private:
  std::wstring m_Value;
};

class CPathArg : public virtual CProgramArg {
 public:
  enum : int32_t {
    PathMustExist = 0,       // the file or folder itself
    DirectoryMustExist = 1,  // the folder part of the path
  };
  // A non-empty default is checked at once; a refused one throws CQevMessageException
  // (warning) with "CPathArg::CPathArg: " and the error.
  CPathArg(const std::wstring& name, const std::wstring& description, int32_t existenceMode,
           const std::wstring& defaultValue);
  std::wstring CheckValue(const std::wstring& text) override;
  const std::wstring& GetValue() const { return m_Value; }

 private:
  std::wstring m_Value;
  int32_t m_ExistenceMode;
};

// A boolean option: giving it once or more turns its value to the opposite of its default.
class CBooleanOptionArg {
 public:
  // An empty description throws CQevMessageException (warning).
  CBooleanOptionArg(wchar_t letter, const std::wstring& description, bool defaultValue);

  const std::wstring& GetDescription() const { return m_Description; }
  wchar_t GetLetter() const { return m_Letter; }
  bool GetDefault() const { return m_bDefault; }
  bool GetValue() const { return m_bValue; }
  void SetGiven() { m_bValue = !m_bDefault; }

 private:
  std::wstring m_Description;
  wchar_t m_Letter;
  bool m_bDefault;
  bool m_bValue;
};

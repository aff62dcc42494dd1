#include "SysUtilities/IniFile.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevText.h"
#include "SysUtilities/StringUtil.h"

namespace {

// The buffer the value is first read into, in characters with its terminator.
constexpr size_t kFirstBufferSize = 260;

std::wstring TrimBlanks(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

std::wstring Unquote(const std::wstring& value)
{
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// INI files written on Windows hold ANSI text: a line that is not UTF-8 is read as
// Latin-1, byte for character, so that no value is cut or lost.
std::wstring DecodeLine(const std::string& line)
{
    if (auto wide = QevUtf8ToWide(line))
        return std::move(*wide);
    std::wstring latin1;
    for (const char c : line)
        latin1 += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return latin1;
}

// The value of key in the first section of that name, as a private-profile read finds it.
std::optional<std::wstring> FindValue(const std::wstring& path, const std::wstring& section, const std::wstring& key)
{
    std::ifstream file(ConvertToMultibyte(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::stringstream contents;
    contents << file.rdbuf();
    std::string text = contents.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);

    std::istringstream lines(text);
    bool inSection = false;
    for (std::string raw; std::getline(lines, raw);) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::wstring line = TrimBlanks(DecodeLine(raw));
        if (!line.empty() && line.front() == L'[') {
            if (inSection)
                return std::nullopt;
            const size_t close = line.find(L']');
            inSection = close != std::wstring::npos && EqualsNoCase(TrimBlanks(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        const size_t equals = line.find(L'=');
        if (equals != std::wstring::npos && EqualsNoCase(TrimBlanks(line.substr(0, equals)), key))
            return Unquote(TrimBlanks(line.substr(equals + 1)));
    }
    return std::nullopt;
}

// A read into a buffer of size characters: at most size - 1 of them, and their count.
size_t ReadIntoBuffer(const std::wstring& value, size_t size, std::wstring& buffer)
{
    buffer = value.substr(0, size - 1);
    return buffer.size();
}

} // namespace

CIniFile::CIniFile(const std::wstring& path) : m_Path(path) {}

std::wstring CIniFile::ReadIniString(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& defaultValue) const
{
    const std::wstring value = FindValue(m_Path, section, key).value_or(defaultValue);
    std::wstring buffer;
    size_t bufferSize = kFirstBufferSize;
    size_t count = ReadIntoBuffer(value, bufferSize, buffer);
    // A read that fills the buffer may have been cut: read once more into twice the room.
    if (count == bufferSize - 1) {
        bufferSize *= 2;
        count = ReadIntoBuffer(value, bufferSize, buffer);
    }
    if (count == bufferSize - 1)
        QevReportAssertion(L"IniFile", 34, L"NChars != Buffer.size()-1", L"CIniFile::ReadIniString: Buffer overflow.",
                           false);
    return buffer;
}

bool CIniFile::ReadIniBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const
{
    return ReadIniString(section, key, defaultValue ? L"TRUE" : L"FALSE") == L"TRUE";
}

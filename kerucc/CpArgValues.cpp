#include "CpArgValues.h"

#include "QevGlobals/QevErrors.h"

#include <vector>

namespace {

struct arg_values {
  std::string prefix;
  std::string public_root;
  std::string private_root;
  std::vector<std::string> replacement_strings;
  std::vector<std::string> include_paths;
  int permanent_area_size = 0;
  int local_stack_size = 0;
  int code_buffer_size = 0;
  bool verbose = false;
  bool public_compile = true;
  bool delete_outputs_on_errors = false;
};

arg_values values;

void map_case(std::string& text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
}

}  // namespace

void SetAppPrefix(const std::string& prefix) {
  values.prefix = prefix;
  map_case(values.prefix, true);
}

void SetPublicRoot(const std::string& root) { values.public_root = root; }
void SetPrivateRoot(const std::string& root) { values.private_root = root; }

void SetBufferSizes(int permanent_area, int local_stack, int code_buffer) {
  values.permanent_area_size = permanent_area;
  values.local_stack_size = local_stack;
  values.code_buffer_size = code_buffer;
}

void SetRunOptions(bool public_compile, bool delete_outputs_on_errors, bool verbose) {
  values.public_compile = public_compile;
  values.delete_outputs_on_errors = delete_outputs_on_errors;
  values.verbose = verbose;
}

void AddReplacementString(const std::string& definition) { values.replacement_strings.push_back(definition); }

void LowerAppPrefix() { map_case(values.prefix, false); }

const std::string& GetAppPrefix() { return values.prefix; }
const std::string& GetPublicRoot() { return values.public_root; }
const std::string& GetPrivateRoot() { return values.private_root; }

int GetNumberOfReplacementStrings() { return int(values.replacement_strings.size()); }

std::string GetReplacementString(int i) {
  if (!(i >= 0 && i < int(values.replacement_strings.size())))
    QevReportAssertion(L"CpArgValues", 119, L"i >= 0 && i < s_ReplacementStrings.size()",
                       L"GetReplacementString: range error", false);
  return values.replacement_strings[i];
}

int GetNumberOfIncludePaths() { return int(values.include_paths.size()); }

std::string GetIncludePath(int i) {
  if (!(i >= 0 && i < int(values.include_paths.size())))
    QevReportAssertion(L"CpArgValues", 135, L"i >= 0 && i < s_IncludePaths.size()", L"GetIncludePath: range error",
                       false);
  return values.include_paths[i];
}

bool IsVerbose() { return values.verbose; }
bool IsPublicCompile() { return values.public_compile; }
bool DeleteOutputsOnErrors() { return values.delete_outputs_on_errors; }

void ResetArgValues() { values = arg_values{}; }

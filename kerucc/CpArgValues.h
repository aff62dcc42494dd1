#pragma once
// The argument values of one compiler run, set once after the command line is read
// and read by every other unit of the compiler.
#include <string>

void SetAppPrefix(const std::string& prefix);  // stored upper-cased
void SetPublicRoot(const std::string& root);
void SetPrivateRoot(const std::string& root);
void SetBufferSizes(int permanent_area, int local_stack, int code_buffer);
void SetRunOptions(bool public_compile, bool delete_outputs_on_errors, bool verbose);
void AddReplacementString(const std::string& definition);
// The prefix is lowered once before file names are built.
void LowerAppPrefix();

const std::string& GetAppPrefix();
const std::string& GetPublicRoot();
const std::string& GetPrivateRoot();
int GetNumberOfReplacementStrings();
std::string GetReplacementString(int i);
int GetNumberOfIncludePaths();
std::string GetIncludePath(int i);
bool IsVerbose();
bool IsPublicCompile();
bool DeleteOutputsOnErrors();

// Back to the values before any command line was read.
void ResetArgValues();

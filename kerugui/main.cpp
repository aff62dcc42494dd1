// The workbench program. For now it reads its command line; the start-up sequence
// follows later.
#include "QevGlobals/QevEntryPoint.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/QevProgramArguments.h"

namespace {

// Declares the workbench's options, parses the command line and returns the value of P.
std::wstring declare_program_options(CProgramArguments& arguments)
{
    CPathArg ini(L"ini file", L"Path to ini file to use for this session.", CPathArg::PathMustExist, L"");
    CStringArg startup(L"startup command", L"Commands to execute at program start.", L"");
    CStringArg lens(L"lens", L"Lens to open on startup.", L"");
    arguments.AddOptionalArgument(L'P', &ini);
    arguments.AddOptionalArgument(L'S', &startup);
    arguments.AddProgramArgument(&lens, false);
    arguments.ParseArguments();
    return ini.GetValue();
}

} // namespace

int main(int argc, char** argv)
{
    std::wstring programName = L"kerugui";
    QevRunEntryPoint(programName, [&] {
        const CWideArgumentVector wideArguments(argc, argv);
        programName = GetFileNamePart(wideArguments.Vector()[0]);
        CQevErrors::InitializeErrorHandling(programName);
        CProgramArguments arguments(L"Kerulon", wideArguments.Count(), wideArguments.Vector());
        declare_program_options(arguments);
    });
    // Start-up ends with 0 on every path until the main loop runs.
    return 0;
}

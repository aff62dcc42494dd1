#pragma once
// Nothing thrown inside kerusvc reaches its host: every entry from outside (the exports
// and the callbacks of network replies) runs its body in this frame, which reports what
// escaped under the given source name.
#include <functional>

// True when the body ran to its end.
bool RunInExportFrame(const wchar_t* sourceName, const std::function<void()>& body);

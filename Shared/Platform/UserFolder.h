// The one vetting of a folder the program makes or writes the user's files into (the prints,
// movies, undo copies of the lens, the private glass catalog, the fonts file, slider sets):
// another user who could swap the folder for a link or write into it could take or change
// what the program writes there.
#pragma once

#include <string>

namespace platform {

// The folder, made for the user alone (with its missing parents) when it is missing. True
// when it is a folder of the user's own, no link, that nobody else may write into; otherwise
// false with the reason in problem, a sentence naming the folder by what (a "print folder").
bool writable_user_folder(const std::string& folder, const std::string& what, std::string& problem);

}  // namespace platform

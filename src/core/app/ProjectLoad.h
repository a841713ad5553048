#pragma once

#include "projectfile/ProjectFile.h"

#include <string>

namespace korvan {

class CProductTarn;
class Prompt;
struct AppState;

// Loads a project or template file and applies what it says about the link to the
// application state (also when the file is refused for the other protocol).
[[nodiscard]] LoadResult loadProject(CProductTarn& product, AppState& state, Prompt& prompt,
                                     const std::string& path);

// The sweep a load, a new project or an upload left due, and the memory it and the replacing
// operation freed given back to the system; answers how many objects were freed. The desktop
// program runs it as soon as its event loop has nothing else to do after the operation; a
// short-lived korvanctl, which loads at most once, never needs it.
std::size_t releaseReplacedContents(CProductTarn& product);

} // namespace korvan

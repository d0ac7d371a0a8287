// CommandLine: the two options every desktop program answers on its terminal, --help and
// --version, before any window or display.
#pragma once

#include <optional>

namespace arvelon::app {

// Prints the usage or the version on standard output for --help (-h) or --version (-v) and gives
// the exit status, 0; nullopt for any other command line, whose arguments the program ignores.
std::optional<int> AnswerCommandLine(int& argc, char* argv[]);

}  // namespace arvelon::app

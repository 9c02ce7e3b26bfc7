// Writing a generated file so that its old version stays whole until the new one is, and keeps its date if they agree.
#pragma once

#include <optional>
#include <string>

struct OutputPlaces {
    std::string dir;                     // made if it is missing
    std::optional<std::string> tempdir;  // by default "temp", if that exists, else the host's
    bool verbose = false;
};

// False after a complaint on standard error.
bool writeOutputFile(const OutputPlaces& places, const std::string& name, const std::string& content);

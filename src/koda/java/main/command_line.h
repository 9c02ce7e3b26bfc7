// The command line of the virtual machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct CommandLine {
    int32_t heapSize = 3 * 1024 * 1024;
    bool pressEnter = false;
    const char* className = nullptr;
    std::span<char*> arguments;     // of the program
    std::optional<int> exitStatus;  // set when the options have ended the run, after the summary
};

// Sets the switches of options.h, and gives the rest.
CommandLine parseCommandLine(std::span<char*> words);

// Writes the summary of the options on standard error.
void usage();

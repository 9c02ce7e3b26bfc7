// Where the records go. Every call needs the trace lock.
#pragma once

#include <string_view>

#include "line.h"

// Opens those that the environment names. False when the trace file cannot be created.
bool openDestinations(std::string_view fileName);
bool anyDestinationOpen();

// Writes the line to every open destination. False when the trace file did not take it.
bool WriteRecord(Line record);

void closeDestinations();

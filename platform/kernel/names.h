// The names of queues, shared memory and pipes, as files in the user's private directory.
#pragma once

#include <string>
#include <string_view>

#include "host.h"

namespace koda {

// The host's file for a name of this kind ("QUEUES", "SHAREMEM" or "PIPE"). Letter case does not count in the kind.
Status hostFileOf(std::string_view name, std::string_view kind, std::string& file);

// Creates the file and keeps it locked through the descriptor; the host drops the lock when the process ends.
// kAlreadyExists when a living process has claimed it.
Status claimName(const std::string& file, Descriptor& claim);
void surrenderName(const std::string& file, Descriptor claim);

// Opens a file that a living process has claimed.
Status openClaimedName(const std::string& file, Descriptor& opened);

}  // namespace koda

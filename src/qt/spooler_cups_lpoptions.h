#pragma once
// The user's saved CUPS options (HOME/.cups/lpoptions) changed for one queue only:
// that queue's line gets the options, every other line stays byte for byte, and no
// "Default" line is made that the user did not have.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using QueueOptions = std::vector<std::pair<std::string, std::string>>;

// HOME/.cups/lpoptions, with the account's home directory when HOME is not set;
// empty when there is neither.
std::string UserOptionsPath();

// The text of an lpoptions file with `options` set on the line of `queue` (its last
// "Dest" or "Default" line without an instance; the name compared without regard to
// case, as CUPS does), or with a "Dest" line for it added at the end.
std::string WithQueueOptions(std::string_view text, std::string_view queue, const QueueOptions& options);

// Rewrites the file at `path` so (through the save facility, SaveFile), creating
// its directory (0700) when missing; false when anything could not be done, the file
// then being as it was.
bool StoreQueueOptions(const std::string& path, std::string_view queue, const QueueOptions& options);

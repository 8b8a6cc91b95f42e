// Memory the program keeps for long and walks often.
#pragma once

#include <cstddef>

namespace plat {

// Asks the system to back the range with large pages where it can (a walk over megabytes of small
// pages otherwise spends much of its time translating addresses). Only a hint: nothing changes for
// the program when it is not taken.
void AdviseLargePages(void* p, size_t bytes);

}  // namespace plat

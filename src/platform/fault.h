// Fault injection: one registry for every service whose failure the program handles.
// Inert (a single relaxed load) unless a test arms a fault.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat::fault {

// After `skip` passing checks, the next `count` checks of `name` fail (count < 0: every check fails).
void Arm(std::string_view name, int count = 1, int skip = 0);
// Makes Value(name) answer `value` until disarmed (for injected quantities: free memory, depth ...).
void ArmValue(std::string_view name, std::int64_t value);
void Disarm(std::string_view name);
void Reset();

// True when the named fault fires at this check.
bool Hit(std::string_view name);
// True (and *out set) when a value is armed for `name`.
bool Value(std::string_view name, std::int64_t* out);
// How often `name` has fired since it was armed.
int FiredCount(std::string_view name);

}  // namespace plat::fault

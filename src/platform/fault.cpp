/*
 * Keeps one table entry per listed fault name and decides at each check whether that fault fires.
 * Arm and ArmValue fill entries that Hit and Value consult, all under one mutex. An atomic flag
 * lets checks return without locking while nothing is armed. An entry whose count has run out
 * stays armed, so the flag stays set until Disarm or Reset.
 */
#include "platform/fault.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat::fault {
namespace {

constexpr bool SortedAndUnique() {
  for (int i = 1; i < kNameCount; ++i) {
    if (!(kNames[i - 1] < kNames[i])) return false;
  }
  return true;
}
static_assert(SortedAndUnique(), "kNames: keep the fault names sorted, each once");

struct Entry {
  bool armed = false;
  int skip = 0;
  int count = 0;  // < 0: forever
  int fired = 0;
  bool hasValue = false;
  std::int64_t value = 0;
};

std::atomic<bool> s_anyArmed{false};
std::mutex s_mutex;
std::array<Entry, kNameCount> s_table;

// Rescans the whole table, since other names may still be armed; the caller must hold s_mutex.
void UpdateAnyArmed() {
  bool any = false;
  for (const Entry& e : s_table) any = any || e.armed;
  s_anyArmed.store(any, std::memory_order_relaxed);
}

}  // namespace

Name Name::Find(std::string_view text) {
  int index = IndexOf(text);
  if (index < 0) {
    std::fprintf(stderr, "fault: unknown fault name \"%.*s\" (not in plat::fault::kNames)\n",
                 static_cast<int>(text.size()), text.data());
    std::abort();
  }
  return Name(index, 0);
}

void Arm(Name name, int count, int skip) {
  std::lock_guard lock(s_mutex);
  Entry& e = s_table[name.Index()];
  e.armed = true;
  e.skip = skip;
  e.count = count;
  e.fired = 0;
  s_anyArmed.store(true, std::memory_order_relaxed);
}

void ArmValue(Name name, std::int64_t value) {
  std::lock_guard lock(s_mutex);
  Entry& e = s_table[name.Index()];
  // Leaves count alone: on a fresh entry it is 0, so Hit stays false and only Value answers.
  e.armed = true;
  e.hasValue = true;
  e.value = value;
  s_anyArmed.store(true, std::memory_order_relaxed);
}

void Disarm(Name name) {
  std::lock_guard lock(s_mutex);
  // Clears fired too, so read FiredCount before disarming.
  s_table[name.Index()] = Entry{};
  UpdateAnyArmed();
}

void Reset() {
  std::lock_guard lock(s_mutex);
  s_table.fill(Entry{});
  s_anyArmed.store(false, std::memory_order_relaxed);
}

bool Hit(Name name) {
  if (!s_anyArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard lock(s_mutex);
  Entry& e = s_table[name.Index()];
  if (!e.armed) return false;
  // Skips are used up before count: with skip 1 and count 2, check 1 passes, checks 2 and 3 fire,
  // and later ones pass.
  if (e.skip > 0) {
    --e.skip;
    return false;
  }
  if (e.count == 0) return false;
  if (e.count > 0) --e.count;
  ++e.fired;
  return true;
}

bool Value(Name name, std::int64_t* out) {
  if (!s_anyArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard lock(s_mutex);
  const Entry& e = s_table[name.Index()];
  if (!e.hasValue) return false;
  if (out) *out = e.value;
  return true;
}

int FiredCount(Name name) {
  std::lock_guard lock(s_mutex);
  return s_table[name.Index()].fired;
}

}  // namespace plat::fault
